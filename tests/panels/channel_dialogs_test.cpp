// The channel dialogs (Fast Cue, Re-Stripe, Preset Out) opened from a channel panel's soft menu in
// a station on the manual clock, against the video-server simulator: the blocks each sends to the
// channel and its protect partner, their refusals, the time code field that only takes filtered
// keys, and when each dialog closes (never for a box of its own).
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "panels/dialog_parts.h"
#include "tests/panels/dialog_fixture.h"
#include "server_link/id_utilities.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

// Each value is the first two bytes of a block, high byte first: 0x2431 stands for the bytes 24 31
// that CueOf puts in front of a cue. The tests hand these values to Sent to pick one kind of block
// out of the traffic recorded for a channel, so a value here must agree with the bytes that the
// expected blocks are built from.
constexpr int kCue = 0x2431, kReStripe = 0xCCB6, kToStart = 0x2031, kPresetOut = 0x4415;


// The time code goes lowest unit first, the reverse of how it reads on screen: frames, seconds,
// minutes, hours, one BCD byte each. 02:03:04;05 is therefore written CueOf({0x05, 0x04, 0x03,
// 0x02}) and gives the six bytes 24 31 05 04 03 02. BCD digits are written as hex here, so 30
// minutes is 0x30 and not 30.
std::string CueOf(std::initializer_list<int> bcd) {
    std::string b = B({0x24, 0x31});
    for (int x : bcd) b.push_back(static_cast<char>(x));
    return b;
}

// Looks for the part in the text of the recorded boxes, not in their titles. An empty part is
// found in any box, so with one the answer says no more than that some box was shown; the table
// tests that use "" for a silent case branch on it before they call this.
bool BoxShown(const platform::TestServices& s, const std::string& part) {
    for (const auto& b : s.Boxes())
        if (b.box.text.find(part) != std::string::npos) return true;
    return false;
}

// --- Fast Cue ------------------------------------------------------------------------------------

TEST(FastCueDialog, OpensOnThePanelsChannelAndCuesAtEveryKeyReleased) {
    DialogFixture f;
    f.link().SendChannelCommand(1, CueOf({0x05, 0x04, 0x03, 0x02}), 0, false);   // 02:03:04;05
    f.t.Advance(1000);
    // Forgets the cue that set the channel up. Without this the check below that opening sends
    // nothing would find that earlier cue.
    f.Clear();
    f.Menu(kMarkPage, kMarkFastCue);
    frmCUE* d = f.panels->FastCue();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsActive());
    EXPECT_EQ(d->lblFORM.Caption(), "Fast Cue");
    EXPECT_EQ(d->lblLabel.Caption(), "SV-1");
    EXPECT_EQ(d->txtCUE.Text(), "02:03:04;05");
    EXPECT_EQ(d->cmdHOME.Caption(), "02:03:04;05");
    EXPECT_EQ(d->cmdCLEAR.Caption(), "00:00:00;00");
    EXPECT_EQ(d->TitlePicture(), kTitleServerActive);
    EXPECT_TRUE(d->txtCUE.HasFocus());
    EXPECT_TRUE(f.Sent(1, {kCue}).empty()) << "nothing is sent on opening";

    // Typing 1 at the start gives 12:03:04;05 and one cue; a refused key (a letter) and Delete
    // change nothing but their release still cues.
    d->txtCUE.SetSelStart(0);
    // The key overwrites the character at the caret rather than being inserted: the 0 of 02
    // becomes 1 and the field keeps its 11 characters.
    d->txtCUE.UserKey('1', 0, '1');
    EXPECT_EQ(d->txtCUE.Text(), "12:03:04;05");
    d->txtCUE.UserKey('X', 0, 'X');
    d->txtCUE.UserKey(platform::kKeyDelete, 0, 0);
    EXPECT_EQ(d->txtCUE.Text(), "12:03:04;05");
    // A paste is undone.
    d->txtCUE.SetText("23:59:59;00");
    EXPECT_EQ(d->txtCUE.Text(), "12:03:04;05");
    f.t.Advance(500);
    const std::string cue = CueOf({0x05, 0x04, 0x03, 0x12});
    // Three keys were released, the 1, the X and the Delete, so three cues go out, all carrying
    // the field as it stood after the 1. The undone paste was no key and adds none, which is why
    // the count is exactly three.
    EXPECT_EQ(f.Sent(1, {kCue}), std::vector<std::string>(3, cue));
    EXPECT_EQ(f.Sent(2, {kCue}), std::vector<std::string>(3, cue)) << "the partner follows play";
    EXPECT_EQ(f.Tags(1, kCue), std::vector<int>(3, 0));
    EXPECT_EQ(f.link().Channel(1)->ChannelTimecode.Text(), "12:03:04;05") << "the server followed";

    // Clear and Home cue at once; Home is where the channel stood at the activation.
    f.Clear();
    d->cmdCLEAR.Click();
    EXPECT_EQ(d->txtCUE.Text(), "00:00:00;00");
    d->cmdHOME.Click();
    EXPECT_EQ(d->txtCUE.Text(), "02:03:04;05");
    f.t.Advance(500);
    // Two clicks give two blocks in click order. The second one carries the time code the dialog
    // read when it was activated, although the channel has meanwhile followed the typed
    // 12:03:04;05.
    EXPECT_EQ(f.Sent(1, {kCue}), (std::vector<std::string>{CueOf({0, 0, 0, 0}), CueOf({0x05, 0x04, 0x03, 0x02})}));

    // Another window becoming active leaves the dialog open; its next activation reads the
    // channel again.
    f.p->UserActivated();
    EXPECT_NE(f.panels->FastCue(), nullptr);
    EXPECT_EQ(d->TitlePicture(), kTitleServerInactive);
    // Moves the channel while the dialog is inactive, so that the field and the Home caption can
    // only show 01:30:00;00 if the activation below reads the channel again.
    f.link().SendChannelCommand(1, CueOf({0, 0, 0x30, 0x01}), 0, false);
    f.t.Advance(1000);
    d->UserActivated();
    EXPECT_EQ(d->txtCUE.Text(), "01:30:00;00");
    EXPECT_EQ(d->cmdHOME.Caption(), "01:30:00;00");
}

