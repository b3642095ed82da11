#include "status_outputs/status_outputs.h"

#include <filesystem>

#include "platform/ini_file.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

StatusOutputs::StatusOutputs() = default;

StatusOutputs::~StatusOutputs() = default;

void StatusOutputs::Wire(const StationParts& parts) {
    link_ = &parts.link;
    decoders_ = &parts.decoders;
}

void StatusOutputs::Attach(Station& st) {
    st_ = &st;
    readout_ = std::make_unique<LinkChannelReadout>(*decoders_);
    umd_ = std::make_unique<UmdOutput>(st.loop(), umd_settings_, *readout_);
    harkel_ = std::make_unique<HarkelExport>(st.loop(), st.settings().features, *readout_, *this, st.log(),
                                             st.local().DriveC);
    alarm_box_ = std::make_unique<AlarmBox>(st.loop(), st.settings().features, st.settings().general.NetworkCardIp,
                                            st.run.AlarmBoxRequests, st.log());
    st.roles().Register<StatusOutputsStartup>(*this);
    st.roles().Register<StatusOutputsShutdown>(*this);
    st.roles().Register<UmdSettingsStore>(*this);
}

std::string StatusOutputs::UmdIniPath() const {
    return (std::filesystem::path(st_->ProgramFolder()) / kUmdIniName).string();
}

void StatusOutputs::LoadUmdSettings() {
    platform::IniFile file;
    const platform::IniStatus read = file.Load(UmdIniPath());
    umd_unread_ = read.ok() ? std::string() : read.message;
    umd_settings_ = read.ok() ? UmdSettingsFrom(file) : UmdSettings{};
    umd_->Start();
    harkel_->Start();
    alarm_box_->Start();
}

void StatusOutputs::StopStatusOutputs() {
    umd_->Stop();
    harkel_->Stop();
    alarm_box_->Shutdown();
}

platform::IniStatus StatusOutputs::SaveUmdSettings(const UmdSettings& table) {
    // A UMD.INI the start could not read has its displays on disk only: the table holds the
    // defaults, and writing it whole would reset every display of the file.
    if (!umd_unread_.empty()) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::io_error),
                                         "cannot write " + UmdIniPath() + ": it could not be read when QVX started (" +
                                             umd_unread_ + "); restart QVX to read it before changing the settings");
    }
    // The displays follow the confirmed table from their next tick, and only once UMD.INI holds
    // it: a table the file could not keep would drive the displays until the next start, and the
    // next opening of Server Settings would show it as stored. What they were last sent stays.
    platform::IniStatus saved = SaveUmdSettingsFile(UmdIniPath(), table);
    if (saved.ok()) umd_settings_ = table;
    return saved;
}

std::optional<HarkelEvent> StatusOutputs::NextEventOf(int channel) const {
    if (const auto* events = st_->roles().Find<NextServerEvents>()) return events->NextServerEventOf(channel);
    return std::nullopt;
}

void StatusOutputs::AskLoadedId(int channel) {
    // Forgetting the cached ID makes the loaded-ID reply ask for the clip's information again,
    // so the description is fresh when the lines are built.
    link_->AskLoadedIdAfresh(channel);
    link_->SendChannelCommand(channel, server_command::kLoadedIdRequest, 0, false);
}

void StatusOutputs::AskStatus(int channel) {
    link_->SendChannelCommand(channel, server_command::kStatusSense, 0, false);
}

}  // namespace qvx
