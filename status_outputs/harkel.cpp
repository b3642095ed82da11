#include "status_outputs/harkel.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/file_replace.h"
#include "server_link/id_utilities.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// Writes a field into its columns (1-based), cut at the field's width.
void Put(std::string& line, size_t column, size_t width, const std::string& bytes) {
    line.replace(column - 1, std::min(width, bytes.size()), bytes.substr(0, width));
}

std::string Ansi(std::string_view utf8) { return Utf8ToWindows1252(utf8); }

}  // namespace

int HarkelChannelCount(uint8_t code) { return code <= 4 ? 16 * (code + 1) : 96; }

std::string BuildHarkelStatusLine(const ChannelView& c) {
    std::string line(kHarkelStatusWidth, ' ');
    Put(line, 1, 10, Ansi(StatusLabel(c)));
    Put(line, 12, 15, Ansi(StatusAddress(c)));
    Put(line, 29, 1, std::to_string(StatusCodec(c)));
    // The ClipID8's own bytes without the NULs that pad it on the wire: a shorter ID leaves the
    // rest of its columns blank.
    Put(line, 31, 8, CleanIDText(StatusLoadedId(c)));
    Put(line, 40, 32, Ansi(StatusLoadedId32(c)));
    // The description slot keeps the last clip's text after an eject: nothing loaded, nothing
    // described.
    if (!StatusLoadedId(c).empty()) Put(line, 88, 64, Ansi(StatusDescription(c)));
    Put(line, 153, 15, Ansi(StatusWord(c)));
    return line;
}

std::string BuildHarkelEventLine(const ChannelView& c, const std::optional<HarkelEvent>& e) {
    std::string line(kHarkelEventWidth, ' ');
    Put(line, 1, 10, Ansi(StatusLabel(c)));
    if (!e) return line;
    Put(line, 12, 8, FormatDateMdy(e->from));
    Put(line, 21, 8, e->start);
    Put(line, 30, 8, e->duration);
    Put(line, 39, 64, Ansi(e->description));
    Put(line, 104, 32, Ansi(e->every_day_id));
    Put(line, 137, 25, Ansi(e->id_description));
    Put(line, 163, 15, Ansi(e->agency));
    return line;
}

std::string HarkelFileBytes(const ChannelView* channels, const std::optional<HarkelEvent>* events, int count) {
    std::string bytes;
    for (int n = 0; n < count; ++n) bytes += BuildHarkelStatusLine(channels[n]) + "\r\n";
    for (int n = 0; n < count; ++n) bytes += BuildHarkelEventLine(channels[n], events[n]) + "\r\n";
    return bytes;
}

HarkelExport::HarkelExport(platform::EventLoop& loop, const FeatureSettings& settings, const ChannelReadout& channels,
                           HarkelSources& sources, const ActivityLog& log, std::string drive_c)
    : settings_(settings),
      channels_(channels),
      sources_(sources),
      log_(log),
      drive_c_(std::move(drive_c)),
      timer_(loop, kHarkelTickMs, false) {
    timer_.OnTimer = [this] { timeHarkel_Timer(); };
}

HarkelExport::~HarkelExport() { timer_.SetEnabled(false); }

std::string HarkelExport::FilePath(int file) const {
    return MapStationPath(settings_.HarkelFilePaths[static_cast<size_t>(file)], drive_c_);
}

void HarkelExport::timeHarkel_Timer() {
    const int count = HarkelChannelCount(settings_.HarkelChannelCode);
    if (!settings_.HarkelEnabled) return;
    if (HarkelPhase == 0) {
        HarkelPhase = 1;
        for (int n = 1; n <= count; ++n) sources_.AskLoadedId(n);
        return;
    }
    if (HarkelPhase == 1) {
        HarkelPhase = 2;
        for (int n = 1; n <= count; ++n) sources_.AskStatus(n);
        return;
    }
    HarkelPhase = 0;
    std::vector<ChannelView> channels(static_cast<size_t>(count));
    std::vector<std::optional<HarkelEvent>> events(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        channels[static_cast<size_t>(n - 1)] = channels_.View(n);
        events[static_cast<size_t>(n - 1)] = sources_.NextEventOf(n);
    }
    const std::string bytes = HarkelFileBytes(channels.data(), events.data(), count);
    for (int file = 1; file <= 2; ++file) WriteHarkelFile(file, bytes);
}

void HarkelExport::WriteHarkelFile(int file, const std::string& bytes) {
    const auto k = static_cast<size_t>(file);
    const std::string path = FilePath(file);
    if (path.empty() || written_[k] == bytes) return;
    // Written beside the file and put in its place: a reader sees the old file or the new one.
    // Rewritten every cycle, so it is not forced to disk.
    const bool ok = platform::ReplaceFileContent(path, bytes, false) == 0;
    if (!ok) {
        if (!failure_logged_[k])
            log_.WriteLog("Harkel file " + std::to_string(file) + " could not be written: " + path);
        failure_logged_[k] = true;
        return;
    }
    written_[k] = bytes;
    failure_logged_[k] = false;
}

}  // namespace qvx