// With the whole field selected (Ctrl+A) the typed digits make a new time code from its first
// digit, and each key released cues the field as it stands; a part of the field selected still
// takes the filter's fill.
TEST(FastCueDialog, TypingOverTheWholeFieldStartsANewTimeCode) {
    // A row selects sel_length characters from sel_start in a field that holds 02:03:04;05, types
    // the keys one by one and gives the field text and the final cue expected. The last row
    // selects positions 3 to 7, the "03:04" in the middle: the 0 typed there fills just those
    // digits with zeros and leaves hours and frames alone, giving 02:00:00;05.
    struct Case {
        const char* what;
        int sel_start, sel_length;
        std::string keys;
        const char* field;
        std::initializer_list<int> last_cue;   // BCD frames, seconds, minutes, hours
    };
    // In the "52" row the 5 cannot be the tens of hours, so it is refused and the field stays
    // 02:03:04;05 with its selection intact. The 2 then still replaces the whole field and gives
    // 20:00:00;00. Had the refused key dropped the selection, the 2 would have changed a single
    // digit instead.
    const Case cases[] = {
        {"digits over the whole field", 0, 11, "1030", "10:30:00;00", {0x00, 0x00, 0x30, 0x10}},
        {"a 0 over the whole field", 0, 11, "0", "00:00:00;00", {0x00, 0x00, 0x00, 0x00}},
        {"Backspace clears the whole field", 0, 11, "\b", "00:00:00;00", {0x00, 0x00, 0x00, 0x00}},
        {"a digit that cannot come first leaves it", 0, 11, "5", "02:03:04;05", {0x05, 0x04, 0x03, 0x02}},
        {"then the next digit still replaces it", 0, 11, "52", "20:00:00;00", {0x00, 0x00, 0x00, 0x20}},
        {"a part selected takes the fill", 3, 5, "0", "02:00:00;05", {0x05, 0x00, 0x00, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogFixture f;
        f.link().SendChannelCommand(1, CueOf({0x05, 0x04, 0x03, 0x02}), 0, false);   // 02:03:04;05
        f.t.Advance(1000);
        f.Menu(kMarkPage, kMarkFastCue);
        frmCUE* d = f.panels->FastCue();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->txtCUE.Text(), "02:03:04;05");
        f.Clear();
        d->txtCUE.SetSelStart(c.sel_start);
        d->txtCUE.SetSelLength(c.sel_length);
        for (char ch : c.keys) d->txtCUE.UserKey(ch == '\b' ? 8 : ch, 0, ch);
        EXPECT_EQ(d->txtCUE.Text(), c.field);
        f.t.Advance(500);
        const std::vector<std::string> cues = f.Sent(1, {kCue});
        // One cue for each key, refused ones included: "52" gives two cues, the first of them with
        // the old 02:03:04;05. Only the last is compared with the row, as that is where the
        // channel ends up.
        ASSERT_EQ(cues.size(), c.keys.size());
        EXPECT_EQ(cues.back(), CueOf(c.last_cue));
    }
}

TEST(FastCueDialog, SpinnersStepTheFieldAndCue) {
    // Spinners 0 to 3 step hours, minutes, seconds and frames, and a step carries into the larger
    // units: one frame after 10:00:00;29 is 10:00:01;00, and one second before 10:00:00;00 is
    // 09:59:59;00. The two ends differ: a step below zero stays at zero, while one that reaches 24
    // hours gives plain zero, so 23:30:00;00 plus an hour is 00:00:00;00 and not 00:30:00;00.
    struct Row {
        const char* from;
        int spinner;
        bool up;
        const char* want;
    };
    const Row rows[] = {
        {"00:00:00;00", 3, false, "00:00:00;00"},   // below zero
        {"23:30:00;00", 0, true, "00:00:00;00"},    // reaching 24 hours
        {"10:00:00;29", 3, true, "10:00:01;00"},
        {"10:59:00;00", 1, true, "11:00:00;00"},
        {"10:00:00;00", 2, false, "09:59:59;00"},
    };
    DialogFixture f;
    f.Menu(kGotoPage, kGotoFastCue);
    frmCUE* d = f.panels->FastCue();
    ASSERT_NE(d, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.from) + " spinner " + std::to_string(r.spinner) + (r.up ? " up" : " down"));
        d->txtCUE.SetFocus();
        // The Home button takes its time code from its own caption, so setting the caption and
        // running its click handler puts any starting value in the field without moving the
        // channel there first.
        d->cmdHOME.SetCaption(r.from);
        d->cmdHOME_Click();
        // Home sends a cue of its own. It has to go out before the record is cleared, or it would
        // be counted with the spinner's and the check for exactly one block would fail.
        f.t.Advance(300);
        f.Clear();
        if (r.up) d->UpDownSV(r.spinner).UserUp();
        else d->UpDownSV(r.spinner).UserDown();
        EXPECT_EQ(d->txtCUE.Text(), r.want);
        f.t.Advance(300);
        const std::vector<std::string> sent = f.Sent(1, {kCue});
        // A step that leaves the field unchanged, as the first row's step below zero does, still
        // sends its one cue.
        ASSERT_EQ(sent.size(), 1u);
        TimecodeBcd bcd = TimecodeToBcd(r.want, false);
        EXPECT_EQ(sent[0], CueOf({bcd[0], bcd[1], bcd[2], bcd[3]}));
    }
}

