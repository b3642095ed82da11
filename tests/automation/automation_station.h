// A station on the manual clock with the EventBase store and the automation added, its server
// channels served by the video-server simulator on loopback:
//
//   channels 1..4  domain 1, 8-character IDs, codecs 1..4 of one server
//   channel 5      domain 2, long IDs (40 characters, so also extended IDs), Unicode unless a
//                  test says otherwise (unicode_domain)
//
// The clock starts on Wednesday 2026-01-07 at 07:59:00. Helpers build events the way the event
// editor stores them, and read what each channel of the simulator received as a table of
// (channel, block, tag) rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "automation/event_scheduler.h"
#include "automation/executors.h"
#include "automation/problem_window.h"
#include "automation/server_executor.h"
#include "automation/server_job_conversation.h"
#include "automation/station_contacts.h"
#include "eventbase/eventbase_store.h"
#include "server_link/server_link.h"
#include "tests/station/test_station.h"
#include "tests/support/byte_text.h"
#include "tools/video_server_sim.h"

namespace automation_test {

using qvx_test::Bytes;
using qvx_test::Hex;

using qvx_test::Id8;

// One block a channel received: "ch 1 tag 11: C8 4A 41 ...".
inline std::string Row(int channel, const std::string& block, int tag) {
    return "ch " + std::to_string(channel) + " tag " + std::to_string(tag) + ": " + Hex(block);
}

inline double Seconds(int h, int m, int s) { return h * 3600.0 + m * 60.0 + s; }

inline std::string Clock(double seconds) {
    const long t = static_cast<long>(seconds);
    char b[32];
    std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld;00", t / 3600 % 24, t / 60 % 60, t % 60);
    return b;
}

// The lines of an activity log that contain `containing`, without their time of day.
inline std::vector<std::string> LogLinesOf(const std::string& all, const std::string& containing) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(containing) != std::string::npos) lines.push_back(line.size() > 9 ? line.substr(9) : line);
        pos = end + 1;
    }
    return lines;
}

class AutomationStation : public station_test::TestStation {
public:
    static constexpr int kChannels = 5;

    AutomationStation() : sim(loop) {
        clock.SetLocal({2026, 1, 7, 7, 59, 0, 0, 3});
        sim.options().Catalogue(2).max_id_length = 40;
        for (int ch = 1; ch <= kChannels; ++ch) {
            const int domain = ch == 5 ? 2 : 1;
            const int codec = ch == 5 ? 1 : ch;
            const int port = ch == 1 || ch == 5 ? 0 : sim.Port(1);
            sim.AddChannel({ch, "127.0.0.1", port, codec, domain});
        }
        general["EventBase_Trace"] = "1";
        general["Video_Standard"] = "PAL";
        general["Eject_Start"] = "0";
    }

    // QVX.INI: the channels on the simulator with the test's settings, then the station starts.
    void Start() {
        std::string ini = "[General_Settings]\r\n";
        for (const auto& [k, v] : general) ini += k + "=" + v + "\r\n";
        ini += std::string("[VozavIvav_Domain_2]\r\nUnicode=") + (unicode_domain ? "1" : "0") + "\r\n";
        for (int ch = 1; ch <= kChannels; ++ch) {
            ini += "[SV " + std::to_string(ch) + "]\r\nSV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" +
                   std::to_string(sim.Port(ch)) + "\r\nSV_Channel=" + std::to_string(ch == 5 ? 1 : ch) +
                   "\r\nSV_Domain=" + std::to_string(ch == 5 ? 2 : 1) + "\r\nSV_Label=SV-" + std::to_string(ch) +
                   "\r\n";
            for (const auto& [k, v] : channel_settings[ch]) ini += k + "=" + v + "\r\n";
        }
        extra_ini = ini;
        Create();
        store = &st->AddSubsystem(std::make_unique<qvx::EventBaseStore>());
        automation = &st->AddSubsystem(std::make_unique<qvx::Automation>());
        st->Start();
        // Every channel answers once, so that the domains learn their ID sizes.
        for (int ch = 1; ch <= kChannels; ++ch) {
            st->link().SendChannelCommand(ch, Bytes({0xC0, 0xC3}), 0, false);
            st->link().SendChannelCommand(ch, Bytes({0x61, 0x20, 0x0B}), 0, false);
        }
        Advance(200);
        ClearReceived();
    }

    qvx::DateValue Today() const { return store->Today(); }
    qvx::EventTable& table() { return store->table(); }

