#include "drill/drill_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "automation/automation.h"
#include "automation/executors.h"
#include "automation/problem_window.h"
#include "automation/server_executor.h"
#include "eventbase/redundancy_link.h"
#include "drill/drill_random.h"
#include "drill/drill_receipts.h"
#include "drill/drill_rig.h"
#include "drill/drill_schedule.h"
#include "drill/drill_devices.h"
#include "drill/drill_faults.h"
#include "drill/drill_files.h"
#include "drill/drill_handover.h"
#include "drill/drill_kill.h"
#include "eventbase/eventbase_file.h"
#include "eventbase/eventbase_store.h"
#include "core/activity_log.h"
#include "core/number_reading.h"
#include "platform/ini_file.h"
#include "station/alarm_window.h"
#include "station/station.h"
#include "tools/video_server_sim.h"

namespace qvx {

namespace {

constexpr int64_t kHourMs = 3600 * 1000;
constexpr int64_t kForgetTrafficMs = 60 * 1000;

DrillWindow WindowOf(const DrillOptions& o, DrillRandom& random) {
    DrillWindow w;
    // A week's any day, so that the days of the week the events keep all come round.
    w.first_date = DateSerial(2026, 3, 1) + DateValue::Days{static_cast<double>(random.Between(0, 6))};
    w.hours = o.hours;
    // Every third seed's stations run NTSC (30 frames a second), the others PAL (25): the
    // standard is the station's, one for all its domains.
    w.fps = o.seed % 3 == 0 ? kDrillNtscFps : kDrillPalFps;
    // Preset_Drop_Frame, the drop-frame flag of a preset time code: on at NTSC (its default), off
    // on every other PAL seed.
    w.preset_drop_frame = w.fps == kDrillNtscFps || o.seed % 2 == 1;
    // The run passes midnight half way (a day from noon to noon).
    w.start_seconds = o.hours <= 48 ? 86400.0 - o.hours * 1800.0 : 43200.0;
    return w;
}

platform::LocalDateTime LocalOf(DateValue date, double seconds) {
    const platform::Date d = DayOf(date);
    platform::LocalDateTime t;
    t.year = d.Year();
    t.month = d.Month();
    t.day = d.Day();
    const long s = static_cast<long>(seconds);
    t.hour = static_cast<int>(s / 3600);
    t.minute = static_cast<int>(s / 60 % 60);
    t.second = static_cast<int>(s % 60);
    t.weekday = WeekdayOf(date);
    return t;
}

// The measured starts, the alarms and the raised problems of a station since the last look; the
// problem and alarm windows are acknowledged as an operator would.
void Harvest(DrillStation& s, StartLedger& ledger, double run_seconds, const std::map<int, double>& due_of_event) {
    if (!s.Running()) return;
    const std::vector<StartLateness>& late = s.automation()->server().Lateness();
    for (; s.taken_starts < late.size(); ++s.taken_starts) {
        const StartLateness& l = late[s.taken_starts];
        ObservedStart o;
        o.station = s.number();
        o.channel = l.channel;
        o.date = DateOf(l.when);
        o.due_seconds = l.due_seconds;
        o.started_seconds = l.started_seconds;
        o.late_ms = l.late_ms;
        o.true_run_seconds = run_seconds;
        ledger.Started(o);
    }
    for (frmPROBLEM* w : s.automation()->ProblemWindows()) {
        ledger.Reported(s.number(), w->ProblemText(), run_seconds);
        w->cmdOK.Click();
    }
    for (frmALARM* w : s.station()->AlarmWindows()) {
        const auto due = due_of_event.find(DrillEventOfText(w->lblMSG.Caption()));
        const platform::LocalDateTime now = s.clock.LocalNow();
        ObservedStart o;
        o.station = s.number();
        o.channel = kDrillAlarmKey;
        o.date = DateOf(now);
        o.started_seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0;
        o.due_seconds = due != due_of_event.end() ? due->second : o.started_seconds;
        o.late_ms = (o.started_seconds - o.due_seconds) * 1000.0;
        o.true_run_seconds = run_seconds;
        ledger.Started(o);
        w->cmdOK.Click();
    }
    // A GPI action sends nothing: its start is the GPI executor taking its element's first tick.
    Executors& x = s.automation()->executors();
    for (int n = 1; const ExecutorSlot* slot = x.Slot(ExecutorKind::Gpi, n); ++n) {
        if (slot->EventIndex <= 0 || slot->Phase != kPhaseStart || slot->Ticks < 1) continue;
        char key[96];
        std::snprintf(key, sizeof key, "%d %llu %.3f %.0f", slot->EventIndex, static_cast<unsigned long long>(slot->EventIdentity),
                      slot->DueSeconds, slot->RunDate.Serial());
        if (!s.gpi_seen.insert(key).second) continue;
        const platform::LocalDateTime now = s.clock.LocalNow();
        ObservedStart o;
        o.station = s.number();
        o.channel = kDrillGpiKey;
        o.date = slot->RunDate;
        o.due_seconds = slot->DueSeconds;
        o.started_seconds = now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0;
        if (DateOf(now) != slot->RunDate) o.started_seconds += (DateOf(now) - slot->RunDate).count() * 86400.0;
        o.late_ms = (o.started_seconds - o.due_seconds) * 1000.0;
        o.true_run_seconds = run_seconds;
        ledger.Started(o);
    }
}

// A quarter of the records find each of their day IDs held on the servers by a protected clip (as a
// clip kept from an earlier day would be): the station must record them under a numbered ID,
// which the ledger then owes, and it owes none where the server held nothing.
void HoldSomeRecordIds(VideoServerSim& servers, const DrillSchedule& schedule) {
    SimCatalogue& long_ids = servers.options().Catalogue(kDrillLongIdDomain);
    int held_long = 0;
    for (const PlannedEvent& p : schedule.events) {
        const ServerPart& s = p.record.server[0];
        if (!DrillRecordIdsHeld(p)) continue;
        for (std::string id : s.DayIDs) {
            SimClip clip;
            clip.protect = true;
            if (DrillLongIdChannel(p.channel)) {
                // The long-ID domain's servers keep it under a ClipID8 of their own, found by the
                // long-ID lookup.
                char id8[16];
                std::snprintf(id8, sizeof id8, "H%07d", ++held_long);
                clip.long_id = id;
                long_ids.AddClip(id8, clip);
                continue;
            }
            id.resize(8, '\0');
            servers.options().AddClip(id, clip);
        }
    }
    servers.options().added.clear();
    long_ids.added.clear();
}

// Tells the ledger of what the simulated servers received since the last look (drill_receipts.h),
// on every channel, the protect partners 89..96 with them; each datagram with the socket it came
// from, so that a resend is told from the same bytes sent by the other station.
void ReadServerStarts(DrillRig& rig, StartLedger& ledger, ServerReceiptReader& reader) {
    const std::string master = rig.addresses().Master(), backup = rig.addresses().Backup();
    for (int ch = 1; ch <= kDrillChannels; ++ch) {
        const SimCodec* c = rig.servers().Channel(ch);
        if (!c) continue;
        for (const SimCodec::Received& r : c->ReceivedDatagrams()) {
            const std::string host = r.host.Text();
            const DrillSender from{host + ":" + std::to_string(r.port), host == master ? 1 : host == backup ? 2 : 0};
            if (const std::optional<ServerReceipt> receipt = reader.Read(ch, r.datagram, r.at_ms, from)) ledger.Received(*receipt);
        }
    }
}

// How far the clock of the station that runs the automation is ahead of run time, in ms.
std::optional<double> AutomationClockAheadMs(DrillRig& rig, const DrillWindow& window) {
    for (DrillStation* s : {&rig.master(), &rig.backup()}) {
        if (!s->Running() || !s->station()->run.MasterActive) continue;
        const platform::LocalDateTime now = s->clock.LocalNow();
        return (RunSecondsOf(window, DateOf(now), now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0) -
                static_cast<double>(s->clock.NowMs()) / 1000.0) *
               1000.0;
    }
    return std::nullopt;
}

// The lines of a station's activity logs the drill has read: bytes by file name.
using LogCursor = std::map<std::string, size_t>;

// Tells the ledger of the deck starts a station's log lines name that the drill has not read yet,
// each at the run time of its line: the line's time less what the station's clock is ahead of run
// time now (clock steps and clock sets move it; a line written before a step read after it is
// misplaced by the step, and its start then goes by time alone).
void TellLoggedDeckStarts(DrillStation& s, const DrillWindow& window, LogCursor& cursor, StartLedger& ledger) {
    const platform::LocalDateTime now = s.clock.LocalNow();
    const double ahead =
        RunSecondsOf(window, DateOf(now), now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0) -
        static_cast<double>(s.clock.NowMs()) / 1000.0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(s.LogFolder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != 12 || name.substr(8) != ".TXT") continue;
        size_t& done = cursor[name];
        std::error_code size_ec;
        const uintmax_t size = std::filesystem::file_size(e.path(), size_ec);
        if (size_ec || size <= done) continue;
        std::ifstream f(e.path(), std::ios::binary);
        f.seekg(static_cast<std::streamoff>(done));
        std::string bytes(static_cast<size_t>(size - done), '\0');
        f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(f.gcount()));
        // Whole lines only: one being written is read with the next look.
        const size_t whole = bytes.rfind('\n');
        if (whole == std::string::npos) continue;
        done += whole + 1;
        const DateValue date = ParseDateYmd(name.substr(0, 8));
        size_t pos = 0;
        while (pos <= whole) {
            const size_t end = bytes.find('\n', pos);
            const std::string_view line(bytes.data() + pos, end - pos);
            pos = end + 1;
            if (const std::optional<LoggedDeckStart> l = ParseLoggedDeckStart(line))
                ledger.StartLogged(l->key, l->event, RunSecondsOf(window, date, l->seconds) - ahead);
        }
    }
}