// Of the common refusals the cue meets the privilege and the key lock; another application's lock
// is not one of them (below).
TEST(FastCueDialog, RefusesWithoutPrivilegeOrOnAKeyLockAndSkipsARecording) {
    // A refusal row has a name, a function that brings the condition about and a part of the
    // message expected. The empty message of the recording row means that the cue is skipped
    // without a word, unlike the refusals that show a box.
    std::vector<RefusalCase> rows =
        WithCommonRefusals({{"recording", [](DialogFixture& f) { f.Transport(1, "\x20\x02"); }, ""}});
    std::erase_if(rows, [](const RefusalCase& r) { return std::string(r.what) == "locked by another application"; });
    // Guards the line above, which picks its row by name: if that name changed in the shared list,
    // nothing would be erased, and the count would show it here instead of as a puzzling failure
    // further down.
    ASSERT_EQ(rows.size(), 3u);
    for (const RefusalCase& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        f.t.fail_unscripted = false;
        f.Menu(kMarkPage, kMarkFastCue);
        frmCUE* d = f.panels->FastCue();
        ASSERT_NE(d, nullptr);
        // The condition is set after the dialog has opened, so that it is the cue's own check that
        // meets it and not a check made by the menu on the way in.
        r.set(f);
        f.Clear();
        d->txtCUE.SetSelStart(0);
        d->txtCUE.UserKey('1', 0, '1');
        d->UpDownSV(0).UserUp();
        f.t.Advance(500);
        EXPECT_TRUE(f.Sent(1, {kCue}).empty());
        EXPECT_TRUE(f.Sent(2, {kCue}).empty());
        if (*r.box) {
            // Two attempts were made, the typed key and the spinner step, and each tells the
            // operator separately.
            ASSERT_EQ(f.t.services.Boxes().size(), 2u) << "one message on each attempt";
            EXPECT_TRUE(BoxShown(f.t.services, r.box));
        } else {
            EXPECT_TRUE(f.t.services.Boxes().empty());
        }
        EXPECT_NE(f.panels->FastCue(), nullptr) << "the dialog stays open";
        EXPECT_TRUE(d->IsActive());
    }
}

TEST(FastCueDialog, ItsOwnMessageNeitherDeactivatesNorReloadsIt) {
    DialogFixture f;
    f.Menu(kMarkPage, kMarkFastCue);
    frmCUE* d = f.panels->FastCue();
    ASSERT_NE(d, nullptr);
    // Makes the cue that follows the key be refused, which is a simple way to have the dialog show
    // a box of its own in the middle of handling a key.
    LinkRecords::Config(f.link(), 1)->key_lock = true;
    // The front end takes the activation to the message's window and back.
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
        f.p->UserActivated();
        return platform::MsgAnswer::OK;
    });
    d->txtCUE.SetSelStart(0);
    d->txtCUE.UserKey('2', 0, '2');
    f.t.services.SetOnBox(nullptr);
    EXPECT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_TRUE(d->IsActive());
    EXPECT_EQ(d->TitlePicture(), kTitleServerActive);
    // A reload would have put the channel's own time code back in the field. The typed 2 surviving
    // as 20:00:00;00 shows that the activation coming back from the box was not taken for a new
    // one.
    EXPECT_EQ(d->txtCUE.Text(), "20:00:00;00") << "the typed time code stays";
}

TEST(FastCueDialog, TheMenuRefusesAChannelLockedByAnotherApplication) {
    DialogFixture f;
    // Here the lock is in place before the menu is used, and the menu refuses. The next test locks
    // the channel only once the dialog is open, where the same lock does not stop a cue.
    f.locks.locked = [](int c) { return c == 1; };
    f.t.fail_unscripted = false;
    f.Menu(kMarkPage, kMarkFastCue);
    EXPECT_EQ(f.panels->FastCue(), nullptr);
    EXPECT_TRUE(BoxShown(f.t.services, "locked by another application"));
}

// The cue tests only the key lock of the guard: a channel held by another application, and a
// protect partner held by one, take the cue from the dialog already open on them, without a box.
TEST(FastCueDialog, AChannelOrPartnerLockedByAnotherApplicationIsCued) {
    // The number is the channel that counts as locked; -1 is the row where both 1 and 2 are.
    const struct {
        const char* what;
        int locked;
    } rows[] = {{"the channel locked", 1}, {"the partner locked", 2}, {"both locked", -1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        f.Menu(kMarkPage, kMarkFastCue);
        frmCUE* d = f.panels->FastCue();
        ASSERT_NE(d, nullptr);
        const int locked = r.locked;
        f.locks.locked = [locked](int c) { return locked == -1 ? c == 1 || c == 2 : c == locked; };
        f.Clear();
        d->cmdCLEAR.Click();
        f.t.Advance(300);
        const std::string cue = CueOf({0x00, 0x00, 0x00, 0x00});
        EXPECT_EQ(f.Sent(1, {kCue}), std::vector<std::string>{cue});
        EXPECT_EQ(f.Sent(2, {kCue}), std::vector<std::string>{cue}) << "the partner follows play";
        EXPECT_TRUE(f.t.services.Boxes().empty());
    }
}

TEST(FastCueDialog, AnOffLineChannelIsCuedAndPlayProtectionTwoLeavesThePartnerOut) {
    // The first argument is the play protection setting and the second the one for records. With
    // play protection 2 a cue goes to the channel alone, whereas the fixture's default in the
    // tests above sends it to partner channel 2 as well.
    DialogFixture f(ProtectKeys(2, 1));
    f.Menu(kMarkPage, kMarkFastCue);
    frmCUE* d = f.panels->FastCue();
    ASSERT_NE(d, nullptr);
    d->cmdCLEAR.Click();
    f.t.Advance(300);
    EXPECT_EQ(f.Sent(1, {kCue}).size(), 1u);
    EXPECT_TRUE(f.Sent(2, {kCue}).empty()) << "\"On Records (QC Chase)\" takes no play from the panel";

    f.sim->Channel(1)->GoSilent();
    // The link marks the channel off line only after it has gone unanswered for a while, so the
    // clock has to run on before the state can be checked.
    f.t.Advance(6000);
    ASSERT_FALSE(f.link().Online(1));
    f.Clear();
    d->UpDownSV(2).UserUp();
    f.t.Advance(300);
    const std::vector<std::string> sent = f.Sent(1, {kCue});
    ASSERT_FALSE(sent.empty()) << "queued and sent like any other command";
    // A silent channel does not answer, so the block may be sent more than once. The number of
    // copies is left open, and each copy must be the same cue: one second up from zero is
    // 00:00:01;00, bytes 00 01 00 00.
    for (const std::string& b : sent) EXPECT_EQ(b, CueOf({0x00, 0x01, 0x00, 0x00})) << "the cue and its resends";
    EXPECT_TRUE(f.t.services.Boxes().empty());
}

TEST(FastCueDialog, OpeningAgainChangesOnlyTheTargetAndTheExitCloses) {
    DialogFixture f;
    f.panels->OpenFastCue(true, 1);
    frmCUE* d = f.panels->FastCue();
    ASSERT_NE(d, nullptr);
    d->UpDownSV(0).UserUp();   // 01:00:00;00
    f.t.Advance(300);
    // The second call finds the dialog open and turns it to channel 2 instead of making another.
    // The pointer d therefore stays good here, and the Clear that follows must reach channel 2 and
    // no longer channel 1.
    f.panels->OpenFastCue(true, 2);
    EXPECT_EQ(f.panels->FastCue(), d) << "one dialog for the station";
    EXPECT_EQ(d->lblLabel.Caption(), "SV-2");
    f.Clear();
    d->cmdCLEAR.Click();
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent(1, {kCue}).empty());
    EXPECT_EQ(f.Sent(2, {kCue}).size(), 1u);
    // The QC channel is channel 0 whatever the QC view shows.
    f.panels->OpenFastCue(true, 0);
    EXPECT_EQ(d->lblLabel.Caption(), "SV-0");
    d->imgEXIT.Click();
    EXPECT_EQ(f.panels->FastCue(), nullptr);
    f.t.Advance(10);
    f.panels->OpenFastCue(true, 1);
    ASSERT_NE(f.panels->FastCue(), nullptr);
    EXPECT_EQ(f.panels->FastCue()->lblLabel.Caption(), "SV-1");
}