    // An event of today, every day of the week, with one server slot as the editor stores it.
    qvx::EventRecord ServerEvent(double start, int duration_seconds, int channel, int command,
                                 const std::string& id, int16_t active = qvx::kActiveActive) {
        qvx::EventRecord e;
        e.overall.FromDate = Today();
        e.overall.ToDate = Today() + 30 * qvx::kOneDay;
        e.overall.StartTime = Clock(start);
        e.overall.EndTime = Clock(start + duration_seconds);
        e.overall.Duration = Clock(duration_seconds);
        e.overall.Days.fill(true);
        e.overall.Active = active;
        e.overall.LastDevice = qvx::ServerSlotCode(1);
        e.overall.Description = "News";
        e.overall.Sort = qvx::FormatDateYmd(e.overall.FromDate) + e.overall.StartTime;
        qvx::ServerPart& s = e.server[0];
        s.head.Enabled = true;
        s.head.StartTime = e.overall.StartTime;
        s.head.Duration = e.overall.Duration;
        const bool exact = command == 4 || command == 6;
        s.head.StartSeconds = exact && start > 10 ? start - 10 : start;
        double end = start + duration_seconds;
        s.head.Days.fill(true);
        if (end >= 86400) {
            end -= 86400;
            // The end passes midnight: the slot's days move one day on.
            s.head.Days = {e.overall.Days[6], e.overall.Days[0], e.overall.Days[1], e.overall.Days[2],
                           e.overall.Days[3], e.overall.Days[4], e.overall.Days[5]};
        }
        s.head.EndSeconds = end;
        s.head.LastStartDate = qvx::NeverDate();
        s.head.LastEndDate = qvx::NeverDate();
        s.Server = static_cast<int16_t>(channel);
        s.Command = static_cast<int16_t>(command);
        s.EveryDayID = id;
        s.DayIDs.fill(id);
        s.Description = "Evening news";
        s.Agency = "NEWSROOM";
        s.Type = "NWS";
        s.ExpireDays = 7;
        s.Aspect = 1;
        return e;
    }
    int Add(const qvx::EventRecord& e) { return table().Store(e); }

    // Moves the clock to the local time of today (forward only).
    void AdvanceTo(double seconds) {
        const double now = store->NowSeconds();
        if (seconds > now) Advance(static_cast<int>(std::llround((seconds - now) * 1000.0)));
    }

    qvx::SimCodec& Sim(int channel) { return *sim.Channel(channel); }
    void ClearReceived() {
        for (int ch = 1; ch <= kChannels; ++ch) Sim(ch).ClearReceived();
    }
    // The blocks the automation and the reply decoding sent to a channel since the last call (the
    // link's idle polls and the clip store's list paging left out unless with_polls), as rows.
    std::vector<std::string> Received(int channel, bool with_polls = false) {
        std::vector<std::string> rows;
        std::string previous;
        for (const auto& r : Sim(channel).ReceivedDatagrams()) {
            if (r.datagram.size() < 6) continue;
            const bool resend = r.datagram == previous;
            previous = r.datagram;
            const std::string block = r.datagram.substr(5);
            const int tag = static_cast<uint8_t>(r.datagram[1]);
            if (resend || (!with_polls && IsPoll(block, tag))) continue;
            rows.push_back(Row(channel, block, tag));
        }
        Sim(channel).ClearReceived();
        return rows;
    }
    static bool StartsWith(const std::string& block, const std::string& head) {
        return block.compare(0, head.size(), head) == 0;
    }
    static bool IsPoll(const std::string& block, int tag) {
        // The clip store's list paging, whatever its tag.
        if (StartsWith(block, Bytes({0xC1, 0x4C})) || StartsWith(block, Bytes({0xC0, 0x4D}))) return true;
        if (tag > 1) return false;
        // The link's idle polls and periodic requests, and the clip information of a loaded clip.
        static const std::vector<std::string> polls = {
            Bytes({0x61, 0x20, 0x0B}), Bytes({0x61, 0x0C}), Bytes({0xC0, 0x03}), Bytes({0xC1, 0x51}),
            Bytes({0xC1, 0xC7}), Bytes({0xC0, 0xA4}), Bytes({0xC0, 0xC0}), Bytes({0xC5, 0xCF}),
            Bytes({0xC0, 0x50}), Bytes({0xC0, 0xC2}), Bytes({0xC0, 0xC3}), Bytes({0xC4, 0xB1}),
            Bytes({0xC8, 0x4A}), Bytes({0xC8, 0x84}), Bytes({0xC9, 0xC3}), Bytes({0x60, 0x2E})};
        for (const auto& p : polls)
            if (StartsWith(block, p)) return true;
        return false;
    }
    // How many status requests (61 20 0B) with tag 0 the channel received since the last call.
    int StatusRequests(int channel) {
        int n = 0;
        for (const auto& r : Sim(channel).ReceivedDatagrams())
            if (r.datagram.size() >= 8 && StartsWith(r.datagram.substr(5), Bytes({0x61, 0x20, 0x0B})) && r.datagram[1] == 0) ++n;
        return n;
    }
    std::vector<std::string> LogLines(const std::string& containing) { return automation_test::LogLinesOf(Log(), containing); }
    std::string TraceFile(int channel) {
        return station_test::ReadFile(home / ("Trace_SV_" + std::to_string(channel) + "_20260107.txt"));
    }

    qvx::EventScheduler& scheduler() { return automation->scheduler(); }
    qvx::Executors& executors() { return automation->executors(); }

    qvx::VideoServerSim sim;
    std::map<std::string, std::string> general;
    std::map<int, std::map<std::string, std::string>> channel_settings;
    bool unicode_domain = true;   // domain 2 carries its texts as UTF-16 (else Windows-1252)
    qvx::EventBaseStore* store = nullptr;
    qvx::Automation* automation = nullptr;
};

}  // namespace automation_test
