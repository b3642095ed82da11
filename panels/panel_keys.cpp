#include "panels/panel_keys.h"

#include <algorithm>

#include "channel_views/channel_menu.h"
#include "core/text_utils.h"
#include "core/users.h"
#include "panels/channel_panel.h"
#include "panels/channel_panels.h"
#include "panels/dialog_parts.h"
#include "panels/panel_marks.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_datagram.h"
#include "server_link/send_queue.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {
constexpr const char* kEjectFirstText = "You must first eject the loaded ID before a crash record is allowed.";
constexpr const char* kEjectFirstTitle = "Eject Loaded ID";
// SV_Protect_Record values under which the partner records with the server view.
bool PartnerRecordsFromServerView(int protect_record) {
    return protect_record == 1 || protect_record == 3 || protect_record == 5;
}
}  // namespace

PanelKeys::PanelKeys(Station& station, ChannelPanels& panels, frmSRV& panel, PanelMarks& marks)
    : st_(station), panels_(panels), server_(panels.server()), panel_(panel), marks_(marks) {}

bool PanelKeys::Playing(int channel) const {
    const ChannelState* state = server_.View(channel).state;
    return state && state->Playing;
}

bool PanelKeys::Admit() {
    const ChannelState* state = server_.View(panel_.Channel()).state;
    if (state && state->Recording) return false;
    return st_.privileges().CheckPrivilege(1) == kPrivilegeGo;
}

void PanelKeys::KeyDown(int key_code, int shift) {
    using namespace panel_key;
    if (!Admit()) return;
    // While a metadata box is being typed in, only Ctrl and Alt combinations reach the map.
    if (marks_.MetadataFocus() && (shift == 0 || shift == kShift)) return;
    frmSRV& p = panel_;
    const int c = p.Channel();
    if ((key_code >= kDigit1 && key_code <= kDigit8) || (key_code >= kPad1 && key_code <= kPad8)) {
        if (shift == kCtrl) marks_.imgSub_MouseUp(key_code >= kPad1 ? key_code - kPad1 + 1 : key_code - kDigit1 + 1, 0);
        return;
    }
    switch (key_code) {
        case kLeft: p.transport.btFrRev_Click(); return;
        case kRight: p.transport.btFrFw_Click(); return;
        case kDown:
            if (Playing(c)) p.transport.btPause_Click();
            else p.transport.btPlay_Click();
            return;
        case kE:
            if (shift == kShift) p.btEject_Click();
            return;
        case kI: marks_.btENIN_MouseUp(0); return;
        case kJ:
            if (shift == kShift) p.transport.btStart_Click();
            else if (shift == kCtrl) p.transport.btRew_Click();
            else p.transport.btPlRev_Click();
            return;
        case kK: p.transport.btPause_Click(); return;
        case kL:
            if (shift == kShift) p.btEnd_Click();
            else if (shift == kCtrl) p.transport.btFF_Click();
            else if (shift == kAlt) p.btEnd_DblClick();
            else p.transport.btPlay_Click();
            return;
        case kM:
            if (shift == kCtrl) marks_.cmdClear_Click();
            else marks_.btENIN_MouseUp(0);
            return;
        case kO: marks_.btENOUT_MouseUp(0); return;
        case kP: marks_.imgSubPlay_Click(); return;
        case kQ:
            if (shift == kCtrlAlt) {
                CrashRecord();
            } else if (shift == kCtrl) {
                // The keyboard records without the two-button gesture: the left button counts as
                // held on the Rec button until a left release there.
                p.HoldRecordLeft();
                p.btRec_MouseDown(platform::kRightButton);
            }
            return;
        case kS: marks_.cmdSubClip_Click(); return;
        case kU:
            if (shift == kCtrl) marks_.imgSubClear_Click();
            return;
        case kF1: panels_.menu().OpenAddId(c); return;
        case kF2: panels_.menu().OpenLoadId(c); return;
        case kF4: panels_.menu().OpenSubClip(p.Slot(), c); return;
        case kOpenBracket: marks_.imgSubGotoIn_MouseUp(0); return;
        case kCloseBracket: marks_.imgSubGotoOut_MouseUp(0); return;
        default: return;
    }
}

void PanelKeys::KeyPress(int key_ascii) {
    if (!Admit()) return;
    if (marks_.MetadataFocus()) return;
    frmSRV& p = panel_;
    const int c = p.Channel();
    switch (key_ascii) {
        case ' ':
            if (Playing(c)) p.transport.btPause_Click();
            else p.transport.btPlay_Click();
            return;
        case 'C': case 'c': p.transport.btPlay_Click(); return;
        case 'B': case 'b': p.transport.btPlRev_Click(); return;
        case 'V': case 'v': p.transport.btStop_Click(); return;
        case 'X': case 'x': p.transport.btFF_Click(); return;
        case 'Z': case 'z': p.transport.btRew_Click(); return;
        // Mark out here: only the panel's labels change, so no check beyond the key's own.
        case ',': case '<': marks_.MarkHere(false); return;
        case 'n':
        case 'N': {
            if (!p.MayCommand(c, false)) return;
            marks_.CueTo(c, (key_ascii == 'n' ? p.lblMarkIn : p.lblMarkOut).Value());
            return;
        }
        default: return;
    }
}