// --- Re-Stripe -----------------------------------------------------------------------------------

// The re-stripe and preset-out dialogs name the loaded clip by its long ID on every domain of IDs
// longer than 8 characters, the domains of 32-character IDs among them.
TEST(ReStripeDialog, TheLoadedIdShowsInTheDomainsOwnForm) {
    struct Row {
        const char* name;
        bool long_ids, extended;
        const char* shown;
    };
    const Row rows[] = {
        {"8-byte IDs", false, false, "REC"},
        {"IDs up to 20 characters", true, false, "Été promo 2026"},
        {"32-character IDs", true, true, "Été promo 2026"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DialogFixture f;
        ServerLink& link = f.t.st->link();
        ServerDomain* d = LinkRecords::Domain(link, LinkRecords::Config(link, 1)->domain);
        ASSERT_NE(d, nullptr);
        d->LongIDs = r.long_ids;
        d->ExtendedIDs = r.extended;
        // The short and the long ID are given different texts on purpose, so that the caption
        // tells which of the two was used. LongIDs alone decides: without it "REC" is shown, with
        // it the long text, and ExtendedIDs changes nothing about that.
        LinkRecords::Channel(link, 1)->ChannelLoadedID = Id8("REC");
        LinkRecords::Channel(link, 1)->ChannelLoadedID32 = "Été promo 2026";
        // A bare form with one label is enough, as ShowLoadedId is called directly; neither dialog
        // is opened in this test.
        platform::Form form(f.t.desktop, "frmShown");
        platform::Label id{form, "lblID"};
        ShowLoadedId(link, 1, id);
        EXPECT_EQ(id.Caption(), r.shown);
    }
}

TEST(ReStripeDialog, TheDropFrameBoxesFollowTheClipsRate) {
    // The boxes open as the clip's rate says and are locked for the rates that have no drop frame.
    // In the block, drop frame travels as 0x40 added to the frames byte: for rate code 1 a start
    // of 01:00:00;00 goes out as CC B6 40 00 00 01 followed by the 8-byte ID, and for the other
    // rates that byte is 00.
    struct Row {
        int rate;
        int df, ndf;
        bool enabled;
        int frames_byte;   // of a re-stripe to 01:00:00;00 as opened
    };
    const Row rows[] = {
        {0, 0, 1, true, 0x00},    // 30 frames
        {1, 1, 0, true, 0x40},    // 29.97 drop frame
        {2, 0, 1, false, 0x00},   // 25 frames: never drop frame
        {3, 0, 1, false, 0x00},   // 24 frames
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("rate code " + std::to_string(r.rate));
        DialogFixture f;
        SimClip clip;
        clip.rate_code = r.rate;
        f.LoadClip("RATE", clip);
        f.Transport(1, "\x20\x02");   // recording: no question
        f.Clear();
        f.Menu(kMarkPage, kMarkReStripe);
        frmReStripe* d = f.panels->ReStripe();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblFORM.Caption(), "Re-Stripe");
        EXPECT_EQ(d->lblID.Caption(), "RATE");
        EXPECT_EQ(d->chkDF.Value(), r.df);
        EXPECT_EQ(d->chkNDF.Value(), r.ndf);
        EXPECT_EQ(d->chkDF.Enabled(), r.enabled);
        EXPECT_EQ(d->chkNDF.Enabled(), r.enabled);
        EXPECT_EQ(d->chkSom.Value(), 1);
        EXPECT_EQ(d->chkCur.Value(), 0);
        d->txtSOM.SetSelStart(0);
        for (char ch : std::string("01")) d->txtSOM.UserKey(ch, 0, ch);
        ASSERT_EQ(d->txtSOM.Text(), "01:00:00;00");
        d->cmdReStripe.Click();
        f.t.Advance(500);
        EXPECT_EQ(f.Sent(1, {kReStripe}), std::vector<std::string>{B({0xCC, 0xB6, r.frames_byte, 0, 0, 1}) + Id8("RATE")});
        EXPECT_TRUE(f.Sent(2, {kReStripe}).empty()) << "the partner's clip is its own";
        // Off record a re-stripe is followed by a cue to the clip's start. While the channel
        // records, that second block must not go out, as it would move a recording channel.
        EXPECT_TRUE(f.Sent(1, {kToStart}).empty());
        EXPECT_NE(f.panels->ReStripe(), nullptr) << "it stays open after a re-stripe";
    }
}

