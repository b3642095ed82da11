#include "label_editor/label_editor.h"

#include <fstream>

#include "forms/forms_pictures.h"
#include "label_editor/about_box.h"
#include "label_editor/main_window.h"

namespace tessary {

LabelEditor::LabelEditor(platform::EventLoop& loop, platform::Services& services)
    : loop_(loop), services_(services), program_folder_(services.ProgramFolder()) {
    main_ = std::make_unique<frmMain>(*this);
    about_ = std::make_unique<frmAbout>(*this);
    main_->AfterUnload = [this] { MainUnloaded(); };
}

LabelEditor::~LabelEditor() {
    // The windows go before the desktop they belong to.
    about_.reset();
    main_.reset();
}

void LabelEditor::Start() {
    ended_ = false;
    main_->Show();
}

void LabelEditor::MainUnloaded() {
    if (about_->Loaded()) about_->Unload();
    ended_ = true;
    // Not from inside the window's own events: whoever ends the program may destroy us.
    loop_.Post([this] {
        if (OnEnded) OnEnded();
    });
}

void LabelEditor::LoadRouterLabelLists() {
    last_load_ = qvx::LoadRouterLabelLists(program_folder_, tables_);
    // What a damaged or unreadable list holds beyond what was read is kept by the first save.
    not_read_whole_.clear();
    for (const qvx::ListFileReport& f : last_load_.files)
        if (qvx::ListNotReadWhole(f.result.end)) not_read_whole_.push_back(f.file);
}

void LabelEditor::LoadIcons() {
    icons_.clear();
    for (std::string& name : qvx::ListRouterIcons(program_folder_)) {
        RouterIcon icon;
        const std::filesystem::path path = qvx::RouterIconPath(program_folder_, name);
        icon.loadable = LooksLikeIconFile(path);
        // A file that is no icon still gets its entry (records may name it and must keep it),
        // drawn with the error picture so that the operator sees which file is broken.
        icon.picture = icon.loadable ? desktop_.RegisterPictureFile(path.string()) : platform::kPicError;
        icon.name = std::move(name);
        icons_.push_back(std::move(icon));
    }
}

bool LabelEditor::WriteRouterLabelLists() {
    const qvx::WriteReport report = qvx::WriteRouterLabelLists(program_folder_, tables_, not_read_whole_);
    // A list written now holds the tables: later saves of this run replace it without a copy.
    for (const std::string& written : report.written) std::erase(not_read_whole_, written);
    if (report.ok()) {
        ListsChanged = false;
        return true;
    }
    std::string text = "The router label lists could not all be saved.";
    for (const auto& f : report.failed) text += "\r" + f.file + ": " + f.reason;
    text += "\rThese files were left as they were; the changes are kept in the editor.";
    services_.MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Critical, "Error");
    return false;
}

bool LooksLikeIconFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[6] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    const int type = h[2] | (h[3] << 8);
    const int count = h[4] | (h[5] << 8);
    if (h[0] != 0 || h[1] != 0 || (type != 1 && type != 2) || count < 1) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size >= 6u + 16u * static_cast<unsigned>(count);
}

}  // namespace tessary
