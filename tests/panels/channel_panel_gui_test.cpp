// The channel panel on screen (Qt's offscreen platform) against the video-server simulator:
// stopped with a clip loaded, playing with its time code running, recording, and at its pills
// and full sizes, each saved as a screenshot for a person to look at; every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/application.h"
#include "gui/renderer.h"
#include "gui/text_fit.h"
#include "panel_kit/panel_parts.h"
#include "panels/panel_marks.h"
#include "text/utf8.h"
#include "channel_views/channel_menu.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_test_support.h"
#include "server_link/jog_shuttle.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

using qvx_test::SaveScreenshotImage;
using qvx_test::Settle;

std::string PanelTimecode(frmSRV& p) {
    return p.lblTC(1).Caption() + p.lblTC(2).Caption() + p.lblTC(3).Caption() + p.lblTC(4).Caption();
}

TEST(ChannelPanelGui, StoppedPlayingAndRecording) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.LoadAndShow(p);
    f.Transport(1, "\x20\x00");
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    const auto overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
    SaveScreenshotImage(w, "channel_panel_stopped.png");

    f.Transport(1, "\x20\x01", 400);
    const std::string first = PanelTimecode(*p);
    f.t.Advance(1500);
    Settle();
    EXPECT_NE(PanelTimecode(*p), first) << "the time code runs";
    EXPECT_GT(p->LitProgressSegments(), 0);
    SaveScreenshotImage(w, "channel_panel_playing.png");

    f.Transport(1, "\x20\x02");
    Settle();
    const QImage recording = SaveScreenshotImage(w, "channel_panel_recording.png");
    EXPECT_FALSE(recording.isNull());

    p->imgSIZE_Click(2);
    Settle();
    SaveScreenshotImage(w, "channel_panel_pills.png");
    p->cmbCH.UserSelect(49);   // a channel with no server
    f.t.Advance(500);
    p->imgSIZE_Click(1);
    f.t.Advance(500);
    Settle();
    SaveScreenshotImage(w, "channel_panel_full_no_communication.png");
    const auto full_overflows = gui::FindTextOverflows(r, *p);
    EXPECT_TRUE(full_overflows.empty()) << gui::Describe(*p, full_overflows);
}

// The channel's commands among what it received, the link's own polls and requests left out.
std::vector<std::string> TransportCommands(VideoServerSim& sim, int channel) {
    std::vector<std::string> out;
    for (const std::string& b : sim.Channel(channel)->ReceivedBlocks()) {
        const auto c1 = static_cast<uint8_t>(b[0]);
        const auto c2 = b.size() > 1 ? static_cast<uint8_t>(b[1]) : 0;
        // (C1 01 and C1 02 are the frame steps; the other C1 blocks ask for levels.)
        if (c1 == 0x20 || c1 == 0x24 || (c1 == 0xC1 && (c2 == 0x01 || c2 == 0x02))) out.push_back(b);
    }
    return out;
}

// Each transport key is a ring with its button on the middle: a click on the ring above, below
// or beside the button presses the key through Qt (the record gesture too), as a click on the
// button does.
TEST(ChannelPanelGui, AClickOnATransportKeysRingBesideItsButtonPressesIt) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(300);
    Settle();
    gui::Renderer& r = session.renderer();
    // The record gesture on the ring (no clip loaded yet): the left button held there, then the
    // right one pressed.
    QWidget* rec = r.WidgetOf(p->transport.KeyRing(TransportKey::Rec));
    ASSERT_NE(rec, nullptr);
    QWidget* window = rec->window();
    const QPoint at = rec->mapTo(window, QPoint(rec->width() / 2, 1));
    f.sim->Channel(1)->ClearReceived();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    Settle();
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    f.t.Advance(200);
    EXPECT_EQ(TransportCommands(*f.sim, 1), std::vector<std::string>{B({0x20, 0x02})});
    f.Transport(1, "\x20\x00");   // the recording stopped, for the clip to be loaded

    f.LoadAndShow(p);
    f.t.Advance(300);
    Settle();
    struct Row {
        const char* name;
        TransportKey key;
        std::vector<std::string> sent;
    };
    const Row rows[] = {
        {"START", TransportKey::Start, {B({0x20, 0x31})}},
        {"FRAME back", TransportKey::FrRev, {B({0xC1, 0x02, 0x01}), B({0xC1, 0x02, 0x01})}},
        {"REW", TransportKey::Rew, {B({0x20, 0x20})}},
        {"F FWD", TransportKey::FF, {B({0x20, 0x10})}},
        {"PLAY", TransportKey::Play, {B({0x20, 0x60}), B({0x20, 0x01})}},
    };
    for (const Row& row : rows) {
        QWidget* ring = r.WidgetOf(p->transport.KeyRing(row.key));
        QWidget* button = r.WidgetOf(p->transport.KeyButton(row.key));
        ASSERT_TRUE(ring && button && ring->isVisible() && button->isVisible());
        QWidget* top = ring->window();
        for (const QPoint in : {QPoint(ring->width() / 2, 1), QPoint(1, ring->height() / 2)}) {
            SCOPED_TRACE(std::string(row.name) + (in.y() == 1 ? " above" : " beside") + " its button");
            const QPoint at = ring->mapTo(top, in);
            ASSERT_FALSE(button->rect().contains(button->mapFrom(top, at))) << "the point lies beside the button";
            f.sim->Channel(1)->ClearReceived();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            Settle();
            f.t.Advance(200);
            EXPECT_EQ(TransportCommands(*f.sim, 1), row.sent);
        }
    }
}

