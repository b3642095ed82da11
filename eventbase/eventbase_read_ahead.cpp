#include "eventbase/eventbase_read_ahead.h"

#include <system_error>
#include <utility>

#include "core/dates.h"
#include "core/settings_store.h"
#include "platform/large_pages.h"

namespace qvx {

std::optional<std::string> AutoLoadFile(const std::string& main_ini) {
    platform::IniFile ini;
    ini.Load(main_ini);   // an unreadable file reads as missing: the auto-load is on, no file named
    if (!EventBaseAutoLoadOn(ini)) return std::nullopt;
    std::string last = LastEventBaseFile(ini);
    if (last.empty()) return std::nullopt;
    return last;
}

LoadMoment LoadMomentAt(const platform::LocalDateTime& now) {
    return LoadMoment{DateOf(now), now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0};
}

EventBaseReadAhead::EventBaseReadAhead(const std::string& home, const platform::Clock& clock) {
    const std::optional<std::string> file = AutoLoadFile(IniPathsFor(home).MainIniPath);
    if (!file) return;
    const LoadMoment moment = LoadMomentAt(clock.LocalNow());
    // The read fills its table on several threads at once; their heaps open wide from the start
    // rather than a page at a time while the others wait (4 MB holds a thread's share of a load of
    // tens of thousands of events).
    platform::OpenThreadHeapsWide(size_t{4} << 20);
    try {
        read_ = std::async(std::launch::async, [path = *file, moment] { return LoadEventBase(path, moment); });
        path_ = *file;
    } catch (const std::system_error&) {
        // No thread to be had: the auto-load reads the file itself.
    }
}

EventBaseReadAhead::~EventBaseReadAhead() { Wait(); }

void EventBaseReadAhead::Wait() const {
    if (read_.valid()) read_.wait();
}

size_t EventBaseReadAhead::ExpectedEvents() const {
    if (!read_.valid()) return 0;
    return ReckonEventBaseEvents(path_);
}

std::optional<EventBaseParse> EventBaseReadAhead::TakeRead(const std::string& path) {
    if (!read_.valid()) return std::nullopt;
    std::future<EventBaseParse> read = std::move(read_);
    if (path != path_) {
        // Not the file asked for: its table goes now rather than with the program.
        read.wait();
        return std::nullopt;
    }
    return read.get();
}

}  // namespace qvx
