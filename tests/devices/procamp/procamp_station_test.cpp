// The processing amplifiers in a running station against the unit simulator on loopback: the
// panel works the unit and mirrors it, Store As Default reads its settings, and the reply decoder
// routes what comes back.
#include <cmath>
#include <stdexcept>

#include "core/settings_store.h"
#include "devices/procamp/procamp_values.h"
#include "station/station_sockets.h"
#include "tests/devices/procamp/procamp_fixture.h"
#include "tests/support/unit_address.h"

using namespace qvx;
using namespace procamp_test;
using platform::MsgAnswer;

namespace {

// A point on the knob picture at an angle (degrees clockwise from up).
std::pair<int, int> ProcKnobPoint(const frmPROC& p, double degrees) {
    const double a = degrees * 3.141592653589793 / 180;
    return {static_cast<int>(p.KNOB.Width() / 2.0 + 500 * std::sin(a)),
            static_cast<int>(p.KNOB.Height() / 2.0 - 500 * std::cos(a))};
}

void TurnKnob(frmPROC& p, double from, double to) {
    p.KNOB_MouseDown();
    auto [x0, y0] = ProcKnobPoint(p, from);
    p.KNOB_MouseMove(platform::kLeftButton, x0, y0);
    auto [x1, y1] = ProcKnobPoint(p, to);
    p.KNOB_MouseMove(platform::kLeftButton, x1, y1);
}

bool RowShows(const frmPROC& p, int row, const std::string& text) {
    for (int c = 1; c <= 128; ++c) {
        const auto b = c <= static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<size_t>(c - 1)]) : 0;
        for (int j = 0; j < 8; ++j)
            if (p.Dot(row, c, j) != ((b >> j) & 1 ? ProcDot::Lit : ProcDot::Unlit)) return false;
    }
    return true;
}

}  // namespace

TEST(ProcPanelWithUnit, ThePanelWorksTheUnitAndMirrorsItsDisplayAndLamps) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    EXPECT_EQ(p.Unit(), 1);
    EXPECT_EQ(p.lblFORM.Caption(), "Ingest 1");
    s.Advance(200);
    for (int r = 1; r <= 4; ++r) EXPECT_TRUE(RowShows(p, r, s.sim.DisplayRow(r))) << "row " << r;
    // Genlock, TBC, BrevoSync, the SDI video input and the AES audio inputs, as the unit shows them.
    for (int lamp : {1, 3, 4, 10, 14, 20}) EXPECT_EQ(p.LampPicture(lamp), kProcGreenOn) << lamp;
    EXPECT_EQ(p.LampPicture(2), kProcRedOff);
    EXPECT_EQ(p.KeyPicture(13), kProcKeyLit);   // the unit adjusts luma

    // Chroma: pressed, released, the unit selects it and lights its key.
    p.imgBUT_MouseDown(17);
    EXPECT_EQ(p.KeyPicture(17), kProcKeyPressed);
    p.imgBUT_MouseUp(17);
    s.Advance(200);
    EXPECT_EQ(s.sim.Selected(), 0x23);
    EXPECT_EQ(p.KeyPicture(17), kProcKeyLit);
    EXPECT_EQ(p.KeyPicture(13), kProcKeyUnlit);
    EXPECT_TRUE(RowShows(p, 3, s.sim.DisplayRow(3)));

    // One knob step clockwise, then anticlockwise twice.
    TurnKnob(p, 0, 18);
    s.Advance(100);
    EXPECT_EQ(s.sim.Setting(0x23), 129);
    TurnKnob(p, 0, -18);
    s.Advance(100);
    EXPECT_EQ(s.sim.Setting(0x23), 128);
    TurnKnob(p, 0, -18);
    s.Advance(200);
    EXPECT_EQ(s.sim.Setting(0x23), 127);
    EXPECT_TRUE(RowShows(p, 3, s.sim.DisplayRow(3)));
    EXPECT_NE(s.sim.DisplayTexts()[2].find("CHROMA"), std::string::npos);

    // The read-back has put the faders at the unit's 0 dB; one dragged to +5 dB sets the unit's
    // gain, and the read-back keeps it there.
    EXPECT_EQ(p.imgFADER(1).Left(), 2400);
    p.imgFADER_MouseDown(1, 60);
    p.imgFADER_MouseMove(1, platform::kLeftButton, 60 + 300);
    EXPECT_EQ(p.imgFADER(1).Left(), 2700);
    s.Advance(100);
    EXPECT_EQ(s.sim.Setting(0x72), 138);
    s.sim.SetSetting(0x74, 148);   // the unit's own panel moves gain 2 right
    s.Advance(3000);
    EXPECT_EQ(p.imgFADER(1).Left(), 2700);
    EXPECT_EQ(p.imgFADER(3).Left(), (148 - 88) * 30 + 1200);
}