void HarvestDevices(DrillRig& rig, StartLedger& ledger, bool all, const DrillWindow& window, LogCursor (&cursors)[2]) {
    const std::vector<DeviceSighting> seen = rig.devices().Look(rig.NowMs(), all);
    if (seen.empty()) return;
    // The stations' lines of the starts the devices saw were written as the starts' first blocks
    // went out, before the devices' runs of blocks ended.
    TellLoggedDeckStarts(rig.master(), window, cursors[0], ledger);
    TellLoggedDeckStarts(rig.backup(), window, cursors[1], ledger);
    for (const DeviceSighting& d : seen) ledger.SeenOnDevice(d.key, static_cast<double>(d.at_ms) / 1000.0, d.starts, d.what);
}

// The "EVENT ERROR" lines of a station's activity logs, as reports of the events they name.
void ReportLoggedErrors(DrillStation& s, const DrillWindow& window, StartLedger& ledger, int& files, std::vector<DrillCheck>& checks) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(s.LogFolder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != 12 || name.substr(8) != ".TXT") continue;
        const DateValue date = ParseDateYmd(name.substr(0, 8));
        const std::string all = ReadAll(e.path());
        ++files;
        size_t pos = 0;
        int bad = 0;
        while (pos < all.size()) {
            size_t end = all.find('\n', pos);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(pos, end - pos);
            pos = end + 1;
            // Each line whole: its time first, ending in CR LF.
            if (line.size() < 10 || line[2] != ':' || line[5] != ':' || line[8] != ' ' || line.back() != '\r') {
                ++bad;
                continue;
            }
            if (line.find("EVENT ERROR") == std::string::npos) continue;
            const double t = std::stoi(line.substr(0, 2)) * 3600.0 + std::stoi(line.substr(3, 2)) * 60.0 +
                             std::stoi(line.substr(6, 2));
            ledger.Reported(s.number(), line, RunSecondsOf(window, date, t));
        }
        if (bad > 0)
            checks.push_back({"log " + name + " of the " + (s.number() == 1 ? "master" : "backup"), false,
                              std::to_string(bad) + " lines without their time"});
    }
}

