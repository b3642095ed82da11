/*
 * Turns each request of the automation into a call on the station part that can carry it out: the
 * EventBase store, the event loop's clock, the server link, the reply decoders, the trace, the
 * settings or a device role. Little is kept here beyond the station reference and two role
 * pointers, both filled at first use, so what is read reflects the station at the moment of the
 * call. A role the station does not have turns a send into nothing and a query into a null, zero
 * or default result. Settings tables are indexed by unit numbers that start at 1, after a range
 * check.
 */
#include "automation/station_contacts.h"

#include "core/text_utils.h"
#include "core/timecode_settings.h"
#include "devices/converter/converter_roles.h"
#include "device_link/device_events.h"
#include "device_link/device_roles.h"
#include "devices/procamp/procamp_roles.h"
#include "eventbase/eventbase_roles.h"
#include "platform/event_loop.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "station/alarm_window.h"
#include "station/station.h"

namespace qvx {

// Keeps only the reference, so the station must outlive this object. No role is looked up here;
// that waits for the first call that needs one.
StationContacts::StationContacts(Station& station) : st_(station) {}

// Only a pointer that was found is kept. While the station has no store each call looks again, so
// an early call does not fix the answer at null. The pointer is mutable because const callers may
// be the first to ask.
AutomationEventBase* StationContacts::Store() const {
    if (!store_) store_ = st_.roles().Find<AutomationEventBase>();
    return store_;
}

// The pointer leads to the store's own table and not to a copy, so what a caller changes through
// it changes the station's events.
EventTable* StationContacts::Events() {
    AutomationEventBase* s = Store();
    return s ? &s->table() : nullptr;
}

// Without a store this call and the four forwarders after it do nothing and report nothing; a
// caller that has to know tests Events() for null.
void StationContacts::DeleteEvent(int index) {
    if (AutomationEventBase* s = Store()) s->DeleteEvent(index);
}

void StationContacts::EventRowsChanged(const std::vector<int>& indices) {
    if (AutomationEventBase* s = Store()) s->EventRowsChanged(indices);
}

void StationContacts::MarkRunFailed(int index, DateValue run_date) {
    if (AutomationEventBase* s = Store()) s->MarkRunFailed(index, run_date);
}

void StationContacts::RunStarting(int index) {
    if (AutomationEventBase* s = Store()) s->RunStarting(index);
}

void StationContacts::MarkEventBaseChanged() {
    if (AutomationEventBase* s = Store()) s->MarkEventBaseChanged();
}

bool StationContacts::MasterActive() const { return st_.run.MasterActive; }

platform::EventLoop& StationContacts::loop() const { return st_.loop(); }
// Local time comes from the event loop's clock, and Today and NowSeconds are both derived from it.
platform::LocalDateTime StationContacts::LocalNow() const { return st_.loop().clock().LocalNow(); }

DateValue StationContacts::Today() const {
    return DateOf(LocalNow());
}

// At 01:02:03.500 this gives 3600 + 120 + 3 + 0.5 = 3723.5. The value falls back to 0 at midnight,
// and Today reads the clock separately, so a date and a time taken by two calls can lie on either
// side of midnight.
double StationContacts::NowSeconds() const {
    const platform::LocalDateTime t = LocalNow();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

int64_t StationContacts::SteadyMs() const { return st_.loop().NowMs(); }

void StationContacts::SendChannelCommand(int channel, std::string_view block, int tag) {
    st_.link().SendChannelCommand(channel, block, tag, false);
}

int StationContacts::SendWatchedCommand(int channel, std::string_view block, int tag) {
    return st_.link().SendWatchedCommand(channel, block, tag);
}

// These tickets are the server link's. Tickets for decks and routers come from the device link and
// are judged through DeviceCommandFateOf, so the two kinds must not be mixed.
CommandFate StationContacts::CommandDelivery(int ticket) const { return st_.link().DeliveryOf(ticket); }

void StationContacts::ForgetCommand(int ticket) { st_.link().ForgetDelivery(ticket); }

void StationContacts::SendWithProtect(int channel, std::string_view block, int tag, ProtectCopy command) {
    st_.link().SendWithProtect(channel, block, tag, command);
}

// Returns a copy of the settings, which does not follow later changes in the link. A channel the
// link has no configuration for comes back with the defaults, disabled and in domain 1, so callers
// should look at enabled first.
AutomationChannel StationContacts::Channel(int channel) const {
    AutomationChannel a;
    const LinkChannelConfig* c = st_.link().ChannelConfig(channel);
    if (!c) return a;
    a.enabled = c->enabled;
    a.label = c->label;
    a.domain = c->domain;
    a.protect_server = c->protect_server;
    a.protect_record = c->protect_record;
    a.protect_play = c->protect_play;
    a.key_lock = c->key_lock;
    a.function = c->function;
    return a;
}

const ChannelState* StationContacts::State(int channel) const { return st_.decoders().View(channel).state; }
bool StationContacts::Online(int channel) const { return st_.link().Online(channel); }

// An empty text also stands for a channel without a link record.
std::string StationContacts::LoadedID(int channel) const {
    const ChannelLinkRecord* c = st_.decoders().View(channel).record;
    return c ? c->ChannelLoadedID : std::string();
}

void StationContacts::SetRecordDuration(int channel, const Timecode& duration) {
    // The link keeps the duration as the text the channel's views show.
    st_.link().SetRecordDuration(channel, duration.Text());
}

const ServerDomain* StationContacts::Domain(int domain) const { return st_.link().Domain(domain); }

std::string StationContacts::ProtectChannelID(int domain, int protect_domain, std::string_view id) const {
    return st_.link().ProtectChannelID(domain, protect_domain, id);
}

const ClipInfoSlot* StationContacts::ClipInfo(int channel) const {
    return st_.decoders().View(channel).clip;
}

VideoStandard StationContacts::Standard() const {
    return st_.settings().general.VideoStandardPal ? VideoStandard::Pal : VideoStandard::Ntsc;
}

bool StationContacts::EjectStart() const { return st_.settings().general.EjectStart; }

// Derived from CueBackTime under the same standard, so the waiting time and the cue point agree: 2
// seconds in PAL are 50 frames.
FrameCount StationContacts::CueBackFrames() const { return CueBackTime().FramesAt(Standard()); }

Timecode StationContacts::CueBackTime() const { return CueBackTimeOf(st_.settings().general, Standard()); }

void StationContacts::WriteLog(std::string_view text) const { st_.WriteLog(text); }

bool StationContacts::TraceEnabled() const { return st_.trace().ChannelTrace(0); }

// The link is told what IsOpen reports after the attempt, not simply true, so a file that failed
// to open does not leave the channel marked as traced.
void StationContacts::OpenTraceFile(int channel) {
    st_.trace().OpenTraceFile(channel);
    st_.link().SetChannelTrace(channel, st_.trace().IsOpen(channel));
}

void StationContacts::CloseTraceFile(int channel) {
    st_.trace().CloseTraceFile(channel);
    st_.link().SetChannelTrace(channel, false);
}

bool StationContacts::TraceOpen(int channel) const { return st_.trace().IsOpen(channel); }

// Channel 0 passes the check along with 1 to kMaxChannel; other numbers are dropped silently.
void StationContacts::WriteTraceNote(int channel, std::string_view line) {
    // A note goes into the trace of an action that traces the channel, after its opening block;
    // an action that traces nothing (the transport commands) makes no trace file.
    if (channel < 0 || channel > kMaxChannel) return;
    st_.trace().WriteTraceNote(channel, line);
}

std::string StationContacts::Text(int number) const { return st_.Text(number); }

// As with the store, a failed lookup is not remembered. The result can be null, and each caller
// here tests it before use.
DeviceServerCommands* StationContacts::DeviceLinkPart() {
    if (device_link_) return device_link_;
    // The device link joins the station after the automation: it is looked up at first use.
    device_link_ = st_.roles().Find<DeviceServerCommands>();
    return device_link_;
}

void StationContacts::SendVtrCommand(int vtr, std::string_view block, int tag) {
    if (DeviceServerCommands* d = DeviceLinkPart()) d->SendDeviceServerCommand(kDeviceKindVtr, vtr, block, tag);
}

// Ticket 0 means that nothing was sent. The tape deck executor's CheckTaken stops at a first
// ticket of 0, so a missing device link is not logged there as a refused command.
int StationContacts::SendWatchedVtrCommand(int vtr, std::string_view block, int tag) {
    DeviceServerCommands* d = DeviceLinkPart();
    return d ? d->SendWatchedDeviceCommand(kDeviceKindVtr, vtr, block, tag) : 0;
}

// CheckTaken raises no problem once one of its tickets is Unknown, so the answer given without a
// device link counts as no evidence of failure.
DeviceCommandFate StationContacts::DeviceCommandFateOf(int ticket) {
    DeviceServerCommands* d = DeviceLinkPart();
    return d ? d->DeviceCommandFateOf(ticket) : DeviceCommandFate::Unknown;
}

VTRStatus StationContacts::VtrStatus(int vtr) {
    DeviceServerCommands* d = DeviceLinkPart();
    if (!d || vtr < 1 || vtr > kVtrCount) return VTRStatus{};
    return d->DeckStatus(vtr);
}

// The executor accepts a status only when this count has risen since its first request. Without a
// device link it stays 0, and 0 > 0 is false, so a record or play is then reported as not started.
uint64_t StationContacts::VtrStatusReplies(int vtr) {
    DeviceServerCommands* d = DeviceLinkPart();
    return d ? d->DeckStatusReplies(vtr) : 0;
}

std::string StationContacts::VtrLabel(int vtr) const {
    if (vtr < 1 || vtr > kVtrCount) return {};
    return st_.settings().vtrs.VTRLabel[static_cast<size_t>(vtr)];
}

void StationContacts::SendRouterTake(int router, std::string_view take) {
    if (DeviceServerCommands* d = DeviceLinkPart()) d->SendDeviceServerCommand(kDeviceKindRouter, router, take, 0);
}

// Router takes share the decks' watched path, told apart by the device kind, and go out under tag
// 0.
int StationContacts::SendWatchedRouterTake(int router, std::string_view take) {
    DeviceServerCommands* d = DeviceLinkPart();
    return d ? d->SendWatchedDeviceCommand(kDeviceKindRouter, router, take, 0) : 0;
}

std::string StationContacts::RouterLabel(int router) const {
    if (router < 1 || router > kRouterCount) return {};
    return st_.settings().routers.RTRLabel[static_cast<size_t>(router)];
}

// The role is looked up at each call and not kept; without it the payload is dropped.
void StationContacts::SendProcCommand(int unit, std::string_view payload, int tag) {
    if (ProcAmpCommands* p = st_.roles().Find<ProcAmpCommands>()) p->SendProcCommand(true, unit, payload, tag);
}

// Gathers one unit's column from the per-setting arrays into a single table indexed by
// ProcSetting. A setting added to that enum needs its own line here, or it keeps its initial value
// from v{}.
std::optional<ProcSettingValues> StationContacts::ProcDefaults(int unit) const {
    if (unit < 1 || unit > kProcUnitCount) return std::nullopt;
    const ProcUnitSettings& p = st_.settings().procs;
    const size_t u = static_cast<size_t>(unit);
    // On and off become -1 and 0, so the switches fit the same table as the numeric settings. Code
    // reading them should test for nonzero, not for 1.
    auto flag = [](bool b) { return static_cast<int16_t>(b ? -1 : 0); };
    ProcSettingValues v{};
    At(v, ProcSetting::VideoSource) = p.ProcVideoSource[u];
    At(v, ProcSetting::Luma) = p.ProcLuma[u];
    At(v, ProcSetting::Black) = p.ProcBlack[u];
    At(v, ProcSetting::Chroma) = p.ProcChroma[u];
    At(v, ProcSetting::Hue) = p.ProcHue[u];
    At(v, ProcSetting::KelvoLink) = flag(p.ProcKelvoLink[u]);
    At(v, ProcSetting::NoiseReduction) = flag(p.ProcNoiseReduction[u]);
    At(v, ProcSetting::VideoAgc) = flag(p.ProcVideoAgc[u]);
    At(v, ProcSetting::Audio1Source) = p.ProcAudio1Source[u];
    At(v, ProcSetting::Audio2Source) = p.ProcAudio2Source[u];
    At(v, ProcSetting::Gain1Right) = p.ProcGain1Right[u];
    At(v, ProcSetting::Gain1Left) = p.ProcGain1Left[u];
    At(v, ProcSetting::Gain2Right) = p.ProcGain2Right[u];
    At(v, ProcSetting::Gain2Left) = p.ProcGain2Left[u];
    At(v, ProcSetting::BrevoSync) = flag(p.ProcBrevoSync[u]);
    At(v, ProcSetting::Delay1A) = p.ProcDelay1A[u];
    At(v, ProcSetting::Delay1B) = p.ProcDelay1B[u];
    At(v, ProcSetting::Delay2A) = p.ProcDelay2A[u];
    At(v, ProcSetting::Delay2B) = p.ProcDelay2B[u];
    return v;
}

void StationContacts::SendKV2PresetStep(int unit, int step, int preset) {
    if (ConverterPresetRecall* c = st_.roles().Find<ConverterPresetRecall>()) c->SendKV2PresetStep(unit, step, preset);
}

int StationContacts::Kv2UnityPreset(int unit) const {
    if (unit < 1 || unit > kKv2UnitCount) return 0;
    return st_.settings().kv2s.KV2PresetUnity[static_cast<size_t>(unit)];
}

void StationContacts::ShowAlarm(const std::string& text, bool audible) { st_.ShowAlarm(text, audible); }

}  // namespace qvx
