// The "Port #" boxes of the device settings dialogs (processing amplifiers, converters, tape
// decks, routers) hold a whole network port: a stored five-digit port shows as it is, the
// operator can type one, no sixth digit goes in, and Apply And Save stores what the box shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "devices/converter/converter_settings_dialog.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/deck/vtr_settings_dialog.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_settings_dialog.h"
#include "devices/procamp/procamp_subsystem.h"
#include "devices/router/router_settings_dialog.h"
#include "station/dialog_windows.h"
#include "tests/station/test_station.h"

using namespace station_test;
using qvx::DialogId;

namespace {

// Runs one port test over four settings dialogs, each described by a row of accessors. The fixture
// starts a station whose unit 1 has a five-digit port in each device section. For each row the
// test then opens the dialog, reads and retypes the port through the accessors, presses OK and
// compares the stored setting. All rows share one station, so each dialog has to be closed before
// the next row.
struct PortBox {
    const char* dialog;
    DialogId id;
    std::function<platform::TextBox&(platform::Form&)> box;        // unit 1's port box
    std::function<platform::CommandButton&(platform::Form&)> ok;
    std::function<std::string(const qvx::Settings&)> stored;       // unit 1's stored port
};

// The casts are to references, so a dialog of another type throws std::bad_cast instead of
// yielding a null box.
const PortBox kBoxes[] = {
    {"processing amplifiers", DialogId::SetProc,
     [](platform::Form& f) -> platform::TextBox& { return dynamic_cast<qvx::frmSetProc&>(f).txtPT(1); },
     [](platform::Form& f) -> platform::CommandButton& { return dynamic_cast<qvx::frmSetProc&>(f).cmdOK; },
     [](const qvx::Settings& s) { return s.procs.ProcPort[1]; }},
    {"converters", DialogId::SetKV2,
     [](platform::Form& f) -> platform::TextBox& { return dynamic_cast<qvx::frmSetKV2&>(f).txtPT(1); },
     [](platform::Form& f) -> platform::CommandButton& { return dynamic_cast<qvx::frmSetKV2&>(f).cmdOK; },
     [](const qvx::Settings& s) { return s.kv2s.KV2Port[1]; }},
    {"tape decks", DialogId::SetVTR,
     [](platform::Form& f) -> platform::TextBox& { return dynamic_cast<qvx::frmSetVTR&>(f).txtPT(1); },
     [](platform::Form& f) -> platform::CommandButton& { return dynamic_cast<qvx::frmSetVTR&>(f).cmdOK; },
     [](const qvx::Settings& s) { return s.vtrs.VTRPort[1]; }},
    {"routers", DialogId::SetRTR,
     [](platform::Form& f) -> platform::TextBox& { return dynamic_cast<qvx::frmSetRTR&>(f).txtPT(1); },
     [](platform::Form& f) -> platform::CommandButton& { return dynamic_cast<qvx::frmSetRTR&>(f).cmdOK; },
     [](const qvx::Settings& s) { return s.routers.RTRPort[1]; }},
};

class PortBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // 40341 has five digits and is above 32767, so neither a four-digit box nor a signed
        // 16-bit number could hold it.
        t.extra_ini = "[PROC 1]\r\nPROC_Port=40341\r\n[KV2 1]\r\nKV2_Port=40341\r\n[VTR 1]\r\nVTR_Port=40341\r\n"
                      "[RTR 1]\r\nRTR_Port=40341\r\n";
        t.Create();
        t.st->AddSubsystem(std::make_unique<qvx::ProcAmps>());
        t.st->AddSubsystem(std::make_unique<qvx::Converters>());
        t.st->AddSubsystem(std::make_unique<qvx::DeviceLinkSubsystem>());
        t.Start();
        t.LoginAsAdmin();
        t.Advance(100);
    }
    TestStation t;
};

TEST_F(PortBoxes, AFiveDigitPortIsShownTypedAndStoredWhole) {
    for (const PortBox& p : kBoxes) {
        SCOPED_TRACE(p.dialog);
        platform::Form* f = t.st->dialogs().Open(p.id);
        ASSERT_NE(f, nullptr);
        platform::TextBox& box = p.box(*f);
        EXPECT_EQ(box.Text(), "40341");
        // A lower bound, since the exact limit is tested by typing.
        EXPECT_GE(box.MaxLength(), 5);

        box.SetSelStart(0);
        // With the whole text selected, the first typed digit replaces 40341; otherwise the digits
        // would meet a box that already holds five.
        box.SetSelLength(static_cast<int>(box.Text().size()));
        // The first five digits make 65535, the highest port number, and the final 9 is the one to
        // be turned away.
        for (char c : std::string("655359")) box.UserKeyPress(c);
        EXPECT_EQ(box.Text(), "65535");   // the sixth digit does not go in

        // Queued before the click, because the notice may come up while the click is being
        // handled.
        t.services.QueueAnswer(platform::MsgAnswer::OK);   // the device server's restart notice, where shown
        p.ok(*f).Click();
        t.Advance(10);
        EXPECT_EQ(p.stored(t.st->settings()), "65535");
        // OK may leave the dialog open or close it, so it is unloaded only if it is still there.
        if (t.st->dialogs().IsOpen(p.id)) t.st->dialogs().Window(p.id)->Unload();
        t.Advance(10);
    }
}

}  // namespace
