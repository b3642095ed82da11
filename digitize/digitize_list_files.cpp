// The digitizing views' list files: the .vsc list saved and opened through the view's file
// dialogs, the fixed-column text import and the ZTA export, over the codec the segmenting views
// share (segment_lists/). A file is read whole before the list is touched, so a file that cannot
// be read, a damaged list or a refused export leaves the view's list and its flag as they were; a
// list is written to a new file beside the chosen one and renamed over it, so a failed save never
// leaves half a list where a whole one was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/dates.h"
#include "segment_lists/list_file_io.h"
#include "digitize/digitizing.h"
#include "digitize/digitizing_view.h"
#include "segment_lists/text_import.h"
#include "segment_lists/vsc_file.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

constexpr int kListTextError = 240;
constexpr int kListTextWarning = 206;
constexpr int kListTextVsc = 501;
constexpr int kListTextOpenVsc = 505;
constexpr int kListTextSaveVsc = 506;
constexpr int kListTextSaveSession = 548;
constexpr int kListTextImportTxt = 788;
constexpr int kListTextTextFile = 789;

}  // namespace

std::string Digitizing::DefaultKillDate() const {
    if (!DigTrim(LastKillDate).empty()) return LastKillDate;
    return ShortDateText(OneMonthOn(st_->loop().clock().LocalNow().ToDate()));
}

std::string Digitizing::FileErrorText(const ListFileFailure& failure) const {
    return st_->Text(kListTextError) + "! ( " + failure.description + " ) ( " + std::to_string(failure.number) + " )";
}

bool Digitizing::ReadListFileOrShow(const std::string& path, std::string& bytes) {
    const std::optional<ListFileFailure> failure = ReadListFileBytes(path, bytes);
    if (failure) ShowFileError(FileErrorText(*failure));
    return !failure;
}

void Digitizing::ShowFileError(const std::string& text) {
    st_->services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Critical, st_->Text(kListTextError));
}

// --- Save ----------------------------------------------------------------------------------------------

bool Digitizing::SaveDigitizeList(int view) {
    frmVTRDIG* w = View(view);
    if (!w) return false;
    platform::FileDialogRequest rq = platform::FileKindDialog(st_->ProgramFolder(), kListFolder, kListExtension,
                                                              DigitizeListFileName[static_cast<size_t>(view)], true);
    rq.title = st_->Text(kListTextSaveVsc);
    rq.filter = st_->Text(kListTextVsc) + " (*.vsc)|*.vsc";
    std::optional<std::string> path = st_->services().SaveFileDialog(rq);
    if (!path) return false;
    path = platform::WithExtension(*path, kListExtension);
    DigitizeListFileName[static_cast<size_t>(view)] = *path;
    if (const std::optional<std::string> failure = WriteDigitizeList(*path, view)) {
        ShowFileError(*failure);
        return false;
    }
    w->SetListModified(false);
    return true;
}

std::optional<std::string> Digitizing::WriteDigitizeList(const std::string& path, int view) {
    frmVTRDIG* w = View(view);
    if (!w) return std::nullopt;
    const VscHeader header{w->lblID.Caption(), w->lblDes.Caption(), SystemTimeZoneBiasMinutes()};
    const std::string bytes = WriteVirtualSubclipFile(header, w->list.Rows());
    if (const std::optional<ListFileFailure> f = WriteListFileBytes(path, bytes))
        return FileErrorText(*f);
    return std::nullopt;
}

// --- Open ----------------------------------------------------------------------------------------------

void Digitizing::OpenDigitizeList(int view, bool text_mode) {
    frmVTRDIG* w = View(view);
    if (!w) return;
    platform::Services& sv = st_->services();
    if (w->ListModified()) {
        // The list holds what nobody saved: the operator keeps it, drops it or stays.
        const platform::MsgAnswer a =
            sv.MsgBox(st_->Text(kListTextSaveSession) + "  (" + w->lblVTR.Caption() + ")", platform::MsgButtons::YesNoCancel,
                      platform::MsgIcon::Exclamation, st_->Text(kListTextWarning), 2);
        if (a == platform::MsgAnswer::Cancel || a == platform::MsgAnswer::None) return;
        if (a == platform::MsgAnswer::Yes && !SaveDigitizeList(view)) return;
    }
    platform::FileDialogRequest rq =
        platform::FileKindDialog(st_->ProgramFolder(), kListFolder, text_mode ? kTextImportExtension : kListExtension,
                                 DigitizeListFileName[static_cast<size_t>(view)], false);
    rq.title = st_->Text(text_mode ? kListTextImportTxt : kListTextOpenVsc);
    rq.filter = text_mode ? st_->Text(kListTextTextFile) + " (*.txt)|*.txt" : st_->Text(kListTextVsc) + " (*.vsc)|*.vsc";
    rq.file_must_exist = false;
    const std::optional<std::string> path = sv.OpenFileDialog(rq);
    if (!path) return;
    DigitizeListFileName[static_cast<size_t>(view)] = *path;
    const bool replaced = text_mode ? ImportDigitizeText(*path, view) : ReadDigitizeList(*path, view);
    if (replaced) w->SetListModified(false);
}