// The cue box's four spinners at the full size: each an up arrow over a down arrow big enough
// to hit (never slivers a few pixels wide), side by side between the cue box and the marks, and
// a click on an arrow through Qt steps the cue box.
TEST(ChannelPanelGui, TheCueSpinnersAreButtonsAPointerHits) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    p->imgSIZE_Click(1);
    f.t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    QWidget* w = r.WindowOf(*p);
    ASSERT_NE(w, nullptr);
    QWidget* cue = r.WidgetOf(p->txtCUE);
    ASSERT_NE(cue, nullptr);
    QRect previous;
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        QWidget* spin = r.WidgetOf(p->UpDownSV(i));
        ASSERT_NE(spin, nullptr);
        ASSERT_TRUE(spin->isVisible());
        const QList<QToolButton*> arrows = spin->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        for (QToolButton* a : arrows) {
            EXPECT_GE(a->width(), 16) << "an arrow wide enough to hit";
            EXPECT_GE(a->height(), 14) << "an arrow tall enough to hit";
        }
        EXPECT_NE(arrows[0]->geometry().top(), arrows[1]->geometry().top()) << "one over the other";
        const QRect g = spin->geometry();
        EXPECT_GE(g.left(), cue->geometry().right()) << "right of the cue box";
        if (i > 0) EXPECT_GT(g.left(), previous.right()) << "beside the one before, not over it";
        previous = g;
    }
    EXPECT_LT(previous.right(), r.WidgetOf(p->lblMarkIn)->geometry().left()) << "clear of the marks";
    // The hours' up arrow, then the frames' down arrow, clicked as the operator clicks them.
    const auto arrow = [&](int i, bool up) {
        QList<QToolButton*> a = r.WidgetOf(p->UpDownSV(i))->findChildren<QToolButton*>();
        std::sort(a.begin(), a.end(), [](QToolButton* x, QToolButton* y) { return x->y() < y->y(); });
        return up ? a.front() : a.back();
    };
    QTest::mouseClick(arrow(0, true), Qt::LeftButton);
    Settle();
    EXPECT_EQ(p->txtCUE.Text(), "01:00:00;00");
    QTest::mouseClick(arrow(3, false), Qt::LeftButton);
    Settle();
    EXPECT_EQ(p->txtCUE.Text().substr(0, 8), "00:59:59");
    SaveScreenshotImage(w, "channel_panel_cue_spinners.png");
}