// The master's table as its copy over the redundancy link carries it: the link sends a slot's
// start and end seconds with 15 significant digits, so a time the editor summed from a start
// and a duration with frames (85140.68000000001) arrives as 85140.68.
EventTable AsTheLinkCarriesIt(const EventTable& table) {
    EventTable copy = table;
    for (int i = 1; i <= copy.UBound(); ++i) {
        EventRecord* e = copy.Event(i);
        for (int slot = 1; slot <= kSlotCodeCount; ++slot) {
            if (SubEventHead* h = e->Head(slot)) {
                h->StartSeconds = std::strtod(NumberText(h->StartSeconds).c_str(), nullptr);
                h->EndSeconds = std::strtod(NumberText(h->EndSeconds).c_str(), nullptr);
            }
        }
    }
    return copy;
}

void CheckFiles(DrillRig& rig, DrillResult& r) {
    const DateValue today = DateOf(rig.master().clock.LocalNow());
    std::string backup_bytes;
    for (DrillStation* s : {&rig.master(), &rig.backup()}) {
        const std::string who = s->number() == 1 ? "master" : "backup";
        const std::filesystem::path ebf = s->home() / "drill.ebf";
        EventBaseParse p = LoadEventBase(ebf.string(), LoadMoment{today, 0});
        ++r.files_checked;
        if (!p.table) {
            r.checks.push_back({"EventBase file of the " + who, false, p.error.description});
        } else {
            if (s->number() == 2) backup_bytes = WriteEventBaseBytes(*p.table);
        }
        // The station's settings files, as the station reads them (SCREEN.INI written now, as the
        // station does when the operator logs off or the program ends).
        if (s->Running()) s->station()->SaveScreenLayout();
        for (const char* name : {"QVX.INI", "SCREEN.INI", "USER.INI"}) {
            const std::filesystem::path f = s->home() / name;
            if (!std::filesystem::exists(f)) {
                if (std::string(name) != "USER.INI")
                    r.checks.push_back({std::string(name) + " of the " + who, false, "not there"});
                continue;
            }
            ++r.files_checked;
            platform::IniFile file;
            const platform::IniStatus status = file.Load(f.string());
            const std::string bytes = ReadAll(f);
            if (!status.ok() || bytes.find('[') == std::string::npos) {
                r.checks.push_back({std::string(name) + " of the " + who, false,
                                    status.ok() ? "holds no section" : status.message});
            } else if (std::string(name) == "QVX.INI" &&
                       file.Get("Network_Settings", "Network_Card_1_IP_Address", "") != s->address()) {
                r.checks.push_back({"QVX.INI of the " + who, false, "the card's address does not read back"});
            }
        }
    }
    // The backup holds the master's schedule, in memory and in its file.
    if (rig.master().Running() && rig.backup().Running()) {
        const bool same = WriteEventBaseBytes(AsTheLinkCarriesIt(rig.master().store()->table())) ==
                          WriteEventBaseBytes(rig.backup().store()->table());
        r.checks.push_back({"backup's EventBase equals the master's", same, same ? "" : "the tables differ"});
    }
    // The backup saves every copy it takes into its open file; the master saves only when told.
    // The master's table is compared as a file of it reads back: a reading fills what the file
    // leaves blank (a blank preset time code reads as 00:00:00;00), so that only a lag or a loss
    // of the backup's file shows.
    if (rig.master().Running() && !backup_bytes.empty()) {
        const EventBaseParse master_read =
            ParseEventBaseBytes(WriteEventBaseBytes(AsTheLinkCarriesIt(rig.master().store()->table())), LoadMoment{today, 0});
        const std::string master_bytes = master_read.table ? WriteEventBaseBytes(*master_read.table) : std::string();
        const bool same = master_bytes == backup_bytes;
        std::string detail;
        if (!same) {
            // Where they part: the line of the file's text each holds there.
            size_t at = 0;
            while (at < master_bytes.size() && at < backup_bytes.size() && master_bytes[at] == backup_bytes[at]) ++at;
            const auto line_at = [](const std::string& b, size_t k) {
                const size_t from = b.rfind('\n', k == 0 ? 0 : k - 1);
                const size_t begin = from == std::string::npos ? 0 : from + 1;
                return b.substr(begin, std::min<size_t>(120, b.find('\n', k) - begin));
            };
            detail = "they differ at byte " + std::to_string(at) + " (master: \"" + line_at(master_bytes, at) +
                     "\", the backup's file: \"" + line_at(backup_bytes, at) + "\")";
            // Both sides kept beside the stations' homes, for a diff of the replay.
            std::ofstream(rig.master().home().parent_path() / "master_schedule.ebf", std::ios::binary) << master_bytes;
            std::ofstream(rig.master().home().parent_path() / "backup_file_as_read.ebf", std::ios::binary) << backup_bytes;
        }
        r.checks.push_back({"backup's EventBase file holds the master's schedule", same, detail});
    }
}

