/*
 * Walks the table in event order, skips free records and gathers the rest as UTF-8 text in one
 * string, which is converted to Windows-1252 only when it is written to a file. Each line is a
 * short-lived Line object that places the TABs as items are streamed in and ends the line when its
 * scope closes. The settings serve to turn device numbers into labels.
 */
#include "eventbase/text_export.h"

#include <cerrno>

#include "eventbase/device_labels.h"
#include "platform/file_replace.h"
#include "text/code_page.h"

namespace qvx {

namespace {

constexpr char kTab = '\t';
constexpr std::string_view kExportLineEnd = "\r\n";

std::string Flag(bool b) { return b ? "True" : "False"; }

// A value outside the four cases gives an empty item; its TAB is still written, so the items after
// it keep their position.
std::string ActiveText(int active) {
    switch (active) {
        case kActiveActive: return "Active";
        case kActiveNotActive: return "Not Active";
        case kActiveSkipOnce: return "Skip Once";
        case kActiveOneTime: return "One Time";
        default: return "";
    }
}

std::string VtrCommandText(int command, const std::string& cue) {
    // Command 7 alone carries its time code, as in "Cue To TC=" followed by the cue; the others
    // export the plain name.
    if (command == 7) return "Cue To TC=" + cue;
    return VtrCommandName(command);
}

class Line {
public:
    // A device line's first item is empty: the line starts with the TAB after it.
    explicit Line(std::string& out, bool device) : out_(out), first_(!device) {}
    Line& operator<<(const std::string& item) {
        if (!first_) out_ += kTab;
        first_ = false;
        out_ += item;
        return *this;
    }
    // The line end is written on destruction, so a Line must go out of scope before the next one
    // on the same string begins.
    ~Line() { out_ += kExportLineEnd; }

private:
    std::string& out_;
    bool first_;
};

// A device without a label exports as the bare key, such as "Server=", rather than dropping the
// item.
std::string Label(const std::optional<std::string>& label) { return label.value_or(""); }

void ExportEvent(std::string& out, const EventRecord& e, const Settings& s) {
    const OverallPart& o = e.overall;
    {
        // The inner braces end the overall line before the first device line starts.
        Line l(out, false);
        l << "Overall Details: " << "StartDate=" + ShortDateText(o.FromDate) << "EndDate=" + ShortDateText(o.ToDate)
          << "StartTime=" + o.StartTime << "EndTime=" + o.EndTime << "Duration=" + o.Duration
          << "Days=" + DayMarks(o.Days) << ActiveText(o.Active) << "Description=" + o.Description;
    }
    auto head = [](Line& l, const char* kind, const SubEventHead& h) -> Line& {
        return l << kind << "StartTime=" + h.StartTime << "Duration=" + h.Duration;
    };
    static const char* kDayKeys[] = {"SunID=", "MonID=", "TueID=", "WedID=", "ThuID=", "FriID=", "SatID="};
    for (const ServerPart& p : e.server) {
        if (!p.head.Enabled) continue;
        Line l(out, true);
        head(l, "Server Details: ", p.head);
        // DayIDs runs from Sunday at 0 to Saturday at 6, in step with kDayKeys.
        for (size_t d = 0; d < 7; ++d) l << kDayKeys[d] + p.DayIDs[d];
        l << "Server=" + Label(ChannelLabelOf(s, p.Server)) << "Command=" + ServerCommandName(p.Command)
          << "Description=" + p.Description << "Agency=" + p.Agency << "Type=" + p.Type
          << "ExpireDays=" + std::to_string(p.ExpireDays) << "Increment=" + Flag(p.Increment);
    }
    for (const VtrPart& p : e.vtr) {
        if (!p.head.Enabled) continue;
        Line l(out, true);
        head(l, "VTR Details: ", p.head);
        l << "VTR=" + Label(VtrLabelOf(s, p.VTR)) << "StartCommand=" + VtrCommandText(p.StartCommand, p.StartCueTC)
          << "EndCommand=" + VtrCommandText(p.EndCommand, p.EndCueTC);
    }
    for (const RouterPart& p : e.router) {
        if (!p.head.Enabled) continue;
        Line l(out, true);
        head(l, "Router Details: ", p.head);
        l << "Router=" + Label(RouterLabelOf(s, p.Router)) << "Source=" + p.SourceName
          << "Destination=" + p.DestinationName;
        // Levels counts from 0 but is shown from 1: Levels[0] prints as "Level1=".
        for (size_t k = 0; k < 8; ++k) l << "Level" + std::to_string(k + 1) + "=" + Flag(p.Levels[k]);
    }
    if (e.alarm.head.Enabled) {
        Line l(out, true);
        head(l, "Alarm Details: ", e.alarm.head);
        l << "StartAlarmType=" + AlarmTypeName(e.alarm.StartAlarmType) << "StartMsg=" + e.alarm.StartMsg
          << "EndAlarmType=" + AlarmTypeName(e.alarm.EndAlarmType) << "EndMsg=" + e.alarm.EndMsg;
    }
    for (const ProcPart& p : e.proc) {
        if (!p.head.Enabled) continue;
        Line l(out, true);
        head(l, "Proc Details: ", p.head);
        l << "Proc=" + Label(ProcLabelOf(s, p.Proc)) << "Default=" + Flag(p.Default) << "EndUnity=" + Flag(p.EndUnity)
          << "LockKeys=" + Flag(p.LockKeys) << "GimmeBars=" + Flag(p.GimmeBars);
    }
    // Closes the event's block with an empty line, even when no device slot is enabled.
    out += kExportLineEnd;
}

}  // namespace

std::string ServerCommandName(int command) {
    static const char* kNames[] = {"None", "Record", "Loop Record", "Exact Record", "Play",
                                   "Exact Play", "Stop", "Pause", "Rewind", "Fast Forward"};
    // Commands count from 1 and the names from 0: 5 reads kNames[4], "Play", while 0 and 11 give
    // the empty text.
    return command >= 1 && command <= 10 ? kNames[command - 1] : "";
}

std::string VtrCommandName(int command) {
    static const char* kNames[] = {"Record", "Play", "Stop", "Pause", "Rewind", "Fast Forward",
                                   "Cue To TC", "Standby On", "Standby Off", "Eject", "None"};
    // Numbered apart from the server commands: "None" is 11 here but 1 there, so the two name
    // tables can't be exchanged.
    return command >= 1 && command <= 11 ? kNames[command - 1] : "";
}

std::string AlarmTypeName(int type) {
    static const char* kNames[] = {"Audio/Visual", "Visual Only", "None"};
    return type >= 1 && type <= 3 ? kNames[type - 1] : "";
}

std::string BuildEventBaseExport(const EventTable& table, const Settings& settings) {
    std::string out;
    // Starts at 1 because element 0 is the editor's working copy, not a stored event.
    for (int i = 1; i <= table.UBound(); ++i) {
        const EventRecord& e = *table.Event(i);
        if (e.IsFree()) continue;
        ExportEvent(out, e, settings);
    }
    return out;
}

std::optional<EventBaseFileError> ExportEventBase(const EventTable& table, const Settings& settings,
                                                  const std::string& path) {
    const int err = platform::ReplaceFileContent(path, qvx::Utf8ToWindows1252(BuildEventBaseExport(table, settings)));
    // ENOENT is passed on as ENOTDIR: the target file need not exist before a write, so a missing
    // name points at the folder in its path.
    if (err != 0) return FileErrorOf(err == ENOENT ? ENOTDIR : err);
    return std::nullopt;
}

}  // namespace qvx