TEST(ProcPanelWithUnit, AWindowThatFailsToShowAChangeIsLoggedAndThePanelStillShowsIt) {
    ProcStation s;
    struct Failing : DeviceObserver {
        void DeviceChanged(int, int, DeviceChange) override { throw std::runtime_error("no room"); }
    } failing;
    // Told before the panel, which follows every unit.
    s.procs->Events().Subscribe(kDeviceKindProcAmp, 1, failing);
    frmPROC& p = s.OpenPanel();
    s.Advance(200);
    for (int r = 1; r <= 4; ++r) EXPECT_TRUE(RowShows(p, r, s.sim.DisplayRow(r))) << "row " << r;
    EXPECT_NE(s.t.Log().find("Processing amplifier 1: a window failed to show a change: no room"), std::string::npos);
    s.procs->Events().UnsubscribeAll(failing);
}

TEST(ProcPanelWithUnit, ASlowUnitsAnswersThatComeAfterTheCardMovedOnStillReachThePanel) {
    // Unit 1, on the panel, answers only after the station has given up on each frame; unit 2,
    // on the same card, is switched off, so the frames queued for it hold the card meanwhile.
    ProcStation s("[PROC 2]\r\nPROC_Label=Ingest 2\r\nPROC_Port=4750\r\n");
    ProcAmpSim off(s.t.loop);
    const std::string there = qvx_test::ServeOnOwnAddress([&](const std::string& a) { return off.Listen(a, 4750).ok(); });
    ASSERT_NE(there, "");
    s.units().ProcIPAddress[2] = there;
    off.GoSilent();
    s.sim.AnswerAfter(300);
    frmPROC& p = s.OpenPanel();
    for (int i = 0; i < 10 && s.sim.Received().empty(); ++i) s.Advance(1);
    ASSERT_EQ(s.sim.Received().size(), 1u);
    EXPECT_EQ(s.sim.Received()[0].payload, ProcReadPayload(0xF0));   // row 1
    for (int k = 0; k < 5; ++k) s.SendProcCommand(2, ProcReadPayload(proc::kLuma));

    // Row 1's answers come while unit 2's frames are in flight: drawn all the same, and they
    // clear none of unit 2's frames, each of which is still sent five times.
    s.Advance(1000);
    EXPECT_TRUE(RowShows(p, 1, s.sim.DisplayRow(1)));
    EXPECT_EQ(p.Dot(2, 1, 0), ProcDot::Blank);   // row 2 not polled yet
    s.Advance(400);
    EXPECT_EQ(off.Received().size(), 25u);

    // Datagrams from anywhere but a unit's own address change nothing.
    platform::UdpSocket stranger(s.t.loop);
    ASSERT_TRUE(stranger.Bind(qvx_test::NextUnitAddress(), 0).ok());
    std::string row(128, '\xFF');
    std::string body = Bytes({0x32, 0x32, 1, 0, 0x50, 0x57, 0x20, 0x1C, 0x00, 0x83, 0xF1, 0x22, 0x80}) + row;
    unsigned sum = 0;
    for (char c : body) sum += static_cast<uint8_t>(c);
    body += Bytes({static_cast<int>(sum >> 8), static_cast<int>(sum & 0xFF)});
    for (int i = 0; i < 3; ++i) {
        (void)stranger.SendTo(s.t.st->sockets().wsPROC(1)->LocalAddress(), s.t.st->sockets().wsPROC(1)->LocalPort(),
                              "\x55" + StuffFrameBytes(body) + "\xAA");
        s.Advance(1);
    }
    EXPECT_NE(s.procs->decoder().display.ProcDisplayText[2], row);
}