bool Digitizing::ReplaceList(int view, std::vector<SegmentFields> rows, bool by_start) {
    frmVTRDIG* w = View(view);
    if (!w) return false;
    w->SetUpDigitizeGrid();
    w->list.FillRows(rows, by_start);
    return true;
}

bool Digitizing::ReadDigitizeList(const std::string& path, int view) {
    frmVTRDIG* w = View(view);
    if (!w) return false;
    std::string bytes;
    if (!ReadListFileOrShow(path, bytes)) return false;
    VscContents c = ReadVirtualSubclipFile(bytes, VscReader::Digitizing, SystemTimeZoneBiasMinutes(), Standard());
    if (c.error) {
        // A damaged list is not half-read into the view: the list the operator had stays.
        ShowFileError(st_->Text(kListTextError) + "! ( " + *c.error + " ) ( 62 )");
        return false;
    }
    if (!c.rows.empty()) DigitizeNextID[static_cast<size_t>(view)] = c.rows.back()[segment_col::ID];
    // A record without an ID is no row of a list (the writer never writes one).
    std::erase_if(c.rows, [](const SegmentFields& r) { return DigTrim(r[segment_col::ID]).empty(); });
    ReplaceList(view, std::move(c.rows), true);
    w->list.Grid.SetCol(segment_col::StartTC);
    w->list.Grid.SetColSel(segment_col::StartTC);
    return true;
}

bool Digitizing::ImportDigitizeText(const std::string& path, int view) {
    frmVTRDIG* w = View(view);
    if (!w) return false;
    std::string bytes;
    if (!ReadListFileOrShow(path, bytes)) return false;
    if (IsZtaMultiSegmentFile(bytes)) return ImportDigitizeZTA(path, view);
    SegmentImport in = ReadDigitizeTextRows(bytes, st_->settings().textImport, Standard(), DefaultKillDate());
    if (!in.rows.empty()) DigitizeNextID[static_cast<size_t>(view)] = in.last_id;
    ReplaceList(view, in.rows, false);
    MarkUntypeable(view, in.rows);
    return true;
}

bool Digitizing::ImportDigitizeZTA(const std::string& path, int view) {
    frmVTRDIG* w = View(view);
    if (!w) return false;
    std::string bytes;
    if (!ReadListFileOrShow(path, bytes)) return false;
    SegmentImport in = ReadDigitizeZtaRows(bytes, Standard(), DefaultKillDate());
    if (in.refused) {
        // Refused at line 11: the list the operator had stays, and so does its flag.
        st_->services().MsgBox(std::string(kZtaNotMultiSegment), platform::MsgButtons::OK, platform::MsgIcon::None,
                               std::string(kZtaFileErrorTitle));
        return false;
    }
    ReplaceList(view, in.rows, false);
    MarkUntypeable(view, in.rows);
    return true;
}

// Rows the run's row check refuses on this channel's domain (an ID typing could not have entered, a
// description its server cannot keep): the operator hears of them now, while the list can be edited.
void Digitizing::MarkUntypeable(int view, const std::vector<SegmentFields>& rows) {
    frmVTRDIG* w = View(view);
    if (!w || Channel(w->Channel()).unicode) return;
    std::string ids;
    int count = 0;
    for (const SegmentFields& r : rows) {
        if (IdTypeable(DigTrim(r[segment_col::ID])) && DescriptionKeptByServer(r[segment_col::Description])) continue;
        if (++count <= 10) ids += (ids.empty() ? "" : ", ") + r[segment_col::ID];
    }
    if (count == 0) return;
    if (count > 10) ids += ", ...";
    st_->services().MsgBox(std::to_string(count) +
                               " imported row(s) hold an ID that cannot be typed here or a description the server "
                               "cannot keep; they will not be digitized until they are edited: " + ids,
                           platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_->Text(kListTextWarning));
}

}  // namespace qvx