// After a channel is picked from the panel's combo, the arrows and page keys pressed in the combo
// neither move the panel to another channel nor reach the key map (Down would play the channel
// shown, Left and Right step its frames); a click on the panel's background gives the keyboard
// back to the panel's key box, where Down plays.
TEST(ChannelPanelGui, TheChannelComboTakesNoArrowsAndABackgroundClickGivesTheKeysBack) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    auto* combo = qobject_cast<QComboBox*>(r.WidgetOf(p->cmbCH));
    ASSERT_NE(combo, nullptr);
    p->cmbCH.UserSelect(1);   // channel 2 picked from the list
    f.t.Advance(500);
    Settle();
    ASSERT_EQ(p->Channel(), 2);
    combo->setFocus(Qt::MouseFocusReason);
    Settle();
    ASSERT_TRUE(p->cmbCH.HasFocus());
    f.sim->Channel(2)->ClearReceived();
    const auto transport_sent = [&f] {
        std::vector<std::string> commands;
        for (const std::string& b : f.sim->Channel(2)->ReceivedBlocks())
            if (MovesTheChannel(b)) commands.push_back(b);
        return commands;
    };
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_End}) {
        QTest::keyClick(combo, key);
        Settle();
        f.t.Advance(300);
        EXPECT_EQ(p->Channel(), 2) << key;
        EXPECT_EQ(combo->currentIndex(), 1) << key;
        EXPECT_TRUE(p->cmbCH.HasFocus()) << key;
        EXPECT_EQ(transport_sent().size(), 0u) << key << ": the key reached the transport";
    }

    // A point of the window's own background, under no control.
    QWidget* client = r.ClientOf(*p);
    ASSERT_NE(client, nullptr);
    QPoint free(-1, -1);
    for (int y = 4; y < client->height() && free.x() < 0; y += 4)
        for (int x = 4; x < client->width() && free.x() < 0; x += 4)
            if (!client->childAt(x, y)) free = QPoint(x, y);
    ASSERT_GE(free.x(), 0);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, free);
    Settle();
    EXPECT_TRUE(p->txtFocus.HasFocus());
    EXPECT_FALSE(p->cmbCH.HasFocus());
    QWidget* keys = r.WidgetOf(p->txtFocus);
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Down);
    Settle();
    f.t.Advance(300);
    const std::vector<std::string> sent = transport_sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), B({0x20, 0x01})), sent.end()) << "Down on the panel plays";
}

// With the keyboard in one of the panel's combos (the channel list after a pick with the mouse, a
// sub-clip metadata list), the Alt keys of the key map reach it through the panel's key preview
// as every other key does: Alt+J plays in reverse, Ctrl+Alt+Q starts the crash record.
TEST(ChannelPanelGui, AltKeysStruckInThePanelsCombosReachTheKeyMap) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    p->imgSIZE_Click(1);   // the full panel, with the sub-clip metadata
    f.LoadAndShow(p);
    f.t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    struct Row {
        const char* name;
        platform::ComboBox* combo;
        Qt::KeyboardModifiers mods;
        Qt::Key key;
        std::string block;   // what the channel then receives
        int tag;
    };
    const std::string crash_id = std::string("1") + std::string(7, '\0');
    const Row rows[] = {
        {"Alt+J in the channel list", &p->cmbCH, Qt::AltModifier, Qt::Key_J, B({0x21, 0x22, 0x40}), 0},
        {"Alt+J in the agency list", &p->marks().cmbSubAG, Qt::AltModifier, Qt::Key_J, B({0x21, 0x22, 0x40}), 0},
        {"Ctrl+Alt+Q in the channel list", &p->cmbCH, Qt::ControlModifier | Qt::AltModifier, Qt::Key_Q,
         B({0xC8, 0x4A}) + crash_id, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* combo = qobject_cast<QComboBox*>(r.WidgetOf(*row.combo));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible());
        combo->setFocus(Qt::MouseFocusReason);
        Settle();
        ASSERT_TRUE(row.combo->HasFocus());
        f.sim->Channel(1)->ClearReceived();
        QTest::keyClick(combo, row.key, row.mods);
        Settle();
        f.t.Advance(300);
        int seen = 0;
        for (const auto& d : f.sim->Channel(1)->ReceivedDatagrams())
            seen += d.datagram.size() > 5 && d.datagram.substr(5) == row.block && static_cast<uint8_t>(d.datagram[1]) == row.tag;
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(p->Channel(), 1) << "the list moved to no other channel";
    }
}

