// The commit's station: the editor at 09:00 on Wednesday 7 January 2026 (NTSC) with router 2's
// label lists, and the operator's ways to fill and commit it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eventbase/eventbase_store.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "tests/editor/editor_fixture.h"

namespace editor_test {

using qvx::EventBaseStore;

// The duration presets at 30 frames a second, by their place in the lists.
enum Preset { k15s = 1, k20s = 2, k25s = 3, k30s = 4, k1m = 6, k5m = 8, k10m = 9, k20m = 11, k30m = 12, k1h = 13 };

// A station at 09:00 on Wednesday 7 January 2026, NTSC, with router 2's label lists: sources 3
// (CAM1, input 12, levels 1 and 3) and 7 (VTR2, input 40, every level), destinations 1 (TX,
// output 5) and 2 (MON, output 6).
struct CommitFixture : EditorFixture {
    CommitFixture() : EditorFixture("Video_Standard=NTSC\r\n", "SV_Domain=1\r\n", "SV_Domain=1\r\n", "", false) {
        t.clock.SetLocal({2026, 1, 7, 9, 0, 0, 0, 3});
        StartAndLogIn();
        qvx::RouterLabelTables& lists = t.st->router_lists().tables();
        auto in = [&](int record, const char* label, int16_t number, std::array<bool, 8> levels) {
            qvx::RouterInputRecord* r = lists.Input(2, record);
            r->Show = true;
            r->Label = label;
            r->Description = "source";
            r->Number = number;
            r->Level = levels;
        };
        auto out = [&](int record, const char* label, int16_t number) {
            qvx::RouterOutputRecord* r = lists.Output(2, record);
            r->Show = true;
            r->Label = label;
            r->Description = "destination";
            r->Number = number;
        };
        in(3, "CAM1", 12, {true, false, true, false, false, false, false, false});
        in(7, "VTR2", 40, {true, true, true, true, true, true, true, true});
        out(1, "TX", 5);
        out(2, "MON", 6);
        store = t.st->FindSubsystem<EventBaseStore>();
    }
    qvx::EventTable& table() { return store->table(); }

    template <class Box>
    void Type(Box& box, const std::string& digits) {
        On(box).SetFocus();
        box.SetSelStart(0);
        box.UserTyped(digits);
    }
    // EventBase > Add a moment after the last store, once the editor has put its defaults back.
    frmAddEvent& Open() {
        t.Advance(200);
        return Add();
    }
    // The operator is to see one warning: it is answered OK.
    void ExpectBox() { t.services.QueueAnswer(platform::MsgAnswer::OK); }
    // An alarm from `start` (hh, mm) for a minute: the smallest event the checks let through.
    frmAddEvent& AlarmEvent(const std::string& hhmm, const std::string& description = "Alarm") {
        frmAddEvent& w = Open();
        On(w.cmdALARMENABLE).Click();
        Type(w.txtALARMSTTIME, hhmm);
        On(w.cmbALARMDUR).UserSelect(k1m);
        w.txtDESC.SetText(description);
        return w;
    }
    // A tape-deck slot on deck 1 from `start` for ten minutes.
    frmAddEvent& DeckEvent(const std::string& hhmm, const std::string& description = "Deck") {
        frmAddEvent& w = Open();
        On(w.cmdVTRENABLE(1)).Click();
        Type(w.txtVTRSTTIME(1), hhmm);
        On(w.cmbVTRDUR(1)).UserSelect(k10m);
        w.txtDESC.SetText(description);
        return w;
    }
    void Commit(frmAddEvent& w, int button) { On(w.cmdOK(button)).Click(); }
    std::string LastBoxText() const { return t.services.LastBox() ? t.services.LastBox()->text : ""; }
    std::string LastBoxTitle() const { return t.services.LastBox() ? t.services.LastBox()->title : ""; }
    std::vector<std::string> Descriptions() {
        std::vector<std::string> v;
        for (int i = 1; i <= table().UBound(); ++i) v.push_back(table().Event(i)->overall.Description);
        return v;
    }

    qvx::EventBaseStore* store = nullptr;
};

}  // namespace editor_test