TEST(ProcPanelWithUnit, AKeyMessageGoesOutOnReleaseOrOnceHeldAtTwoAndFiveSeconds) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    p.imgBUT_MouseDown(8);   // Take
    s.Advance(1900);
    EXPECT_TRUE(s.FrontPanelMessages().empty());
    p.imgBUT_MouseUp(8);
    s.Advance(50);
    ASSERT_EQ(s.FrontPanelMessages().size(), 1u);
    EXPECT_EQ(s.FrontPanelMessages()[0], ProcKeyPayload(8, KeyHold::Press));

    s.sim.ClearReceived();
    p.imgBUT_MouseDown(3);   // Default, held 6 s
    s.Advance(2050);
    ASSERT_EQ(s.FrontPanelMessages().size(), 1u);
    EXPECT_EQ(s.FrontPanelMessages()[0], ProcKeyPayload(3, KeyHold::Held2s));
    s.Advance(3950);
    p.imgBUT_MouseUp(3);
    s.Advance(100);
    ASSERT_EQ(s.FrontPanelMessages().size(), 2u);
    EXPECT_EQ(s.FrontPanelMessages()[1], ProcKeyPayload(3, KeyHold::Held5s));
}

TEST(ProcPanelWithUnit, AKeyLockedUnitTakesNoPanelActionNotEvenTheKnobsEnter) {
    ProcStation s;
    s.units().ProcKeyLock[1] = true;
    frmPROC& p = s.OpenPanel();
    EXPECT_EQ(p.shKey.FillColor(), platform::Rgb(255, 0, 0));
    s.Advance(100);
    const int before = p.KeyPicture(8);
    p.imgBUT_MouseDown(8);
    p.imgBUT_MouseUp(8);
    EXPECT_EQ(p.KeyPicture(8), before);
    TurnKnob(p, 0, 18);
    p.KNOB_MouseUp(platform::kRightButton);
    p.imgFADER_MouseDown(2, 60);
    p.imgFADER_MouseMove(2, platform::kLeftButton, 660);
    s.Advance(500);
    EXPECT_TRUE(s.FrontPanelMessages().empty());
    EXPECT_EQ(p.imgFADER(2).Left(), 1200 + (128 - 88) * 30);   // where the read-back put it
    EXPECT_TRUE(s.t.services.Boxes().empty());
    // The display and lamps go on.
    EXPECT_TRUE(RowShows(p, 1, s.sim.DisplayRow(1)));
}

TEST(ProcPanelWithUnit, WithoutThePrivilegeEveryActionIsRefusedAndNothingSent) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    s.t.st->users().SetCurrentUserIndex(0);   // nobody logged on
    for (int i = 0; i < 3; ++i) s.t.services.QueueAnswer(MsgAnswer::OK);
    p.imgBUT_MouseDown(1);
    p.imgBUT_MouseUp(1);
    p.KNOB_MouseUp(platform::kRightButton);
    p.imgFADER_MouseDown(1, 0);
    p.imgFADER_MouseMove(1, platform::kLeftButton, 300);
    s.Advance(300);
    EXPECT_TRUE(s.FrontPanelMessages().empty());
    EXPECT_EQ(s.t.services.Boxes().size(), 3u);
    for (const auto& text : s.t.BoxTexts()) EXPECT_EQ(text, s.t.st->Text(559));
}