// A key struck with Alt types no character: the panel hears it go down (Alt+J plays in reverse,
// Alt+L cues back from the end) but no key-press map runs for it, so Alt+V, Alt+C, Alt+X and the
// like, struck in the panel's key box or in the sub-clip ID box, send the channel nothing, and
// the ID box takes no letter.
TEST(ChannelPanelGui, AKeyStruckWithAltTypesNoCharacter) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    p->imgSIZE_Click(1);   // the full panel, with the sub-clip metadata
    f.LoadAndShow(p);
    f.t.Advance(500);
    Settle();
    gui::Renderer& r = session.renderer();
    PanelMarks& marks = p->marks();
    // The transport and cue blocks the channel received (the polls left out).
    const auto transport = [&] {
        std::vector<std::string> got;
        for (const auto& d : f.sim->Channel(1)->ReceivedDatagrams()) {
            const std::string block = d.datagram.size() > 5 ? d.datagram.substr(5) : std::string();
            if (!block.empty() && (block[0] == '\x20' || block[0] == '\x21' || block[0] == '\x24')) got.push_back(block);
        }
        return got;
    };
    struct Row {
        Qt::Key key;
        std::vector<std::string> sent;
    };
    const Row rows[] = {
        {Qt::Key_V, {}}, {Qt::Key_C, {}}, {Qt::Key_X, {}}, {Qt::Key_Z, {}}, {Qt::Key_B, {}},
        {Qt::Key_N, {}}, {Qt::Key_Space, {}}, {Qt::Key_Comma, {}},
        {Qt::Key_J, {B({0x21, 0x22, 0x40})}},
    };
    for (platform::TextBox* box : {&p->txtFocus, &marks.txtSubID}) {
        SCOPED_TRACE(box->Name());
        QWidget* w = r.WidgetOf(*box);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        for (const Row& row : rows) {
            SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
            w->setFocus(Qt::OtherFocusReason);
            Settle();
            ASSERT_TRUE(box->HasFocus());
            const std::string mark_out = p->lblMarkOut.Caption();
            f.sim->Channel(1)->ClearReceived();
            QTest::keyClick(w, row.key, Qt::AltModifier);
            Settle();
            f.t.Advance(300);
            EXPECT_EQ(transport(), row.sent);
            EXPECT_EQ(p->lblMarkOut.Caption(), mark_out) << "no mark taken";
            EXPECT_EQ(marks.txtSubID.Text(), "") << "no letter typed";
        }
    }
}

// The operator clicks "ID" and then, within the soft menu's quarter second, "Mark" on the
// panel's menu captions: the panel turns to the Mark page, and nothing of the ID page runs (its
// "Add" sits under "Mark").
TEST(ChannelPanelGui, TwoSoftMenuClicksWithinTheDelayRunOnlyTheLast) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    Settle();
    gui::Renderer& r = session.renderer();
    ChannelMenu& menu = f.panels->menu();
    ASSERT_EQ(p->lblMenu(2).Caption(), "ID");
    ASSERT_EQ(p->lblMenu(3).Caption(), "Mark");
    const auto click = [&](int button) {
        QWidget* w = r.WidgetOf(p->lblMenu(button));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        Settle();
    };
    click(2);
    f.t.Advance(100);
    click(3);
    f.t.Advance(400);
    Settle();
    EXPECT_EQ(menu.ChannelMenuPage[static_cast<size_t>(p->Slot())], kMarkMenuPage);
    EXPECT_EQ(p->lblMenu(0).Caption(), ChannelMenuPageCaptions(kMarkMenuPage).title);
    EXPECT_EQ(menu.HandOver.AddIDChannel, 0) << "the ID page's Add did not run";
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(p->MenuPicture(k), ChannelMenuReleasedPicture(kMarkMenuPage)) << k;
}

// A soft-menu button is the whole coloured key, not only its caption: a click on the key above or
// below the caption, as Qt routes it from the window, presses the button.
TEST(ChannelPanelGui, AClickOnASoftMenuKeyBesideItsCaptionPressesIt) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    Settle();
    gui::Renderer& r = session.renderer();
    ChannelMenu& menu = f.panels->menu();
    ASSERT_EQ(p->lblMenu(3).Caption(), "Mark");
    QWidget* key = r.WidgetOf(p->shMenu(3));
    QWidget* caption = r.WidgetOf(p->lblMenu(3));
    ASSERT_TRUE(key && caption && key->isVisible());
    QWidget* top = key->window();
    for (const int y : {2, key->height() - 3}) {
        SCOPED_TRACE(y);
        const QPoint at = key->mapTo(top, QPoint(key->width() / 2, y));
        ASSERT_FALSE(caption->rect().contains(caption->mapFrom(top, at))) << "the point lies beside the caption";
        menu.ChannelMenuPage[static_cast<size_t>(p->Slot())] = kMainMenuPage;
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        f.t.Advance(400);
        Settle();
        EXPECT_EQ(menu.ChannelMenuPage[static_cast<size_t>(p->Slot())], kMarkMenuPage);
    }
}