TEST(ReStripeDialog, ANewStartReachesTheServerAndComesBackInTheClipInformation) {
    DialogFixture f;
    SimClip clip;
    // Ten hours of 3600 seconds at 30 frames each, 1,080,000 frames, which the clip information
    // shows as 10:00:00;00.
    clip.som_frames = 10LL * 3600 * 30;
    f.LoadClip("SOM10", clip);
    ASSERT_EQ(f.ClipInfo().ClipInfoSOM.Text(), "10:00:00;00");
    f.Transport(1, "\x20\x02");
    f.Menu(kMarkPage, kMarkReStripe);
    frmReStripe* d = f.panels->ReStripe();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtSOM.Text(), "10:00:00;00");
    d->txtSOM.SetSelStart(0);
    for (char ch : std::string("09")) d->txtSOM.UserKey(ch, 0, ch);
    d->cmdReStripe.Click();
    // Checked right after the click, before the clock moves: forgetting the cached ID is what
    // makes the link ask for the clip information again, and without it the old start would stay
    // on show.
    EXPECT_EQ(f.link().Channel(1)->ChannelCachedID, "") << "the clip information is asked again";
    // Waits in steps of 100, at most 50 of them, until the new start has made the round trip
    // through the server. If it never comes, the loop ends and the check below reports the old
    // text.
    for (int i = 0; i < 50 && f.ClipInfo().ClipInfoSOM.Text() != "09:00:00;00"; ++i) f.t.Advance(100);
    EXPECT_EQ(f.ClipInfo().ClipInfoSOM.Text(), "09:00:00;00");
}

// In this mode the typed time code belongs to the frame the channel stands on, and the start is
// worked back from it. The clip starts at 10:00:00;00 and the channel stands at 10:00:10;00, ten
// seconds in, so typing 01:00:00;00 gives a start of 00:59:50;00. Typing 00:00:05;00 gives five
// seconds below zero, which becomes 23:59:55;00.
TEST(ReStripeDialog, CurrentFrameModeWorksOutTheStartAndWrapsThroughMidnight) {
    struct Row {
        const char* typed;
        std::array<int, 4> som;   // frames, seconds, minutes, hours
    };
    const Row rows[] = {
        {"01:00:00;00", {0x00, 0x50, 0x59, 0x00}},   // 00:59:50;00
        {"00:00:05;00", {0x00, 0x55, 0x59, 0x23}},   // 23:59:55;00, the day before
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        DialogFixture f;
        SimClip clip;
        clip.som_frames = 10LL * 3600 * 30;
        f.LoadClip("CUR", clip);
        f.link().SendChannelCommand(1, CueOf({0x00, 0x10, 0x00, 0x10}), 0, false);   // 10:00:10;00
        f.t.Advance(1000);
        ASSERT_EQ(f.link().Channel(1)->ChannelTimecode.Text(), "10:00:10;00");
        f.Menu(kMarkPage, kMarkReStripe);
        frmReStripe* d = f.panels->ReStripe();
        ASSERT_NE(d, nullptr);
        d->chkCur.Click();
        EXPECT_EQ(d->chkSom.Value(), 0) << "one of the pair";
        // Clears the field and puts the caret at its start, so the digits typed next fill it from
        // the tens of hours on.
        d->txtSOM.DblClick();
        EXPECT_EQ(d->txtSOM.Text(), "00:00:00;00");
        // Only the digits are typed; the caret passes the colons and the semicolon by itself.
        for (const char* p = r.typed; *p; ++p)
            if (*p >= '0' && *p <= '9') d->txtSOM.UserKey(*p, 0, *p);
        ASSERT_EQ(d->txtSOM.Text(), r.typed);
        f.Clear();
        // The channel is not recording, so the click asks its question first and needs a Yes to go
        // on.
        f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        d->cmdReStripe.Click();
        f.t.Advance(300);
        std::string want = B({0xCC, 0xB6});
        for (int x : r.som) want.push_back(static_cast<char>(x));
        EXPECT_EQ(f.Sent(1, {kReStripe}), std::vector<std::string>{want + Id8("CUR")});
    }
}

TEST(ReStripeDialog, OffRecordItAsksFirstThenCuesTheClipToItsStart) {
    DialogFixture f;
    f.LoadClip("ASK", SimClip{});
    for (platform::MsgAnswer answer : {platform::MsgAnswer::No, platform::MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == platform::MsgAnswer::Yes ? "Yes" : "No");
        f.Menu(kMarkPage, kMarkReStripe);
        frmReStripe* d = f.panels->ReStripe();
        ASSERT_NE(d, nullptr);
        f.Clear();
        f.t.services.QueueAnswer(answer);
        d->cmdReStripe.Click();
        f.t.Advance(500);
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        const platform::MessageBoxRequest& box = f.t.services.Boxes()[0].box;
        EXPECT_EQ(box.title, "Re-Stripe Warning");
        EXPECT_EQ(box.buttons, platform::MsgButtons::YesNo);
        // The second button is No, so an operator who just presses Enter leaves the clip as it is.
        EXPECT_EQ(box.default_button, 2);
        std::vector<std::string> want;
        // The order counts: the new start is written first, then 20 31 sends the channel to the
        // start of the clip. Asking Sent for both kinds at once keeps them in the order in which
        // they went out, and after a No the list must be empty.
        if (answer == platform::MsgAnswer::Yes) want = {B({0xCC, 0xB6, 0, 0, 0, 0}) + Id8("ASK"), B({0x20, 0x31})};
        EXPECT_EQ(f.Sent(1, {kReStripe, kToStart}), want);
        EXPECT_NE(f.panels->ReStripe(), nullptr) << "its own question does not close it";
        d->cmdDone.Click();
        f.t.Advance(10);
    }
}