TEST(ProcPanelWithUnit, StoreAsDefaultFillsTheDefaultsInItsTwentyFiveTicks) {
    ProcStation s;
    s.sim.SetSetting(0x21, 140);
    s.sim.SetSetting(0x24, 99);
    s.sim.SetSetting(0x4E, 1);
    s.sim.SetSetting(0xB9, 1);
    s.sim.SetSetting(0x76, 0);
    s.sim.SetSetting(0x75, 100);
    s.sim.SetDelay(0x64, 3, 4);
    s.sim.SetDelay(0x71, 5, 6);
    frmSetProc& d = s.OpenDialog();
    d.cmdUNITY(1).Click();
    d.cmdUNITY(2).Click();   // a second click while it runs: nothing
    EXPECT_EQ(d.ProcStoreUnit(), 1);
    s.Advance(99);
    EXPECT_TRUE(s.Requests().empty());
    int most = 0;
    for (int tick = 1; tick <= 24; ++tick) {
        s.Advance(tick == 1 ? 1 : 100);
        most = std::max(most, d.prgUNITY(1).Value());
    }
    EXPECT_TRUE(d.download().Running());
    s.Advance(100);   // the 25th tick
    EXPECT_FALSE(d.download().Running());
    EXPECT_EQ(d.prgUNITY(1).Value(), 0);
    EXPECT_EQ(most, 16);

    const auto req = s.Requests();
    ASSERT_EQ(req.size(), 17u);
    for (size_t i = 0; i < req.size(); ++i) {
        EXPECT_EQ(req[i].tag, 11);
        EXPECT_EQ(req[i].payload, ProcDownloadRequests()[i]);
    }
    const ProcUnitSettings& u = s.units();
    EXPECT_EQ(u.ProcLuma[1], 140);
    EXPECT_EQ(u.ProcHue[1], 99);
    EXPECT_EQ(u.ProcNoiseReduction[1], true);
    EXPECT_EQ(u.ProcVideoAgc[1], true);
    EXPECT_EQ(u.ProcBrevoSync[1], false);
    EXPECT_EQ(u.ProcGain2Left[1], 100);
    EXPECT_EQ(u.ProcVideoSource[1], 3);
    EXPECT_EQ(u.ProcDelay1A[1], 3);
    EXPECT_EQ(u.ProcDelay1B[1], 4);
    EXPECT_EQ(u.ProcDelay2A[1], 5);
    EXPECT_EQ(u.ProcDelay2B[1], 6);

    d.cmdOK.Click();
    const std::string ini = station_test::ReadFile(s.t.home / "QVX.INI");
    EXPECT_NE(ini.find("PROC_Luma=140"), std::string::npos);
}

TEST(ProcPanelWithUnit, CancelPutsBackTheDefaultsAndLateAnswersAreNotTaken) {
    ProcStation s;
    s.sim.SetSetting(0x21, 140);
    frmSetProc& d = s.OpenDialog();
    d.cmdUNITY(1).Click();
    s.Advance(800);   // luma (step 5) answered
    EXPECT_EQ(s.units().ProcLuma[1], 140);
    d.cmdCANCEL.Click();
    EXPECT_EQ(s.units().ProcLuma[1], 128);
    s.sim.SetSetting(0x22, 10);
    s.Advance(3000);   // queued reads still go out; their answers change nothing
    EXPECT_EQ(s.units().ProcBlack[1], 128);
    EXPECT_EQ(s.units().ProcLuma[1], 128);
}

TEST(ProcReplyRouting, SettingRepliesGoWhereTheirTagAndRunningDownloadSay) {
    ProcStation s;
    ProcReplyDecoder& dec = s.procs->decoder();
    const auto reply = [](int unit, int tag, std::string payload) {
        std::string f = Bytes({0x55, 0x32, 0x32, unit, tag, 0x50, 0x57, 0x20, 0x1C, 0x00});
        f.push_back(static_cast<char>(payload.size()));
        return ReadDeviceFrame(f + payload + Bytes({0, 0, 0xAA}));
    };
    dec.Decode(reply(3, 0, Bytes({0x21, 0x21, 0x90})));
    dec.Decode(reply(3, 13, Bytes({0x21, 0x21, 0x90})));   // no download of unit 3 runs
    dec.Decode(reply(3, 2, Bytes({0x21, 0x21, 0x90})));
    EXPECT_EQ(s.units().ProcLuma[3], 128);
    EXPECT_EQ(dec.EventProcSettings[2][static_cast<size_t>(ProcSetting::Luma)], 0);

    dec.BeginDownload(13);
    dec.BeginDownload(2);
    dec.Decode(reply(3, 13, Bytes({0x21, 0x21, 0x90})));
    dec.Decode(reply(3, 13, Bytes({0x64, 0x22, 0x02, 7, 8})));
    dec.Decode(reply(3, 2, Bytes({0x21, 0x21, 0x91})));
    dec.Decode(reply(3, 12, Bytes({0x21, 0x21, 0x92})));
    EXPECT_EQ(s.units().ProcLuma[3], 0x90);
    EXPECT_EQ(s.units().ProcDelay1A[3], 7);
    EXPECT_EQ(s.units().ProcDelay1B[3], 8);
    EXPECT_EQ(s.units().ProcLuma[2], 128);
    EXPECT_EQ(dec.EventProcSettings[2][static_cast<size_t>(ProcSetting::Luma)], 0x91);
    EXPECT_EQ(dec.ProcDownloadReplies(13), 2);   // a two-byte reply counts once
    EXPECT_EQ(dec.ProcDownloadReplies(2), 1);

    // Gain read-back of the panel's unit moves its fader; another unit's does not.
    frmPROC& p = s.OpenPanel();
    dec.Decode(reply(1, 0, Bytes({0x74, 0x21, 128})));
    EXPECT_EQ(p.imgFADER(3).Left(), 2400);
    dec.Decode(reply(2, 0, Bytes({0x72, 0x21, 168})));
    EXPECT_EQ(p.imgFADER(1).Left(), 1200);
}