// The SHUTTLE, JOG and VAR keys are faces with their captions lying on them: a click on a face
// above or below its caption chooses the knob mode and stills the channel in it.
TEST(ChannelPanelGui, AClickOnAKnobModeKeyBesideItsCaptionPressesIt) {
    qvx_test::UseOffscreenUnlessSet();
    PanelFixture f;
    qvx_test::GuiArgs args("channel_panel_gui_test");
    gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
    frmSRV* p = f.Open();
    ASSERT_NE(p, nullptr);
    f.t.Advance(300);
    Settle();
    gui::Renderer& r = session.renderer();
    struct Row {
        int key;
        int mode;
        std::string still;
    };
    const Row rows[] = {{2, kSearchModeJog, B({0x21, 0x11, 0x00})},
                        {3, kSearchModeVar, B({0x21, 0x12, 0x00})},
                        {1, kSearchModeShuttle, B({0x21, 0x13, 0x00})}};
    for (const Row& row : rows) {
        QWidget* face = r.WidgetOf(p->shMode(row.key));
        QWidget* caption = r.WidgetOf(p->lblMode(row.key));
        ASSERT_TRUE(face && caption && face->isVisible());
        QWidget* top = face->window();
        for (const int y : {0, face->height() - 1}) {
            SCOPED_TRACE(p->lblMode(row.key).Caption() + " at " + std::to_string(y));
            const QPoint at = face->mapTo(top, QPoint(face->width() / 2, y));
            ASSERT_FALSE(caption->rect().contains(caption->mapFrom(top, at))) << "the point lies beside the caption";
            f.link().jog_shuttle().SetSearchMode(p->Slot(), kSearchModeNone);
            f.sim->Channel(1)->ClearReceived();
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            Settle();
            f.t.Advance(200);
            EXPECT_EQ(f.link().jog_shuttle().SearchMode(p->Slot()), row.mode);
            const std::vector<std::string> sent = f.sim->Channel(1)->ReceivedBlocks();
            EXPECT_EQ(std::count(sent.begin(), sent.end(), row.still), 1);
        }
    }
}

// A clip of a long-ID domain shows its whole ID on the panel at the size it opens at: the ID
// label draws all 32 characters an ID of such a domain may have (smaller where they are wide),
// plain and accented; and its tool tip names the whole ID, also one of 32 of the widest letter,
// which no size the panel reads at holds in the label's room.
TEST(ChannelPanelGui, AWholeLongIdIsReadableAtTheOpeningSize) {
    qvx_test::UseOffscreenUnlessSet();
    struct Row {
        std::string id;
        bool whole_in_label;
    };
    for (const Row& row : {Row{"SPRING_PROMO_EVENING_NEWS_2027_A", true}, Row{"MW0123456789MW0123456789MWMWMWMW", true},
                           Row{"\u00C9V\u00C9NEMENT_SP\u00C9CIAL_\u00C9T\u00C9_2027_NUIT1", true},
                           Row{std::string(32, 'W'), false}}) {
        const std::string& id = row.id;
        SCOPED_TRACE(id);
        ASSERT_EQ(CharCount(id), 32u);
        PanelFixture f;
        qvx_test::GuiArgs args("channel_panel_gui_test");
        gui::GuiSession session(args.argc, args.argv, f.t.loop, f.t.desktop);
        // The simulated servers of domain 1 answer in UTF-16 since the station started them in
        // Unicode mode: the domain is a long-ID Unicode domain.
        LinkRecords::Domain(f.link(), 1)->LongIDs = true;
        LinkRecords::Domain(f.link(), 1)->Unicode = true;
        SimClip clip;
        clip.duration_frames = 300;
        clip.long_id = id;
        f.sim->options().AddClip(Id8("LONG0001"), clip);
        frmSRV* p = f.Open();
        ASSERT_NE(p, nullptr);
        f.sim->Channel(1)->LoadId(Id8("LONG0001"));
        for (int i = 0; i < 100 && p->lblID.Caption() != id; ++i) f.t.Advance(100);
        Settle();
        ASSERT_EQ(p->lblID.Caption(), id);
        EXPECT_EQ(p->lblID.ToolTipText(), id);
        gui::Renderer& r = session.renderer();
        QWidget* w = r.WidgetOf(p->lblID);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        const auto overflows = gui::FindTextOverflows(r, *p);
        if (row.whole_in_label) {
            EXPECT_TRUE(overflows.empty()) << gui::Describe(*p, overflows);
        } else {
            // Only the ID label's room is short, and the ID is drawn at the smallest panel text.
            ASSERT_EQ(overflows.size(), 1u) << gui::Describe(*p, overflows);
            EXPECT_EQ(overflows[0].control, p->lblID.FullName());
            EXPECT_DOUBLE_EQ(gui::FittedLabelFont(p->lblID, w->width()).pointSizeF(), kSmallestPanelText);
        }
        SaveScreenshotImage(r.WindowOf(*p), "channel_panel_long_id.png");
    }
}

}  // namespace
}  // namespace qvx
