#include "apps/station_subsystems.h"

#include <memory>

#include "automation/automation.h"
#include "devices/controller/controller_subsystem.h"
#include "devices/controller/server_keys/controller_server_keys.h"
#include "devices/converter/converter_subsystem.h"
#include "devices/device_link_subsystem.h"
#include "devices/procamp/procamp_subsystem.h"
#include "digitize/digitizing.h"
#include "editor/event_editor.h"
#include "eventbase/eventbase_store.h"
#include "id_editors/id_editors.h"
#include "panels/channel_overviews.h"
#include "segmenting/segmenting.h"
#include "panels/channel_panels.h"
#include "qc/qc_views.h"
#include "gang/gang_control.h"
#include "settings_ui/settings_dialogs.h"
#include "station/station.h"
#include "spotbase/spot_info_window.h"
#include "spotbase/spotbase_window.h"
#include "status_outputs/status_outputs.h"

namespace qvx {

void InstallStationSubsystems(Station& station) {
    // Each subsystem adds itself here, one line each, in the order they attach.
    station.AddSubsystem(std::make_unique<ProcAmps>());
    station.AddSubsystem(std::make_unique<SettingsDialogs>());
    station.AddSubsystem(std::make_unique<EventBaseStore>());
    station.AddSubsystem(std::make_unique<EventEditor>());   // opened from the EventBase's Add and list
    station.AddSubsystem(std::make_unique<Automation>());
    station.AddSubsystem(std::make_unique<Converters>());
    station.AddSubsystem(std::make_unique<SpotBase>());
    station.AddSubsystem(std::make_unique<IdInformationEditor>());   // after the SpotBase it opens from
    station.AddSubsystem(std::make_unique<IdEditors>());   // Add ID, Load ID, Create Subclip
    station.AddSubsystem(std::make_unique<DeviceLinkSubsystem>());
    station.AddSubsystem(std::make_unique<ExternalController>());   // the jog/shuttle controller
    station.AddSubsystem(std::make_unique<Digitizing>());   // the VTR panels' Digitize entry opens it
    station.AddSubsystem(std::make_unique<Segmenting>());   // the channel panels' segment command opens it
    ChannelPanels& panels = station.AddSubsystem(std::make_unique<ChannelPanels>());
    station.AddSubsystem(std::make_unique<ServerKnobFunctions>(panels));   // the controller's keys on the panels
    station.AddSubsystem(std::make_unique<ChannelOverviews>());
    station.AddSubsystem(std::make_unique<QcViews>());   // after the channel panels whose knob it shares
    station.AddSubsystem(std::make_unique<GangControl>());   // the gang window
    station.AddSubsystem(std::make_unique<StatusOutputs>());
}

}  // namespace qvx