// An editor slot read from unit 1 and then, before that slow unit answered all of the first
// download, from unit 3: the slot takes unit 3's answers only, also after the download's end.
TEST(ProcReplyRouting, AnEditorSlotTakesOnlyTheAnswersOfTheUnitItLastReadFrom) {
    ProcStation s;
    ProcReplyDecoder& dec = s.procs->decoder();
    const auto reply = [](int unit, int tag, std::string payload) {
        std::string f = Bytes({0x55, 0x32, 0x32, unit, tag, 0x50, 0x57, 0x20, 0x1C, 0x00});
        f.push_back(static_cast<char>(payload.size()));
        return ReadDeviceFrame(f + payload + Bytes({0, 0, 0xAA}));
    };
    const auto luma = [&dec] { return dec.EventProcSettings[1][static_cast<size_t>(ProcSetting::Luma)]; };
    dec.BeginDownload(1, 1);
    dec.Decode(reply(1, 1, Bytes({0x21, 0x21, 0x80})));
    EXPECT_EQ(luma(), 0x80);
    dec.EndDownload(1);
    dec.BeginDownload(1, 3);
    dec.Decode(reply(3, 1, Bytes({0x21, 0x21, 0x90})));
    dec.Decode(reply(1, 1, Bytes({0x21, 0x21, 0x81})));   // unit 1, late
    EXPECT_EQ(luma(), 0x90);
    EXPECT_EQ(dec.ProcDownloadReplies(1), 1);
    dec.EndDownload(1);
    dec.Decode(reply(1, 1, Bytes({0x21, 0x21, 0x82})));   // later still
    EXPECT_EQ(luma(), 0x90);
}

