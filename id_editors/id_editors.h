// The ID editors' place in the station: the Add ID window, the Load ID dialog and the sub-clip
// window, each made once and shown again by whoever opens it (the channel panels' F1, F2 and
// F4 keys and soft menu, the QC view, the external controller), all through the channel menu's
// roles; and the roles the ID conversations ask of them (the firmware notice, the closings).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "channel_views/channel_menu_roles.h"
#include "server_link/id_conversation_roles.h"
#include "server_link/id_conversations.h"
#include "server_link/server_datagram.h"
#include "station/station_subsystem.h"

namespace qvx {

class Station;
class frmAddID;
class frmLoadID;
class frmSubClip;

// What the Add ID window (and later the gang Add ID window) keeps between openings.
struct AddIdMemory {
    std::string LastKillDate;   // AddIDLastKillDate
    std::string LastDuration;   // AddIDLastDuration
    int FirmwareWaitTicks = 0;
    int FirmwareWaitIcon = 1;
};

// What Add ID keeps between openings, as the gang ID dialog shares it: the dialog offers the last
// duration and kill date as Add ID does, and stores them back (played by the ID editors).
class AddIdMemoryHolder : public SubsystemRole {
public:
    virtual AddIdMemory& SharedAddIdMemory() = 0;
};

class IdEditors : public StationSubsystem,
                  public AddIdWindow,
                  public LoadIdWindow,
                  public SubClipWindow,
                  public AddIdWindows,
                  public LoadIdWindowClosing,
                  public SubClipWindowClosing,
                  public AddIdMemoryHolder,
                  public LoadAnswers {
public:
    IdEditors();
    ~IdEditors() override;
    void Attach(Station& st) override;

    void ShowAddId(int channel) override;
    void ShowLoadId(int channel) override;
    void ShowSubClip(int channel) override;
    void StartAddIdProgress(int channel) override;
    void StartGangAddProgress() override;
    void StopAddIdProgress(int channel) override;
    void StopGangAddProgress() override;
    void UnloadAddId(int channel) override;
    void UnloadLoadId(int channel, const std::string& id) override;
    // The answers to the loads, which the Load ID window follows.
    void LoadAnswered(int, const std::string&) override {}
    void LoadIdLookedUp(int channel, const std::string& long_id, const std::string& id8) override;
    void LoadWaitEnded(int channel, const std::string& id) override;
    void UnloadSubClip() override;

    frmAddID* add_id() const { return add_id_.get(); }
    frmLoadID* load_id() const { return load_id_.get(); }
    frmSubClip* sub_clip() const { return sub_clip_.get(); }
    AddIdMemory& memory() { return memory_; }
    AddIdMemory& SharedAddIdMemory() override { return memory_; }

private:
    bool AddIdAwaits(int channel) const;

    Station* st_ = nullptr;
    AddIdMemory memory_;
    std::unique_ptr<frmAddID> add_id_;
    std::unique_ptr<frmLoadID> load_id_;
    std::unique_ptr<frmSubClip> sub_clip_;
};

}  // namespace qvx