// The channel may move on while the operator reads the question: a Yes then re-stripes the clip
// still loaded, cues it to its start only while the channel does not record, and sends nothing for
// a clip that is no longer loaded.
TEST(ReStripeDialog, AYesLooksAgainAtTheChannelItAskedAbout) {
    // The function in each row runs while the question is on screen, and the two flags say which
    // blocks a Yes may still send. A recording begun in the meantime lets the re-stripe through
    // but holds back the cue to the start; another clip holds back both.
    struct Row {
        const char* what;
        std::function<void(DialogFixture&)> meanwhile;
        bool re_stripe, cue;
    };
    const Row rows[] = {
        {"nothing changed", [](DialogFixture&) {}, true, true},
        {"a recording begun", [](DialogFixture& f) { f.Transport(1, "\x20\x02"); }, true, false},
        {"another clip loaded",
         [](DialogFixture& f) {
             SimClip other;
             other.duration_frames = 900;
             // The simulator must know the clip before the load command, the bytes A8 04 and the
             // 8-byte ID, can put it on the channel.
             f.sim->options().AddClip(Id8("OTHER"), other);
             f.link().SendChannelCommand(1, std::string("\xA8\x04", 2) + Id8("OTHER"), 0, false);
         },
         false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        f.LoadClip("ASK", SimClip{});
        f.Menu(kMarkPage, kMarkReStripe);
        frmReStripe* d = f.panels->ReStripe();
        ASSERT_NE(d, nullptr);
        f.Clear();
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
            r.meanwhile(f);
            // Lets the link see the change before the Yes is returned. Without this time the
            // dialog would look at the same channel state as before the question, and the rows
            // would not differ.
            f.t.Advance(1000);
            return platform::MsgAnswer::Yes;
        });
        d->cmdReStripe.Click();
        f.t.services.SetOnBox({});
        f.t.Advance(500);
        std::vector<std::string> want;
        if (r.re_stripe) want.push_back(B({0xCC, 0xB6, 0, 0, 0, 0}) + Id8("ASK"));
        if (r.cue) want.push_back(B({0x20, 0x31}));
        EXPECT_EQ(f.Sent(1, {kReStripe, kToStart}), want);
    }
}

// The dialog re-stripes the clip it was opened for, whose ID it shows and whose start filled its
// field: another clip loaded on the channel before the click is told and left alone.
TEST(ReStripeDialog, AClipLoadedWhileTheDialogIsOpenIsNotReStriped) {
    DialogFixture f;
    f.t.fail_unscripted = false;
    f.LoadClip("ASK", SimClip{});
    f.Menu(kMarkPage, kMarkReStripe);
    frmReStripe* d = f.panels->ReStripe();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->lblID.Caption(), "ASK");
    d->txtSOM.SetSelStart(0);
    for (char ch : std::string("01")) d->txtSOM.UserKey(ch, 0, ch);
    SimClip other;
    other.duration_frames = 900;
    f.sim->options().AddClip(Id8("OTHER"), other);
    f.link().SendChannelCommand(1, std::string("\xA8\x04", 2) + Id8("OTHER"), 0, false);
    f.t.Advance(1500);
    ASSERT_EQ(CleanIDText(f.link().Channel(1)->ChannelLoadedID), "OTHER");
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // were the question asked
    d->cmdReStripe.Click();
    f.t.Advance(500);
    EXPECT_TRUE(f.Sent(1, {kReStripe, kToStart}).empty()) << "the clip loaded meanwhile was re-striped";
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    // The question asked off record has the same title, so the title alone does not tell a refusal
    // from the question. The text checked next does.
    EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Re-Stripe Warning");
    EXPECT_TRUE(BoxShown(f.t.services, "Another ID has been loaded"));
    EXPECT_NE(f.panels->ReStripe(), nullptr) << "its own message does not close it";
}

TEST(ReStripeDialog, NothingIsSentWithoutAClipOrPastTheChecks) {
    // The first row's setup does nothing because its condition comes from the loop, which loads no
    // clip for that row. The other rows load one, so that their refusal is not simply the missing
    // clip.
    const std::vector<RefusalCase> rows =
        WithCommonRefusals({{"no clip loaded", [](DialogFixture&) {}, "Please load an ID."}});
    for (const RefusalCase& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        f.t.fail_unscripted = false;
        if (std::string(r.what) != "no clip loaded") f.LoadClip("CHK", SimClip{});
        f.Menu(kMarkPage, kMarkReStripe);
        frmReStripe* d = f.panels->ReStripe();
        ASSERT_NE(d, nullptr);
        r.set(f);
        f.Clear();
        // Both buttons are tried under each condition. Re-Stripe is refused in every row, while Go
        // To is refused only by the common checks: it needs no clip, so in the first row it still
        // sends its single cue.
        d->cmdReStripe.Click();
        d->cmdGoTo.Click();
        f.t.Advance(500);
        EXPECT_TRUE(f.Sent(1, {kReStripe, kToStart}).empty());
        EXPECT_TRUE(BoxShown(f.t.services, r.box));
        EXPECT_NE(f.panels->ReStripe(), nullptr) << "its own message does not close it";
        EXPECT_TRUE(d->IsActive());
        if (std::string(r.what) == "no clip loaded") {
            EXPECT_EQ(f.Sent(1, {kCue}).size(), 1u) << "goto needs no clip";
        } else {
            EXPECT_TRUE(f.Sent(1, {kCue}).empty());
        }
    }
}

TEST(ReStripeDialog, GotoCuesTheChannelButNotWhileItRecords) {
    DialogFixture f;
    f.t.fail_unscripted = false;
    f.LoadClip("GOTO", SimClip{});
    f.Menu(kMarkPage, kMarkReStripe);
    frmReStripe* d = f.panels->ReStripe();
    ASSERT_NE(d, nullptr);
    // Position 3 is the tens of minutes, so 0130 fills minutes and seconds and gives 00:01:30;00.
    d->txtSOM.SetSelStart(3);
    for (char ch : std::string("0130")) d->txtSOM.UserKey(ch, 0, ch);
    ASSERT_EQ(d->txtSOM.Text(), "00:01:30;00");
    d->chkDF.Click();   // goto ignores the boxes
    d->cmdGoTo.Click();
    f.t.Advance(300);
    // The frames byte stays 00 although the drop-frame box was clicked; in a re-stripe that box
    // would have added 0x40 to it.
    EXPECT_EQ(f.Sent(1, {kCue}), std::vector<std::string>{CueOf({0x00, 0x30, 0x01, 0x00})});
    EXPECT_TRUE(f.Sent(2, {kCue}).empty()) << "goto is for the channel alone";

    f.Transport(1, "\x20\x02");
    f.Clear();
    d->cmdGoTo.Click();
    f.t.Advance(300);
    EXPECT_TRUE(f.Sent(1, {kCue}).empty());
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.text, "This fuction is not supported during recordings.");
    EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Error");
    EXPECT_NE(f.panels->ReStripe(), nullptr);
}

