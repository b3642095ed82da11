/*
 * Joins the segmenting windows to the station and carries out what they need from it. Attach must
 * come first: it stores the station pointer and hooks up the window factory, the role and the
 * pop-up menu. From then on the pop-up, the batch claim and the list files find their window by
 * slot number through View, which answers nullptr for a closed one. A list file goes from the
 * dialog through the reader for its form and into the window in one fill, and the modified flag is
 * cleared only after a complete save or load.
 */
#include "segmenting/segmenting.h"

#include "core/dates.h"
#include "list_views/list_view_roles.h"
#include "segment_lists/list_file_io.h"
#include "segment_lists/text_import.h"
#include "segment_lists/vsc_file.h"
#include "segmenting/segmenting_view.h"
#include "server_link/channel_view.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/view_windows.h"

namespace qvx {

namespace {

constexpr const char* kVscFilter = "Virtual Subclips (*.vsc)|*.vsc";
constexpr const char* kTextFilter = "Text File (*.txt)|*.txt";

}  // namespace

Segmenting::Segmenting() {
    // The arrays have one element more than there are slots, so a slot number indexes them
    // directly; element 0 is filled too.
    for (int v = 0; v <= kSegmentingSlots; ++v) {
        SegmentMenuPage[static_cast<size_t>(v)] = 1;
        SegmentParentSOM[static_cast<size_t>(v)] = Timecode();
    }
}

Segmenting::~Segmenting() = default;

void Segmenting::Attach(Station& st) {
    st_ = &st;
    // The factory and the menu handlers hold this object's address, so it must stay alive for as
    // long as the station can call them.
    st.views().SetFactory(ViewKindId::SegmentingView, [this](Station& s, int) -> std::unique_ptr<ViewForm> {
        return std::make_unique<frmPgmSeg>(s, *this);
    });
    st.roles().Register<SegmentingViewWindows>(*this);
    WirePopup();
}

// Slot 0, a slot out of range, a closed window and a call before Attach all give nullptr. Callers
// can therefore pass 0 for "no view" and need only test the result.
frmPgmSeg* Segmenting::View(int slot) const {
    if (!st_ || slot < 1 || slot > kSegmentingSlots) return nullptr;
    if (!st_->views().IsOpen(ViewKindId::SegmentingView, slot)) return nullptr;
    return dynamic_cast<frmPgmSeg*>(st_->views().Window(ViewKindId::SegmentingView, slot));
}

bool Segmenting::SegmentingViewOpen(int slot) const {
    return st_ && st_->views().IsOpen(ViewKindId::SegmentingView, slot);
}

void Segmenting::KeepSegmentingStartChannel(int channel) {
    if (st_) st_->views().handover().SegmentingStartChannel = static_cast<int16_t>(channel);
}

void Segmenting::OpenSegmentingView(int, const SegmentingStart& start) {
    // The channel panel's channel and marks become the views' hand-over; opening a view in the
    // first free slot empties the marks, which the start-up a millisecond later reads: they are
    // put back.
    ViewWindows& views = st_->views();
    // A start without a channel leaves the hand-over alone, so the marks already waiting there are
    // the ones carried to the new view.
    if (start.channel > 0) {
        views.handover().SegmentingStartChannel = static_cast<int16_t>(start.channel);
        views.handover().SubClipSOM = start.mark_in;
        views.handover().SubClipEOM = start.mark_out;
    }
    // Copied before the opening, since afterwards the hand-over no longer holds them.
    const Timecode som = views.handover().SubClipSOM;
    const Timecode eom = views.handover().SubClipEOM;
    if (views.OpenNewView(ViewKindId::SegmentingView) == 0) return;
    views.handover().SubClipSOM = som;
    views.handover().SubClipEOM = eom;
}

// A claim is refused only while another slot holds it and that slot's window is open with its
// batch still running. A claim left behind by a closed window or a finished batch is simply taken
// over, so a missed release cannot block later batches. The holder may claim again.
bool Segmenting::ClaimBatch(int view) {
    if (batch_view_ != 0 && batch_view_ != view && View(batch_view_) && View(batch_view_)->BatchRunning()) return false;
    batch_view_ = view;
    return true;
}

void Segmenting::ReleaseBatch(int view) {
    // Only the holder's release counts: once view 5 has taken over from view 3, a late release by
    // view 3 leaves the claim with view 5.
    if (batch_view_ == view) batch_view_ = 0;
}

void Segmenting::WirePopup() {
    MDIMain& m = st_->main_window();
    // The window is looked up at each click and not when the menu is wired, because
    // SegmentingPopupView changes with the grid that opened the menu. If that window has closed
    // meanwhile, the click does nothing.
    const auto on = [this](platform::Menu& item, void (frmPgmSeg::*fn)()) {
        item.OnClick = [this, fn] {
            if (frmPgmSeg* w = View(SegmentingPopupView)) (w->*fn)();
        };
    };
    on(m.menuSVPopPlay, &frmPgmSeg::PopupPlayPause);
    on(m.menuSVPopEdit, &frmPgmSeg::PopupEdit);
    on(m.menuSVPopDelete, &frmPgmSeg::PopupDelete);
    on(m.menuSVPopSC, &frmPgmSeg::PopupCreateSubclip);
    // The two marks share one method that takes an argument, which the helper above cannot pass:
    // false marks in, true marks out.
    m.menuSVPopMarkIn.OnClick = [this] {
        if (frmPgmSeg* w = View(SegmentingPopupView)) w->PopupMark(false);
    };
    m.menuSVPopMarkOut.OnClick = [this] {
        if (frmPgmSeg* w = View(SegmentingPopupView)) w->PopupMark(true);
    };
}

VideoStandard Segmenting::Standard() const { return StandardOf(st_->settings().general.VideoStandardPal); }

SegmentChannelFacts Segmenting::Channel(int channel) const {
    SegmentChannelFacts f;
    ServerLink& link = st_->link();
    // Without the shared facts the channel's state and clip are not looked up and keep their
    // defaults: flags false, clip points blank.
    if (!ReadListChannelFacts(link, channel, f)) return f;
    const ChannelView v = st_->decoders().View(channel);
    // State, record, locks and clip are each tested on their own, so a channel without clip
    // information still reports whether it is recording or online.
    if (v.state) {
        f.recording = v.state->Recording;
        f.playing = v.state->Playing;
    }
    if (const ChannelLinkRecord* r = v.record) {
        f.online = r->ChannelOnline;
        f.timecode = r->ChannelTimecode;
        f.loaded_id = r->ChannelLoadedID;
        f.loaded_id32 = r->ChannelLoadedID32;
    }
    if (const ChannelLockTable* locks = st_->roles().Find<ChannelLockTable>()) f.locked = locks->ChannelLocked(channel);
    if (const ClipInfoSlot* ci = v.clip) {
        f.clip_id = ci->ClipInfoID;
        f.clip_som = ci->ClipInfoSOM;
        f.clip_eom = ci->ClipInfoEOM;
        f.clip_kill_date = CleanIDText(ci->ClipInfoKillDate);
        f.clip_agency = CleanIDText(ci->ClipInfoAgency);
        f.clip_type = CleanIDText(ci->ClipInfoType);
    }
    return f;
}

// The last confirmed kill date is used unless it is blank; otherwise the date one month on from
// today by the station's clock.
std::string Segmenting::KillDateForImport() const {
    if (const ConfirmedKillDate* k = st_->roles().Find<ConfirmedKillDate>()) {
        const std::string last = k->LastConfirmedKillDate();
        if (!DigTrim(last).empty()) return last;
    }
    return ShortDateText(OneMonthOn(st_->loop().clock().LocalNow().ToDate()));
}

// --- The list files -----------------------------------------------------------------------------------

bool Segmenting::SaveSegmentList(int view) {
    frmPgmSeg* w = View(view);
    if (!w) return false;
    platform::Services& sv = st_->services();
    platform::FileDialogRequest rq = platform::FileKindDialog(st_->ProgramFolder(), kListFolder, kListExtension, "", true);
    rq.title = "Save Virtual Subclip File";
    rq.filter = kVscFilter;
    std::optional<std::string> path = sv.SaveFileDialog(rq);
    if (!path) return false;
    path = platform::WithExtension(*path, kListExtension);
    // The bias travels with the list so that a reader elsewhere can move the times.
    // OpenSegmentList asks the same function, so while the bias is unchanged a list comes back
    // with its times unshifted.
    const VscHeader header{w->lblID.Caption(), w->lblDes.Caption(), SystemTimeZoneBiasMinutes()};
    const std::string bytes = WriteVirtualSubclipFile(header, w->list.Rows());
    // Written beside the chosen file and renamed over it: a failed save leaves the old list whole
    // and this one modified.
    if (const std::optional<ListFileFailure> failure = WriteListFileBytes(*path, bytes)) {
        sv.MsgBox("Error! ( " + failure->description + ": " + *path + " ) ( " + std::to_string(failure->number) + " )",
                  platform::MsgButtons::OK, platform::MsgIcon::Critical, "Error");
        return false;
    }
    w->SetListModified(false);
    return true;
}

bool Segmenting::OpenSegmentList(int view, bool text_mode) {
    frmPgmSeg* w = View(view);
    if (!w) return false;
    platform::Services& sv = st_->services();
    platform::FileDialogRequest rq = platform::FileKindDialog(
        st_->ProgramFolder(), kListFolder, text_mode ? kTextImportExtension : kListExtension, "", false);
    rq.title = text_mode ? "Import TXT File" : "Open Virtual Subclip File";
    rq.filter = text_mode ? kTextFilter : kVscFilter;
    // A name that does not exist passes the dialog, and the read below then reports it in the
    // station's own error box.
    rq.file_must_exist = false;
    const std::optional<std::string> path = sv.OpenFileDialog(rq);
    if (!path) return false;
    // A file that cannot be read leaves the view's list (and whether it is saved) as it was; the
    // box names why (a missing file, no access, a folder) as the station numbers its file errors.
    std::string bytes;
    if (const std::optional<ListFileFailure> failure = ReadListFileBytes(*path, bytes)) {
        sv.MsgBox("Error! ( " + failure->description + ": " + *path + " ) ( " + std::to_string(failure->number) + " )",
                  platform::MsgButtons::OK, platform::MsgIcon::Critical, "Error");
        return false;
    }
    const VideoStandard standard = Standard();
    const SegmentChannelFacts cf = Channel(w->Channel());
    std::vector<SegmentFields> rows;
    if (!text_mode) {
        VscContents c = ReadVirtualSubclipFile(bytes, VscReader::Segmenting, SystemTimeZoneBiasMinutes(), standard);
        if (SegmentImportRenames) {
            // A reference into the per-view array: each row takes the ID after the last one given,
            // and the array keeps that last one, so the next import carries on from there. This
            // runs before the damage check, so the rows kept from a damaged file are renamed too.
            std::string& next = SegmentNextID[static_cast<size_t>(view)];
            for (SegmentFields& row : c.rows) {
                next = IncrementID(next, cf.max_id_length);
                row[segment_col::ID] = next;
            }
        }
        rows = std::move(c.rows);
        if (c.error) {
            // The rows before the damage are shown; the list stays unsaved.
            w->FillFromFile(rows);
            sv.MsgBox("Error! ( " + *c.error + " ) ( 62 )", platform::MsgButtons::OK, platform::MsgIcon::Critical, "Error");
            return false;
        }
    } else if (IsZtaMultiSegmentFile(bytes)) {
        // Both text forms come through the same dialog, so the content decides: only a file whose
        // second line does not mark it as a ZTA export is cut by the column settings.
        const SegmentImport z = ImportSegmentZta(bytes, standard, KillDateForImport(), kSegmentingImportRows);
        if (z.refused) {
            // Refused at line 11: the list the operator had stays, as does its modified flag.
            sv.MsgBox(std::string(kZtaNotMultiSegment), platform::MsgButtons::OK, platform::MsgIcon::None,
                      std::string(kZtaFileErrorTitle));
            return false;
        }
        rows = z.rows;
    } else {
        rows = ImportSegmentText(bytes, st_->settings().textImport, standard, KillDateForImport(), kSegmentingImportRows,
                                 false)
                   .rows;
    }
    // A file that yields no rows also arrives here and replaces the list with an empty one. The
    // flag is cleared after the fill, so that the filling itself does not leave the list counted
    // as modified.
    w->FillFromFile(rows);
    w->SetListModified(false);
    return true;
}

}  // namespace qvx
