// The status outputs as a part of the running station: the UMD tally displays over TCP, the two
// Harkel status files and the network alarm box over UDP. They read the channels as the channel
// windows do (the link's tables and the decoders' state), the UMD settings they hold themselves
// (UMD.INI, read at start-up and written by the server settings dialog through UmdSettingsStore),
// the Harkel and alarm-box settings of QVX.INI, the automation's next events (NextServerEvents)
// and the alarm windows' marks (AlarmBoxRequests). All run from start-up to shut-down; each does
// its work only when its outputs are configured.
#pragma once

#include <memory>

#include "core/umd_settings.h"
#include "station/station_roles.h"
#include "station/station_subsystem.h"
#include "status_outputs/alarm_box.h"
#include "status_outputs/channel_readout.h"
#include "status_outputs/harkel.h"
#include "status_outputs/umd_output.h"

namespace qvx {

class Station;

class StatusOutputs : public StationSubsystem,
                      public StatusOutputsStartup,
                      public StatusOutputsShutdown,
                      public UmdSettingsStore,
                      public HarkelSources {
public:
    StatusOutputs();
    ~StatusOutputs() override;
    void Wire(const StationParts& parts) override;
    void Attach(Station& st) override;

    // StatusOutputsStartup: UMD.INI read, then every output starts.
    void LoadUmdSettings() override;
    // StatusOutputsShutdown.
    void StopStatusOutputs() override;
    // UmdSettingsStore.
    const UmdSettings& CurrentUmdSettings() const override { return umd_settings_; }
    platform::IniStatus SaveUmdSettings(const UmdSettings& table) override;

    UmdOutput& umd() { return *umd_; }
    HarkelExport& harkel() { return *harkel_; }
    AlarmBox& alarm_box() { return *alarm_box_; }
    std::string UmdIniPath() const;

    // HarkelSources: the automation's next events, the requests through the server link.
    std::optional<HarkelEvent> NextEventOf(int channel) const override;
    void AskLoadedId(int channel) override;
    void AskStatus(int channel) override;

private:

    Station* st_ = nullptr;
    ServerLink* link_ = nullptr;
    ReplyDecoders* decoders_ = nullptr;
    UmdSettings umd_settings_;
    // Why the start could not read UMD.INI ("" when it was read, or was missing): the table then
    // holds none of the file's displays, and a save must not write it over them.
    std::string umd_unread_;
    std::unique_ptr<LinkChannelReadout> readout_;
    std::unique_ptr<UmdOutput> umd_;
    std::unique_ptr<HarkelExport> harkel_;
    std::unique_ptr<AlarmBox> alarm_box_;
};

}  // namespace qvx
