// The roles other subsystems play for the ID conversations and the reply follow-up: each a small
// interface owned here and registered once on the link (`ServerLink::roles()`) by the subsystem
// that plays it. A role nobody plays does nothing, or gives the default it names.
#pragma once

#include <string>
#include <string_view>

#include "core/subsystem_roles.h"

namespace qvx {

struct PendingIdRecord;
struct VozavIvavListEntry;

// --- The clip store --------------------------------------------------------------------------------

// The clip store's paging of a domain's lists, which owns the added-ID and removed-ID queues, the
// paging timer timeMB(domain) and the watch over lists that stop answering. The list conversation
// follows the tag rules itself (the information and next-ID requests, the splash count,
// ListReplyTag) and tells the paging what came.
class ClipListReplies : public SubsystemRole {
public:
    // Every ID reply (D8/DF 4C/4D) with the ID it carries, before its follow-up request: the paging
    // queues the added (2, 22) and removed (3, 23) IDs.
    virtual void ListId(int domain, int tag, const VozavIvavListEntry& entry) = 0;
    // D0 4C.
    virtual void ListEmpty(int domain, int tag) = 0;
    // D0 4D with tags 1..3, 11..13, 21..23, before the grid is refreshed: the paging closes the
    // list, enables timeMB(domain) after a full or added-ID list and works the removed-ID queue
    // off after a removed-ID list.
    virtual void ListEnd(int domain, int tag) = 0;
    // AddOrUpdateVozavIvavId(domain, record): the clip store reads the block fields from
    // record.InfoBlock and takes the ID fields from the record.
    virtual void StoreListedId(int domain, const PendingIdRecord& record) = 0;
};

// The server information reply DF B1 (tag 2) of a domain that may load a bulk clip file: the clip
// store checks the version, asks for the file on the channel and watches for it, falling back to
// the full list. Without a player the full list is asked at once.
class BulkClipFileOffer : public SubsystemRole {
public:
    virtual void ServerInformation(int domain, int channel, std::string_view version) = 0;
};

// --- The station ---------------------------------------------------------------------------------

// The start-up splash: a domain's progress bar, and its close timer timeUNLOAD restarted so that
// the splash closes 3 s after the last counted ID.
class ListLoadProgress : public SubsystemRole {
public:
    virtual void ShowListProgress(int domain, int maximum, int value) = 0;
    virtual void RestartSplashClose() = 0;
};

// CheckPrivilege(level) for replacing or deleting stored clips: true for "GO"; the check shows its
// own refusal. Without a player nobody counts as logged in: the answer is false.
class ClipPrivilegeCheck : public SubsystemRole {
public:
    virtual bool CheckPrivilege(int level) = 0;
};

// The main window's menu item "Orvik Settings", enabled once a domain turns out to have extended
// IDs.
class OrvikSettingsMenu : public SubsystemRole {
public:
    virtual void EnableOrvikSettings() = 0;
};

// The channel panels' "Starting Crash Record.  Please Wait." notices of a channel, hidden once its
// crash record runs, or at once when it ends without recording (refused, given up).
class CrashRecordNotices : public SubsystemRole {
public:
    virtual void HideCrashNotice(int channel) = 0;
    // The crash record's record command has gone to the channel; the channel records once its
    // status says so. By default the notice goes now.
    virtual void CrashRecordSent(int channel) { HideCrashNotice(channel); }
};

// --- The ID windows --------------------------------------------------------------------------------

// The Add ID and gang Add ID windows: their progress display (timeFirm started) once the server
// took the new ID, stopped again (notice hidden, arrow pointer) when the server refuses the
// creation, and their closing once the manual recording of `channel` was set going. The Add ID
// window's notice follows only the recording of the channel it shows: opened afresh on another
// channel, it shows no notice of the recording it started before. Only the
// window that started that recording closes (the channel's AddIDByAddIDWindow / AddIDByGangAdd):
// another requester's recording (a digitizing row, another window's channel) leaves a window the
// operator is filling in open. The gang dialog's progress and closing follow only the opening
// whose OK sent the set-up (GangAddAwaitsItsSetUp): opened afresh while the members' answers
// still come, it shows none of their progress and stays open at their end.
class AddIdWindows : public SubsystemRole {
public:
    virtual void StartAddIdProgress(int channel) = 0;
    virtual void StartGangAddProgress() = 0;
    virtual void StopAddIdProgress(int channel) = 0;
    virtual void StopGangAddProgress() = 0;
    virtual void UnloadAddId(int channel) = 0;
};

// The Load ID window, closed once the server answered its load: the load of `id` answered on
// `channel` closes it only when the window asked that ID on that channel at its OK and waits for
// the answer; another asker's load (a panel or gang drop, a QC picon or the QC rotation), even one
// still unanswered at the OK, leaves it open.
class LoadIdWindowClosing : public SubsystemRole {
public:
    virtual void UnloadLoadId(int channel, const std::string& id) = 0;
};

// The sub-clip window, closed once its sub clip is made: only when the window holds the sub-clip
// road, so that a panel's or the segmenting view's creation leaves it open.
class SubClipWindowClosing : public SubsystemRole {
public:
    virtual void UnloadSubClip() = 0;
};

// The ID information window, closed once its rename and attributes are on the server.
class SpotInfoWindowClosing : public SubsystemRole {
public:
    virtual void UnloadSpotInfo() = 0;
};

}  // namespace qvx