TEST(ReStripeDialog, ClosesWhenAnotherWindowBecomesActiveButNotForItsOwnBox) {
    DialogFixture f;
    f.LoadClip("CLOSE", SimClip{});
    f.Menu(kMarkPage, kMarkReStripe);
    frmReStripe* d = f.panels->ReStripe();
    ASSERT_NE(d, nullptr);
    d->txtSOM.SetSelStart(0);
    d->txtSOM.UserKey('2', 0, '2');
    // The front end takes the activation to the question's window and back: neither closes nor
    // reloads the dialog.
    f.t.services.SetOnBox([&](const platform::MessageBoxRequest&) {
        f.p->UserActivated();
        return platform::MsgAnswer::No;
    });
    // The No sends nothing. What matters is that the panel was activated while the box was up,
    // which the dialog must not take for the operator leaving it.
    d->cmdReStripe.Click();
    f.t.services.SetOnBox(nullptr);
    ASSERT_EQ(f.panels->ReStripe(), d);
    EXPECT_TRUE(d->IsActive());
    EXPECT_EQ(d->txtSOM.Text(), "20:00:00;00") << "the typed time code stays";

    // The same activation as inside the handler above, but now with no box of the dialog's own on
    // screen, so it closes. From here on d points to a closed dialog and must not be used; the
    // test asks panels for the new one.
    f.p->UserActivated();
    EXPECT_EQ(f.panels->ReStripe(), nullptr);
    f.t.Advance(10);
    // The next opening starts afresh.
    f.Menu(kMarkPage, kMarkReStripe);
    ASSERT_NE(f.panels->ReStripe(), nullptr);
    EXPECT_EQ(f.panels->ReStripe()->txtSOM.Text(), "00:00:00;00");
}

// --- Preset Out ----------------------------------------------------------------------------------

TEST(PresetOutDialog, SetSendsTheOutPointToARecordingChannelAndCloses) {
    // The field is sent as it stands, even if nothing was typed: the second row sends an out point
    // of 00:00:00;00. In the first row 143000 becomes 14:30:00;00 and the block 44 15 00 00 30 14.
    struct Row {
        const char* typed;   // "" leaves the field as it opened
        std::array<int, 4> bcd;
    };
    const Row rows[] = {
        {"143000", {0x00, 0x00, 0x30, 0x14}},
        {"", {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("typed ") + r.typed);
        DialogFixture f(ProtectKeys(1, 0));
        f.LoadClip("REC", SimClip{});
        f.Transport(1, "\x20\x02");
        f.Clear();
        f.Menu(kGotoPage, kGotoPreset);
        frmPresetOut* d = f.panels->PresetOut();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lblFORM.Caption(), "Preset Out");
        EXPECT_EQ(d->Label1.Caption(), "New Preset Out ( Time of Day )");
        EXPECT_EQ(d->lblID.Caption(), "REC");
        EXPECT_EQ(d->txtEOM.Text(), "00:00:00;00");
        d->txtEOM.SetSelStart(0);
        for (const char* p = r.typed; *p; ++p) d->txtEOM.UserKey(*p, 0, *p);
        // On this form cmdReStripe is the Set button and cmdDone closes without sending.
        d->cmdReStripe.Click();
        // The dialog is gone as soon as the click returns, before the clock has moved and so
        // before the block is looked for. Neither d nor its controls may be touched after the
        // click.
        EXPECT_EQ(f.panels->PresetOut(), nullptr) << "Set closes the dialog";
        EXPECT_EQ(f.link().Channel(1)->ChannelCachedID, "");
        f.t.Advance(500);
        std::string want = B({0x44, 0x15});
        for (int x : r.bcd) want.push_back(static_cast<char>(x));
        EXPECT_EQ(f.Sent(1, {kPresetOut}), std::vector<std::string>{want});
        EXPECT_TRUE(f.Sent(2, {kPresetOut}).empty()) << "the partner does not record";
        EXPECT_TRUE(f.t.services.Boxes().empty());
    }
}

TEST(PresetOutDialog, ARecordingPartnerTakesTheOutPointAsItsRecordProtectionSays) {
    // Record protection 1, 3 and 5 pass the out point on to a recording partner; 0, 2 and 4 do
    // not. A key lock on the partner takes it out even at 3, without a message, while a lock held
    // by another application does not. Channel 1 gets its block in every row.
    struct Row {
        int record_protect;
        bool partner_key_lock;
        bool partner_locked;
        bool partner_gets;
    };
    const Row rows[] = {
        {1, false, false, true},  {3, false, false, true},   {5, false, false, true},
        {2, false, false, false}, {4, false, false, false},  {0, false, false, false},
        {3, true, false, false},  {3, false, true, true},   // a lock by another application is no key lock
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("SV_Protect_Record=" + std::to_string(r.record_protect) + (r.partner_key_lock ? " key-locked" : "") +
                     (r.partner_locked ? " locked" : ""));
        DialogFixture f(ProtectKeys(0, r.record_protect));
        f.LoadClip("PAIR", SimClip{});
        // A second panel shows the partner, so that its status is polled.
        frmSRV* second = f.Open();
        ASSERT_NE(second, nullptr);
        // The list counts from zero, so entry 1 is channel 2, the partner.
        second->cmbCH.UserSelect(1);
        f.Transport(1, "\x20\x02");
        f.Transport(2, "\x20\x02");
        // If the partner were not known to record, it would be left out whatever the setting, and
        // the rows that expect nothing would pass for the wrong reason.
        ASSERT_TRUE(f.link().ChannelStates(2)->Recording);
        LinkRecords::Config(f.link(), 2)->key_lock = r.partner_key_lock;
        if (r.partner_locked) f.locks.locked = [](int c) { return c == 2; };
        f.Clear();
        f.Menu(kGotoPage, kGotoPreset);
        frmPresetOut* d = f.panels->PresetOut();
        ASSERT_NE(d, nullptr);
        d->txtEOM.SetSelStart(0);
        for (char ch : std::string("2")) d->txtEOM.UserKey(ch, 0, ch);
        d->cmdReStripe.Click();
        f.t.Advance(500);
        // A single 2 typed at the start gives 20:00:00;00, so only the hours byte, the last one,
        // is set.
        const std::string want = B({0x44, 0x15, 0x00, 0x00, 0x00, 0x20});
        EXPECT_EQ(f.Sent(1, {kPresetOut}), std::vector<std::string>{want});
        EXPECT_EQ(f.Sent(2, {kPresetOut}), r.partner_gets ? std::vector<std::string>{want} : std::vector<std::string>{});
        EXPECT_TRUE(f.t.services.Boxes().empty()) << "the partner is left out silently";
    }
}

