// The roles the processing amplifiers play for the parts of the station above them (see
// station/station_roles.h): each registered once in ProcAmps::Attach; a role nobody plays does
// nothing.
#pragma once

#include <string_view>

#include "devices/procamp/procamp_protocol.h"
#include "station/station_subsystem.h"

namespace qvx {

class ProcLink;
class ProcReplyDecoder;

// One payload to a processing amplifier under a requester tag (SendProcCommand of the station):
// the automation's settings actions.
class ProcAmpCommands : public SubsystemRole {
public:
    virtual void SendProcCommand(bool is_unit, int index, std::string_view payload, int requester_tag) = 0;
};

// The sender and the reply decoder a download of a unit's settings (ProcDownload) runs on, for a
// window outside the amplifiers' own: the event editor's Get of a slot's settings.
class ProcSettingsDownloads : public SubsystemRole {
public:
    virtual ProcLink& link() = 0;
    virtual ProcReplyDecoder& decoder() = 0;
    // The editor hands the settings of its proc slot 1..2 (nullptr takes them back): the slot's
    // answers are stored there, those that come after the download's end too, until the editor
    // shows another event.
    virtual void HandEventProcSettings(int slot, ProcSettingValues* settings) = 0;
};

}  // namespace qvx