TEST(ProcReplyRouting, DisplayRowsAreDrawnOnlyWhenTheyChangeForTheShownUnit) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    ProcReplyDecoder& dec = s.procs->decoder();
    const auto row = [](int unit, int r, const std::string& data) {
        std::string f = Bytes({0x55, 0x32, 0x32, unit, 0, 0x50, 0x57, 0x20, 0x1C, 0x00, 0x83, 0xEF + r, 0x22, 0x80});
        return ReadDeviceFrame(f + data + Bytes({0, 0, 0xAA}));
    };
    std::string zero(128, '\0');
    dec.Decode(row(1, 2, zero));
    for (int c : {1, 64, 128})
        for (int j = 0; j < 8; ++j) EXPECT_EQ(p.Dot(2, c, j), ProcDot::Unlit);
    std::string first = zero;
    first[0] = static_cast<char>(0x81);
    dec.Decode(row(1, 1, first));
    EXPECT_EQ(p.Dot(1, 1, 0), ProcDot::Lit);
    EXPECT_EQ(p.Dot(1, 1, 7), ProcDot::Lit);
    for (int j = 1; j < 7; ++j) EXPECT_EQ(p.Dot(1, 1, j), ProcDot::Unlit);
    // Another unit's row is kept but not drawn.
    dec.Decode(row(2, 3, std::string(128, '\xFF')));
    EXPECT_EQ(dec.display.ProcDisplayText[3], std::string(128, '\xFF'));
    EXPECT_EQ(p.Dot(3, 5, 5), ProcDot::Blank);
    // A short row draws as far as it goes; the columns after it keep their dots.
    dec.Decode(row(1, 1, std::string(4, '\xFF')));
    EXPECT_EQ(p.Dot(1, 4, 3), ProcDot::Lit);
    EXPECT_EQ(p.Dot(1, 5, 0), ProcDot::Unlit);
    EXPECT_EQ(p.Dot(1, 1, 3), ProcDot::Lit);
    // The drawing: a few hundred operations, dots one pixel apart, the gaps black.
    const auto& ops = p.picVFD.Drawing();
    EXPECT_LT(ops.size(), 1024u);
    const auto pixel = [&](int x_twips, int y_twips) {
        platform::Color c = p.picVFD.BackColor();
        const int px = platform::TwipsToPixels(x_twips), py = platform::TwipsToPixels(y_twips);
        for (const auto& op : ops) {
            const int x1 = platform::TwipsToPixels(std::min(op.x1, op.x2)), x2 = platform::TwipsToPixels(std::max(op.x1, op.x2));
            const int y1 = platform::TwipsToPixels(std::min(op.y1, op.y2)), y2 = platform::TwipsToPixels(std::max(op.y1, op.y2));
            if (op.kind == platform::DrawOp::Kind::Line && px >= x1 && px <= x2 && py >= y1 && py <= y2) c = op.color;
        }
        return c;
    };
    EXPECT_EQ(pixel(90, 120), kProcDotLit);
    EXPECT_EQ(pixel(90, 150), kProcDotLit);        // row 1 now holds FF in column 1
    EXPECT_EQ(pixel(105, 120), platform::kBlack);  // between columns 1 and 2
    EXPECT_EQ(pixel(150, 120), kProcDotLit);       // column 3 of the short row
    EXPECT_EQ(pixel(210, 120), kProcDotUnlit);     // column 5 kept from before
    EXPECT_EQ(pixel(3900, 360), kProcDotUnlit);    // row 2, column 128
    EXPECT_EQ(pixel(3900, 1050), platform::kBlack);   // row 4 never drawn
}

TEST(ProcReplyRouting, AHeldKeyKeepsItsPressedLookUntilItsLightComesOn) {
    ProcStation s;
    frmPROC& p = s.OpenPanel();
    p.imgBUT_MouseDown(1);
    std::string block(16, '\0');
    block[2] = 0x18;
    p.ShowProcLamps(block);
    EXPECT_EQ(p.LampPicture(1), kProcGreenOn);
    EXPECT_EQ(p.LampPicture(2), kProcRedOn);
    EXPECT_EQ(p.KeyPicture(1), kProcKeyPressed);
    EXPECT_EQ(p.KeyPicture(2), kProcKeyUnlit);
    block[6] = 0x40;
    p.ShowProcLamps(block);
    EXPECT_EQ(p.KeyPicture(1), kProcKeyLit);
}

TEST(ProcPanelWithUnit, TwoDownloadsKeepTheirOwnStepsAndCounts) {
    ProcStation s;
    s.sim.SetSetting(0x23, 150);
    ProcDownload store(s.t.loop, s.procs->link(), s.procs->decoder());
    ProcDownload editor(s.t.loop, s.procs->link(), s.procs->decoder());
    ASSERT_TRUE(store.Start(1, StoreDefaultTag(1)));
    s.Advance(50);
    ASSERT_TRUE(editor.Start(1, kProcTagEditorSlot1 + 1));
    EXPECT_FALSE(editor.Start(1, kProcTagEditorSlot1));   // already running
    s.Advance(3000);
    EXPECT_FALSE(store.Running());
    EXPECT_FALSE(editor.Running());
    int to_store = 0, to_editor = 0;
    for (const auto& r : s.Requests()) {
        to_store += r.tag == 11;
        to_editor += r.tag == 2;
    }
    EXPECT_EQ(to_store, 17);
    EXPECT_EQ(to_editor, 17);
    EXPECT_EQ(s.units().ProcChroma[1], 150);
    EXPECT_EQ(s.procs->decoder().EventProcSettings[2][static_cast<size_t>(ProcSetting::Chroma)], 150);
}