// The drill's own journal of the faults: one line each as it begins and ends, with what the
// stations said of it.
class FaultJournal {
public:
    explicit FaultJournal(const std::filesystem::path& path) : f_(path, std::ios::binary | std::ios::trunc) {}
    void Line(int64_t ms, const std::string& text) {
        // The run time right-aligned to three places of hours.
        char t[48];
        std::snprintf(t, sizeof t, "%9s ", RunTimeText(ms).c_str());
        f_ << t << text << "\n" << std::flush;
        ++lines_;
    }
    int lines() const { return lines_; }

private:
    std::ofstream f_;
    int lines_ = 0;
};

// The disk full, as far as this process writes: files grow no further than `bytes` (a write past
// it fails as on a full disk) until the limit is taken away.
void DiskFull(std::optional<uint64_t> bytes) {
    static const rlimit original = [] {
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        return r;
    }();
    rlimit r = original;
    if (bytes) r.rlim_cur = std::min<rlim_t>(*bytes, original.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// An edit as the editor stores it on the master: a Not Active event of its own (no start owed),
// which the backup copies and saves.
bool EditOnMaster(DrillRig& rig, int n) {
    DrillStation& m = rig.master();
    if (!m.Running()) return false;
    EventRecord e;
    OverallPart& o = e.overall;
    // Dated on for a month, so that no load drops it as past its dates.
    o.FromDate = m.store()->Today();
    o.ToDate = o.FromDate + DateValue::Days{30.0};
    o.Days.fill(true);
    o.Active = kActiveNotActive;
    o.StartTime = "00:00:00;00";
    o.EndTime = "00:00:10;00";
    o.Duration = "00:00:10;00";
    o.Description = "Drill edit " + std::to_string(n);
    o.Sort = FormatDateYmd(o.FromDate) + o.StartTime;
    m.store()->table().Store(e);
    m.store()->SetModified(true);
    m.store()->EventBaseChanged = true;
    m.store()->FillEventGrid();
    return true;
}

std::string LastLogLine(DrillStation& s) {
    std::error_code ec;
    std::filesystem::path newest;
    for (const auto& e : std::filesystem::directory_iterator(s.LogFolder(), ec))
        if (e.path().extension() == ".TXT" && e.path() > newest) newest = e.path();
    if (newest.empty()) return "";
    const std::string all = ReadAll(newest);
    size_t end = all.size();
    while (end > 0 && (all[end - 1] == '\n' || all[end - 1] == '\r')) --end;
    const size_t begin = all.rfind('\n', end == 0 ? 0 : end - 1);
    return all.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// The master killed as a process is killed, in the middle of two things: the backup copying an
// edit of the schedule from it (the mirror), and its own save of the EventBase file (an
// operator's Save). The save runs in a copy of the master's process, killed with SIGKILL just
// before one of its file calls (drawn: before the temporary file is opened, between its writes,
// before the fsync, the close or the rename, or after the save); the master here is then taken
// down as the kill took it, nothing more written. Checked at once: the master's file is its old
// or its new content, whole, and loads; the backup's schedule and file are as they were or the
// whole copy, never a part of it, once the backup has given the broken copy up. The ledger is told
// of the kill when it comes, after the backup's copy has run.
void KillMaster(DrillRig& rig, const DrillFault& f, FaultJournal& journal, DrillResult& r, StartLedger& ledger,
                int& edits, const std::function<void()>& step) {
    DrillStation& m = rig.master();
    DrillStation& b = rig.backup();
    const std::string when = RunTimeText(rig.NowMs());
    if (!m.Running()) {
        journal.Line(rig.NowMs(), "  (the master is down already)");
        return;
    }
    const std::filesystem::path master_file = m.home() / "drill.ebf";
    const std::filesystem::path backup_file = b.home() / "drill.ebf";
    const std::string master_file_before = ReadAll(master_file);
    const std::string backup_file_before = ReadAll(backup_file);
    const std::string backup_table_before = WriteEventBaseBytes(b.store()->table());

    // An edit for the backup to copy, and the copy run until it holds a drawn share of the
    // master's events (the edit, stored last, not yet among them).
    EditOnMaster(rig, ++edits);
    const int events = m.store()->table().UBound();
    const int want = 1 + static_cast<int>((f.seed >> 8) % 90) * std::max(1, events - 1) / 100;
    const RedundancyLink& link = b.store()->redundancy();
    for (const int64_t until = rig.NowMs() + 20000; rig.NowMs() < until;) {
        if (link.MirrorStarted() && link.PendingMirror().UBound() >= want) break;
        rig.RunTo(rig.NowMs() + 1, step);
    }
    const int copied = link.MirrorStarted() ? link.PendingMirror().UBound() : 0;

    const EventTable& table = m.store()->table();
    // A save writes the table's bytes, whole.
    const std::string master_table = WriteEventBaseBytes(table);
    const std::string path = master_file.string();
    const std::function<void()> save = [&table, &path] { SaveEventBase(table, path); };
    // The save killed before each of its file calls in turn, the master's file put back between:
    // at every one the file is the old or the new, whole, and loads.
    const std::string temp = path + ".saving";
    const bool had_temp = std::filesystem::exists(temp);
    const std::string temp_before = ReadAll(temp);
    const DateValue today = DateOf(m.clock.LocalNow());
    const KillSweep sweep = KillBeforeEachFileCall(
        save,
        [&] {
            const std::string now = ReadAll(master_file);
            if ((now == master_file_before || now == master_table) && ParseEventBaseBytes(now, LoadMoment{today, 0}).table)
                return std::string();
            return "the file holds " + std::to_string(now.size()) + " bytes, neither the old (" +
                   std::to_string(master_file_before.size()) + ") nor the new (" + std::to_string(master_table.size()) +
                   ") whole";
        },
        [&] {
            WriteAll(master_file, master_file_before);
            std::error_code ec;
            if (had_temp) WriteAll(temp, temp_before);
            else std::filesystem::remove(temp, ec);
        });
    if (sweep.traced)
        r.checks.push_back({"the master killed at " + when + ": a save killed before each of its file calls", sweep.torn.empty(),
                            sweep.torn.empty() ? "the old or the new file whole after each of " + std::to_string(sweep.kills) + " kills"
                                               : sweep.torn});
    const int nth = 1 + static_cast<int>(f.seed % 10);
    const KillOutcome k = RunAndKill(save, nth);
    const std::vector<std::string> touched = m.DestroyAsKilled();
    ledger.Killed(static_cast<double>(rig.NowMs()) / 1000.0);

    std::string how;
    if (!k.error.empty()) how = "not killed (" + k.error + "): destroyed";
    else if (!k.traced) how = "killed before its save (its file calls cannot be followed here)";
    else if (k.killed) how = "killed in its save, before its file call " + std::to_string(nth) + " (" + k.next_call + ")";
    else how = "killed after its save (" + std::to_string(k.calls_done) + " file calls)";
    journal.Line(rig.NowMs(), "  the master " + how + ", the backup's copy at event " + std::to_string(copied) + " of " +
                                  std::to_string(events));
    if (!touched.empty()) {
        std::string names;
        for (const std::string& t : touched) names += (names.empty() ? "" : ", ") + t;
        journal.Line(rig.NowMs(), "  taking the master down wrote " + names + ": put back as the kill left them");
    }

    // The master's file: the old or the new, whole; the temporary file of a save cut short may
    // lie beside it (the next load and save pass it by).
    const std::string master_now = ReadAll(master_file);
    const bool old_file = master_now == master_file_before;
    const bool new_file = master_now == master_table;
    const EventBaseParse loaded = LoadEventBase(master_file.string(), LoadMoment{DateOf(m.clock.LocalNow()), 0});
    std::error_code ec;
    const uintmax_t temp_size = std::filesystem::file_size(master_file.string() + ".saving", ec);
    const std::string master_says = std::string(old_file ? "the old file" : new_file ? "the new file" : "neither the old nor the new file") +
                                    (loaded.table ? ", loads" : ", does not load") +
                                    (ec ? "" : "; the save's temporary file beside it, " + std::to_string(temp_size) + " bytes");
    journal.Line(rig.NowMs(), "  the master's EventBase file: " + master_says);
    r.checks.push_back({"the master killed at " + when + ": its EventBase file whole", (old_file || new_file) && loaded.table,
                        how + "; " + master_says});

    // The backup gives the broken copy up (its resends run out) and keeps its schedule.
    for (const int64_t until = rig.NowMs() + 5000; rig.NowMs() < until && link.MirrorStarted();)
        rig.RunTo(rig.NowMs() + 1, step);
    const std::string backup_table = WriteEventBaseBytes(b.store()->table());
    const bool table_kept = backup_table == backup_table_before;
    const bool table_whole_copy = backup_table == master_table;
    const std::string backup_now = ReadAll(backup_file);
    const bool file_kept = backup_now == backup_file_before;
    const bool file_whole_copy = backup_now == backup_table;
    const std::string backup_says =
        std::string(table_kept ? "schedule as it was" : table_whole_copy ? "schedule the whole copy" : "schedule a part of the copy") +
        (file_kept ? ", file as it was" : file_whole_copy ? ", file the whole copy" : ", file neither as it was nor the copy");
    journal.Line(rig.NowMs(), "  the backup's " + backup_says);
    r.checks.push_back({"the master killed at " + when + ": the backup's schedule and file whole",
                        (table_kept || table_whole_copy) && (file_kept || file_whole_copy), backup_says});
}

// What the faults carry from their beginning to their end.
struct StrikeState {
    int edits = 0;
    std::string backup_file_before_full;   // the backup's EventBase file as the disk filled
};

// A fault begins (on) or ends.
void Strike(DrillRig& rig, const DrillFault& f, bool on, FaultJournal& journal, DrillResult& r, StartLedger& ledger,
            StrikeState& state, const std::function<void()>& step) {
    int& edits = state.edits;
    // A fault of a moment (a clock step, a log line, a broken-off save) has no end.
    if (!on && f.length_ms == 0) return;
    DrillStation& station = f.station == 1 ? rig.master() : rig.backup();
    const int64_t now = rig.NowMs();
    const std::string name = DrillFaultName(f.kind);
    const std::string where = f.kind == DrillFaultKind::LossBurst || f.kind == DrillFaultKind::SilentServer ||
                                      f.kind == DrillFaultKind::SpoiledReplies
                                  ? " (server " + std::to_string(f.server) + ")"
                              : f.kind == DrillFaultKind::DeckLineClosed ? " (deck " + std::to_string(f.deck) + ")"
                                                                         : "";
    journal.Line(now, name + where + (on ? (f.length_ms > 0 ? " begins" : "") : " ends"));
    switch (f.kind) {
        case DrillFaultKind::MasterRestart:
            if (on) KillMaster(rig, f, journal, r, ledger, edits, step);
            else rig.StartAgain(rig.master());
            if (!on) journal.Line(now, "  the master says: " + LastLogLine(rig.master()));
            return;
        case DrillFaultKind::ClockBack:
        case DrillFaultKind::ClockForward:
        case DrillFaultKind::ClockJitter:
            if (on) rig.StepClock(station, f.step_ms);
            return;
        case DrillFaultKind::DeviceServerRestart:
            if (on) rig.devices().StopDeviceServer();
            else rig.devices().StartDeviceServer();
            for (const std::string& m : rig.devices().TakeWhatWasSaid()) journal.Line(now, "  " + m);
            return;
        case DrillFaultKind::DeckLineClosed:
            if (on) rig.devices().CloseDeckLine(f.deck);
            else rig.devices().OpenDeckLine(f.deck);
            return;
        case DrillFaultKind::RouterSilent:
            rig.devices().SilenceRouter(on);
            return;
        case DrillFaultKind::DiskFullSave: {
            // Full at half the copy's size while the backup saves the copy of an edit; an edit
            // once there is room again must be saved whole.
            const std::filesystem::path file = rig.backup().home() / "drill.ebf";
            std::error_code ec;
            if (on) {
                state.backup_file_before_full = ReadAll(file);
                const uint64_t size = std::filesystem::file_size(file, ec);
                DiskFull(ec ? 4096 : size / 2);
                if (!EditOnMaster(rig, ++edits)) journal.Line(now, "  (the master is down: no edit to copy)");
            } else {
                // A save with no room to finish leaves the file it would have replaced as it was.
                const std::string during = ReadAll(file);
                DiskFull(std::nullopt);
                const bool kept = during == state.backup_file_before_full;
                journal.Line(now, std::string("  the backup's EventBase file ") + (kept ? "kept whole" : "not as it was") +
                                      "; the backup says: " + LastLogLine(rig.backup()));
                r.checks.push_back({"the disk full at " + RunTimeText(f.at_ms) + ": the backup's EventBase file as it was", kept,
                                    kept ? "" : std::to_string(during.size()) + " bytes where " +
                                                    std::to_string(state.backup_file_before_full.size()) + " were"});
                EditOnMaster(rig, ++edits);
            }
            return;
        }
        case DrillFaultKind::DiskFullLog: {
            DrillStation& m = rig.master();
            if (!m.Running()) {
                journal.Line(now, "  (the master is down: no log line)");
                return;
            }
            const std::string today = m.LogFolder() + "/" + DateText(m.clock.LocalNow()) + ".TXT";
            std::error_code ec;
            const uint64_t size = std::filesystem::exists(today, ec) ? std::filesystem::file_size(today, ec) : 0;
            DiskFull(size + 7);
            m.station()->WriteLog("Drill: the disk is full");
            DiskFull(std::nullopt);
            const std::string all = ReadAll(today);
            const bool whole = all.size() == size && (all.empty() || all.back() == '\n');
            journal.Line(now, std::string("  the master's log ") + (whole ? "kept its lines whole" : "holds a cut line"));
            if (!whole) r.checks.push_back({"a log line the disk had no room for", false, "a cut line was left in " + today});
            return;
        }
        case DrillFaultKind::SaveBrokenOff: {
            // What a save killed part-way leaves beside each station's file: the temporary file,
            // half written. The next load and save must not be misled by it.
            for (DrillStation* s : {&rig.master(), &rig.backup()}) {
                const std::string bytes = ReadAll(s->home() / "drill.ebf");
                std::ofstream(s->home() / "drill.ebf.saving", std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
            }
            EditOnMaster(rig, ++edits);
            return;
        }
        default: break;
    }
    for (int codec = 1; codec <= kDrillCodecsPerServer; ++codec) {
        SimCodec* c = rig.servers().Channel((f.server - 1) * kDrillCodecsPerServer + codec);
        if (!c) continue;
        switch (f.kind) {
            case DrillFaultKind::LossBurst: c->SetDropShare(on ? f.share : 0.0, f.seed + static_cast<uint32_t>(codec)); break;
            case DrillFaultKind::SilentServer: c->GoSilent(on); break;
            case DrillFaultKind::SpoiledReplies: c->SetSpoilShare(on ? f.share : 0.0, f.seed + static_cast<uint32_t>(codec)); break;
            default: break;
        }
    }
}

// The checked dues of each kind of event.
std::vector<std::pair<std::string, int>> KindDues(const DrillSchedule& schedule, const DrillWindow& window) {
    // Each kind, then what more the records meet (a preset time code, a mode block, a held ID).
    std::map<int, std::vector<std::string>> kinds_of;
    for (const PlannedEvent& p : schedule.events) {
        kinds_of[p.number] = DrillRecordFacets(p);
        kinds_of[p.number].push_back(DrillKindName(p));
    }
    std::map<std::string, int> count;
    for (const DueStart& d : DueStarts(schedule, window))
        if (d.checked)
            for (const std::string& k : kinds_of[d.event]) ++count[k];
    std::vector<std::pair<std::string, int>> dues;
    for (const std::string& k : DrillKindNames()) dues.emplace_back(k, count[k]);
    for (const std::string& k : DrillRecordFacetNames()) dues.emplace_back(k, count[k]);
    return dues;
}

}  // namespace

bool DrillResult::Held() const {
    if (!findings.empty()) return false;
    for (const DrillCheck& c : checks)
        if (!c.held) return false;
    return true;
}

DrillResult RunDrill(const DrillOptions& options) {
    DrillResult r;
    r.options = options;
    // A write past the disk-full fault's limit fails as on a full disk, not with the signal.
    ::signal(SIGXFSZ, SIG_IGN);
    DrillRandom random(options.seed);
    DrillRandom schedule_random = random.Fork(1);
    const DrillWindow window = WindowOf(options, random);
    const DrillSchedule schedule = GenerateSchedule(schedule_random, window, options.events);
    DrillRandom fault_random = random.Fork(2);
    r.faults = GenerateFaults(fault_random, options.hours);
    {
        // Every kind of event the scheduler runs is owed in the checked part of the run.
        std::string missing;
        for (const auto& [kind, n] : KindDues(schedule, window))
            if (n == 0) missing += (missing.empty() ? "" : ", ") + kind;
        r.checks.push_back({"every kind of event owed in the checked part (" + std::to_string(DrillKindNames().size()) + " kinds, " +
                                std::to_string(DrillRecordFacetNames().size()) + " kinds of record)",
                            missing.empty(), missing.empty() ? "" : "none of: " + missing});
    }
    if (options.no_forward_step)
        std::erase_if(r.faults, [](const DrillFault& f) { return f.kind == DrillFaultKind::ClockForward; });
    {
        // Small steps of the master's clock around server starts, from a draw of their own (the
        // other faults stay as the seed has them).
        std::vector<int64_t> due_ms;
        for (const DueStart& d : DueStarts(schedule, window))
            if (d.checked && d.channel >= 1 && d.channel <= kDrillChannels)
                due_ms.push_back(static_cast<int64_t>(std::llround(d.RunSeconds(window) * 1000.0)));
        DrillRandom jitter_random = random.Fork(3);
        for (const DrillFault& f : GenerateClockJitters(jitter_random, options.hours, due_ms)) r.faults.push_back(f);
        std::stable_sort(r.faults.begin(), r.faults.end(), [](const DrillFault& a, const DrillFault& b) { return a.at_ms < b.at_ms; });
    }

    r.folder = options.folder;
    if (r.folder.empty()) {
        r.folder = std::filesystem::temp_directory_path() /
                   ("qvx-drill-" + std::to_string(options.seed) + "-" + std::to_string(::getpid()));
    }
    std::filesystem::remove_all(r.folder);
    std::filesystem::create_directories(r.folder);

    StartLedger ledger(schedule, window);
    ledger.SetFaults(r.faults);
    // Every channel's domain: the run's rate (no domain counts drop-frame: the station's time
    // codes never do; the only drop-frame mark it sends is the flag of a preset time code, which
    // the ledger reads against the run's Preset_Drop_Frame), the long-ID domain's IDs of up to 32 characters with the timed start.
    for (int ch = 1; ch <= kDrillChannels; ++ch) {
        DrillDomainForm form;
        form.fps = window.fps;
        if (DrillLongIdChannel(ch)) form.id_length = 32, form.extended_ids = true;
        ledger.SetDomain(ch, form);
    }
    ServerReceiptReader receipts(window.fps);
    LogCursor log_cursors[2];
    std::map<int, double> due_of_event;
    for (const PlannedEvent& p : schedule.events) due_of_event[p.number] = p.due_seconds;
    {
        DrillRig rig(r.folder, LocalOf(window.first_date, window.start_seconds), window.fps, window.preset_drop_frame);
        bool served = false;
        for (int attempt = 0; attempt < 32 && !served; ++attempt)
            served = rig.ServeChannels(DrillAddressesOfProcess(attempt), schedule) && rig.ServeDevices();
        if (!served) {
            r.checks.push_back({"servers bound", false, "no loopback addresses of this process were free"});
            return r;
        }
        rig.StartStations(schedule);
        // A numbered ID is owed only where the server held the ID asked before it.
        HoldSomeRecordIds(rig.servers(), schedule);
        receipts.SetCatalogue([&rig](int channel, std::string_view id) {
            const SimCodec* c = rig.servers().Channel(channel);
            if (!c) return false;
            // A long-ID domain's server holds a long ID under a ClipID8 of its own.
            const SimCatalogue& cat = rig.servers().options().Catalogue(c->Domain());
            return c->Domain() == kDrillLongIdDomain ? !cat.FindLongId(std::string(id)).empty() : cat.clips.contains(std::string(id));
        });
        receipts.SetLongIds([&rig](int channel, std::string_view id8) {
            const SimCodec* c = rig.servers().Channel(channel);
            if (!c || c->Domain() != kDrillLongIdDomain) return std::string();
            const SimCatalogue& cat = rig.servers().options().Catalogue(c->Domain());
            const auto it = cat.clips.find(std::string(id8));
            return it == cat.clips.end() ? std::string() : it->second.long_id;
        });
        FaultJournal journal(r.folder / "faults.log");
        for (const std::string& m : rig.devices().TakeWhatWasSaid()) {
            journal.Line(0, m);
            r.checks.push_back({"the device server's start", false, m});
        }
        StrikeState strike_state;

        const int64_t end_ms = static_cast<int64_t>(options.hours) * kHourMs;
        int64_t next_forget = kForgetTrafficMs;
        int64_t next_hour = kHourMs;
        r.heap_by_hour.push_back(DrillHeapBytes());
        BackupWatch backup_watch;
        const auto step = [&] {
            const int64_t now = rig.NowMs();
            const double run_seconds = static_cast<double>(now) / 1000.0;
            backup_watch.Look(rig.backup(), ledger, run_seconds);
            Harvest(rig.master(), ledger, run_seconds, due_of_event);
            Harvest(rig.backup(), ledger, run_seconds, due_of_event);
            HarvestDevices(rig, ledger, false, window, log_cursors);
            if (const std::optional<double> ahead = AutomationClockAheadMs(rig, window)) ledger.ClockOffset(run_seconds, *ahead);
            if (now >= next_forget) {
                // What the servers received is read before it is dropped.
                ReadServerStarts(rig, ledger, receipts);
                rig.ForgetServerTraffic();
                next_forget += kForgetTrafficMs;
            }
            if (now >= next_hour) {
                r.heap_by_hour.push_back(DrillHeapBytes());
                next_hour += kHourMs;
            }
        };
        // The faults' beginnings and ends are moments the rig runs to, so each comes on time.
        std::vector<std::pair<int64_t, std::pair<size_t, bool>>> moments;
        for (size_t k = 0; k < r.faults.size(); ++k) {
            moments.push_back({r.faults[k].at_ms, {k, true}});
            moments.push_back({r.faults[k].at_ms + r.faults[k].length_ms, {k, false}});
        }
        std::stable_sort(moments.begin(), moments.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [at, what] : moments) {
            rig.RunTo(std::min(at, end_ms), step);
            if (at <= end_ms) {
                const DrillFault& f = r.faults[what.first];
                if (f.kind == DrillFaultKind::MasterRestart && !what.second)
                    ledger.Restarted(1, static_cast<double>(rig.NowMs()) / 1000.0);
                Strike(rig, f, what.second, journal, r, ledger, strike_state, step);
                // A step of a clock moves the automation's in this millisecond: what it runs at
                // once is judged by the clock as it read after the step.
                if (const std::optional<double> ahead = AutomationClockAheadMs(rig, window))
                    ledger.ClockOffset(static_cast<double>(rig.NowMs()) / 1000.0, *ahead);
            }
        }
        rig.RunTo(end_ms, step);
        ReadServerStarts(rig, ledger, receipts);
        HarvestDevices(rig, ledger, true, window, log_cursors);
        r.steps = rig.Steps();
        r.fault_lines = journal.lines();
        r.server_datagrams = rig.servers().DatagramsAnswered();
        CheckFiles(rig, r);
        for (DrillStation* s : {&rig.master(), &rig.backup()})
            ReportLoggedErrors(*s, window, ledger, r.files_checked, r.checks);
    }
    // Memory stays flat once the first hour has filled the tables and caches.
    if (r.heap_by_hour.size() >= 3) {
        const uint64_t first = r.heap_by_hour[1];
        const uint64_t last = r.heap_by_hour.back();
        const uint64_t allowed = first + std::max<uint64_t>(16u << 20, first / 10);
        r.checks.push_back({"memory flat after the first hour", last <= allowed,
                            DrillMegabytes(first) + " MB after the first hour, " + DrillMegabytes(last) + " MB at the end"});
    }
    r.tally = ledger.Tally();
    r.findings = ledger.Findings();
    r.notes = ledger.Notes();
    r.peak_bytes = DrillPeakResidentBytes();
    if (r.Held() && !options.keep && options.folder.empty()) std::filesystem::remove_all(r.folder);
    return r;
}

DrillKinds KindsOfRun(const DrillOptions& options) {
    // Drawn as RunDrill draws them.
    DrillRandom random(options.seed);
    DrillRandom schedule_random = random.Fork(1);
    const DrillWindow window = WindowOf(options, random);
    const DrillSchedule schedule = GenerateSchedule(schedule_random, window, options.events);
    return DrillKinds{window.fps, window.preset_drop_frame, KindDues(schedule, window)};
}

}  // namespace qvx