TEST(PresetOutDialog, RefusalsSendNothing) {
    const std::vector<RefusalCase> rows = WithCommonRefusals(
        {{"the recording ended", [](DialogFixture& f) { f.Transport(1, "\x20\x0F"); }, "no longer in record"}});
    for (const RefusalCase& r : rows) {
        SCOPED_TRACE(r.what);
        DialogFixture f;
        f.t.fail_unscripted = false;
        f.LoadClip("REF", SimClip{});
        f.Transport(1, "\x20\x02");
        f.Menu(kGotoPage, kGotoPreset);
        frmPresetOut* d = f.panels->PresetOut();
        ASSERT_NE(d, nullptr);
        // The menu opens this dialog only while the channel records, so the recording has to be
        // running first and is ended, or the refusal set, once the dialog is up.
        r.set(f);
        f.Clear();
        d->cmdReStripe.Click();
        f.t.Advance(500);
        EXPECT_TRUE(f.Sent(1, {kPresetOut}).empty());
        EXPECT_TRUE(f.Sent(2, {kPresetOut}).empty());
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        EXPECT_TRUE(BoxShown(f.t.services, r.box));
        // The opposite of Re-Stripe, which stays open after a refusal so that the operator can try
        // again.
        EXPECT_EQ(f.panels->PresetOut(), nullptr) << "Set closes the dialog, refused or not";
    }
}

TEST(PresetOutDialog, TheMenuOpensItOnlyWhileTheChannelRecordsAndAnotherWindowClosesIt) {
    DialogFixture f;
    f.LoadClip("MENU", SimClip{});
    f.t.fail_unscripted = false;
    f.Menu(kGotoPage, kGotoPreset);
    EXPECT_EQ(f.panels->PresetOut(), nullptr);
    ASSERT_EQ(f.t.services.Boxes().size(), 1u);
    EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Server Not Recording!");

    f.Transport(1, "\x20\x02");
    f.Clear();
    f.Menu(kGotoPage, kGotoPreset);
    frmPresetOut* d = f.panels->PresetOut();
    ASSERT_NE(d, nullptr);
    // Leaves something in the field, so that the later checks mean something: a dialog that sent
    // on closing or kept its text would now show it.
    d->txtEOM.UserKey('1', 0, '1');
    f.p->UserActivated();
    EXPECT_EQ(f.panels->PresetOut(), nullptr);
    f.t.Advance(500);
    EXPECT_TRUE(f.Sent(1, {kPresetOut}).empty()) << "closed without sending";
    f.Menu(kGotoPage, kGotoPreset);
    ASSERT_NE(f.panels->PresetOut(), nullptr);
    EXPECT_EQ(f.panels->PresetOut()->txtEOM.Text(), "00:00:00;00") << "each opening starts afresh";
    f.panels->PresetOut()->cmdDone.Click();
    EXPECT_EQ(f.panels->PresetOut(), nullptr);
    f.t.Advance(500);
    EXPECT_TRUE(f.Sent(1, {kPresetOut}).empty());
}

// The out point belongs to the recording the dialog was opened for: when that recording ended and
// the channel began recording another ID while the dialog was open, Set tells so and sends nothing
// rather than cutting the new recording short. The same recording still takes it.
TEST(PresetOutDialog, SetLeavesARecordingBegunWhileTheDialogWasOpenAlone) {
    // Both rows type the same out point and click Set on a channel that is recording at that
    // moment. The only difference is whether it is still the recording the dialog was opened on,
    // so a test of the recording state alone could not tell them apart; the loaded ID has to be
    // compared too.
    for (const bool another : {true, false}) {
        SCOPED_TRACE(another ? "another recording" : "the same recording");
        DialogFixture f(ProtectKeys(1, 0));
        f.t.fail_unscripted = false;
        f.LoadClip("FIRST", SimClip{});
        f.Transport(1, "\x20\x02");
        f.Clear();
        f.Menu(kGotoPage, kGotoPreset);
        frmPresetOut* d = f.panels->PresetOut();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->lblID.Caption(), "FIRST");
        d->txtEOM.SetSelStart(0);
        for (char ch : std::string("1430")) d->txtEOM.UserKey(ch, 0, ch);
        if (another) {
            f.Transport(1, "\x20\x0F");   // the recording ends
            f.LoadClip("SECOND", SimClip{});
            f.Transport(1, "\x20\x02");   // and the next one begins
            ASSERT_TRUE(f.link().ChannelStates(1)->Recording);
        }
        // Drops the load and transport commands of the change of recording, so that the counts
        // below cover the click on Set alone.
        f.Clear();
        d->cmdReStripe.Click();
        f.t.Advance(500);
        EXPECT_EQ(f.panels->PresetOut(), nullptr) << "Set closes the dialog, refused or not";
        if (another) {
            EXPECT_TRUE(f.Sent(1, {kPresetOut}).empty()) << "the new recording was given the out point";
            ASSERT_EQ(f.t.services.Boxes().size(), 1u);
            EXPECT_EQ(f.t.services.Boxes()[0].box.title, "Not Recording!");
            EXPECT_TRUE(BoxShown(f.t.services, "now records another ID"));
        } else {
            // The typed 1430 stands for 14:30:00;00 and goes out once, to the recording that the
            // dialog names.
            EXPECT_EQ(f.Sent(1, {kPresetOut}), std::vector<std::string>{B({0x44, 0x15, 0x00, 0x00, 0x30, 0x14})});
            EXPECT_TRUE(f.t.services.Boxes().empty());
        }
    }
}

}  // namespace
}  // namespace qvx