void PanelKeys::CrashRecord() {
    const int c = panel_.Channel();
    ServerLink& link = server_.link;
    const ChannelLinkRecord* record = server_.View(c).record;
    if (c < 1 || !record) return;
    // A crash record of this panel is already starting.
    if (panel_.lblCRASH.Visible()) return;
    if (st_.settings().general.CrashRecordEject && !CleanIDText(record->ChannelLoadedID).empty()) {
        st_.services().MsgBox(platform::MessageBoxRequest{kEjectFirstText, kEjectFirstTitle, platform::MsgButtons::OK,
                                                          platform::MsgIcon::Critical, 1});
        return;
    }
    // The panel's guard, as F1, F2 and the buttons: another application's lock is told too.
    const bool record_command = true, quiet = false, ask_if_recording = true;
    if (!GuardInLockOrder(st_, link, panels_.menu().ChannelLocked(c), c, record_command, quiet, ask_if_recording))
        return;
    if (!link.CheckRecordDelay(c)) return;
    // Another panel showing the channel may have started its crash record: that one goes on, and
    // this panel shows its notice too, without asking again (nor the partner).
    const CrashAsk asked = RequestCrashId(c, c);
    if (asked == CrashAsk::NameTooLong) return;
    panel_.lblCRASH.SetVisible(true);
    panel_.timeCrash.Restart();
    if (asked != CrashAsk::Asked) return;

    const LinkChannelConfig* cc = server_.View(c).config;
    if (!cc) return;
    const int partner = cc->protect_server;
    if (partner <= 0 || partner == c || !server_.View(partner).Valid()) return;
    // The partner's refusals are silent and leave the main channel's request as it is.
    if (!link.CheckChannelCommand(partner, CommandCheck::Record | CommandCheck::Limited | CommandCheck::Quiet | CommandCheck::EndsRecording)) return;
    if (!PartnerRecordsFromServerView(cc->protect_record)) return;
    RequestCrashId(partner, c);
}

PanelKeys::CrashAsk PanelKeys::RequestCrashId(int channel, int label_channel) {
    ServerLink& link = server_.link;
    IdConversations& conv = server_.conversations;
    const ChannelView v = server_.View(channel);
    if (!conv.Channel(channel) || !v.config) return CrashAsk::UnderWay;
    const ServerDomain* d = v.domain;
    const GeneralSettings& g = st_.settings().general;
    if (d && d->LongIDs) {
        std::string name;
        if (g.CrashDayPrefix) name += FormatDayTwoDigits(st_.loop().clock().LocalNow().day);
        if (g.CrashRecordPrefix && label_channel >= 0 && label_channel < kServerChannelCount)
            name += st_.settings().channels.ChannelLabel[static_cast<size_t>(label_channel)] + "_";
        name += g.SVCrashRecordPrefix + "1" + g.SVCrashRecordAppend;
        // The clip is created under the whole name, whose count is one byte: a name the settings
        // make longer is refused rather than cut short on its way to the server.
        if (!CreationFits(name, d->Unicode)) {
            const std::string text = CrashRecordNameTooLongText(channel, name);
            st_.WriteLog(text);
            if (channel == panel_.Channel())
                st_.services().MsgBox(platform::MessageBoxRequest{text, "Warning!", platform::MsgButtons::OK,
                                                                  platform::MsgIcon::Exclamation, 1});
            return CrashAsk::NameTooLong;
        }
        // A name its server cannot store (a letter outside Western European ones on a domain
        // whose server keeps single-byte text) would not be sent: refused now with the link's
        // words (the partner's silently, in the log), before anything is asked.
        if (!link.TakesBlock(channel, LongIdLookupBlock(name))) {
            const std::string text = TextNotStoredText(channel, name, "crash record name");
            if (channel == panel_.Channel()) link.RefuseText(channel, name, "crash record name");
            else st_.WriteLog(text);
            return CrashAsk::NameTooLong;
        }
        if (!conv.AskCrashRecord(channel, "1", name)) return CrashAsk::UnderWay;
        if (d->Unicode)
            link.SendChannelCommand(channel, server_command::kUnicodeMode, 0, false);
        conv.AwaitCreationLookup(channel, request_tag::kCrashRecord, LongIdLookupBlock(name));
        link.SendChannelCommand(channel, LongIdLookupBlock(name), request_tag::kCrashRecord, false);
        return CrashAsk::Asked;
    }
    const std::string id = PadID8("1");
    if (!conv.AskCrashRecord(channel, id, id)) return CrashAsk::UnderWay;
    link.SendChannelCommand(channel, server_command::kClipInformation + id, request_tag::kCrashRecord, false);
    return CrashAsk::Asked;
}

}  // namespace qvx
