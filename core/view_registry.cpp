/*
 * Builds the fixed list of layout windows and ties each kind of view to the callbacks that report
 * or restore its window. The constructor expands the kind table into one entry per window, then
 * lays a second list of pointers over the same entries in restore order. Report and Restore take
 * such an entry, find the callback by its kind and pass its slot along. A callback that is absent
 * or throws a standard exception affects only its own view.
 */
#include "core/view_registry.h"

#include <exception>

namespace qvx {

namespace {

using K = ViewKindId;
using Keys = LayoutKeys;
using H = RestoreHandling;

// In ViewKindId order, which is the order a save writes the views.
constexpr std::array<ViewKind, kViewKindCount> kViewKinds{{
    {K::ServerView, "SV_View_", "frmSRV", 12, Keys::All, H::Slot, 96},
    {K::VtrView, "VTR_View_", "frmVTR", 8, Keys::All, H::Slot, 16},
    {K::RouterView, "Router_View", "frmRTR", 0, Keys::Position, H::OwnSize, 0},
    {K::ProcPanel, "TBX510_View", "frmPROC", 0, Keys::All, H::Unit, 16},
    {K::Kv2Panel, "KV2_View", "frmKV2", 0, Keys::All, H::Unit, 16},
    {K::SegmentingView, "Segmenting_View_", "frmPgmSeg", 12, Keys::All, H::Slot, 96},
    {K::DigitizingView, "Digitizing_View_", "frmVTRDIG", 8, Keys::All, H::Slot, 16},
    {K::OverallServerView, "Overall_Server_View", "frmOASRV", 0, Keys::Position, H::OwnSize, 0},
    {K::OverallVtrView, "Overall_VTR_View", "frmOAVTR", 0, Keys::Position, H::OwnSize, 0},
    {K::RemSpaceView, "RemSpace_View", "frmHDSpace", 0, Keys::Position, H::OwnSize, 0},
    {K::RemSpaceTwoView, "RemSpace_View_Two", "frmHDSpace2", 0, Keys::Position, H::OwnSize, 0},
    {K::SpotBaseView, "VozavIvav_View", "frmSpotBase", 0, Keys::PositionAndSize, H::ShownHidden, 0},
    {K::EventView, "EventBase_View", "frmEvent", 0, Keys::PositionAndSize, H::ShownHidden, 0},
    {K::GangView, "Gang_View", "frmGang", 0, Keys::Position, H::OwnSize, 0},
    {K::QcView, "QC_View", "frmQC", 0, Keys::Position, H::OwnSize, 0},
}};

// The restore's step table: kinds in the order their windows are restored.
constexpr std::array<ViewKindId, kViewKindCount> kRestoreOrder{
    K::ServerView, K::VtrView, K::RouterView, K::ProcPanel, K::Kv2Panel, K::SpotBaseView,
    K::EventView, K::RemSpaceView, K::OverallServerView, K::OverallVtrView, K::SegmentingView,
    K::DigitizingView, K::GangView, K::QcView, K::RemSpaceTwoView,
};

// The enum value is the position in the kind table and in both callback arrays, so a kind added to
// or moved in the enum must take the same place in kViewKinds, or Kind() returns another kind's
// row.
std::size_t Index(ViewKindId id) { return static_cast<std::size_t>(id); }

// Folds only ASCII a to z, by subtracting 32 ('v', 118, becomes 'V', 86), so the result does not
// depend on the locale; the names in the kind table are all ASCII.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

ViewRegistry::ViewRegistry() : kinds_(kViewKinds) {
    save_order_.reserve(kLayoutViewCount);
    for (const ViewKind& k : kinds_) {
        if (k.slot_count == 0) {
            save_order_.push_back({&k, 0, std::string(k.name)});
            continue;
        }
        for (int slot = 1; slot <= k.slot_count; ++slot)
            save_order_.push_back({&k, slot, std::string(k.name) + std::to_string(slot)});
    }
    // save_order_ must be complete before this point: the steps point at its elements, and a later
    // reallocation would leave them dangling.
    restore_steps_.reserve(kLayoutViewCount);
    // Windows of one kind keep their slot order: steps 1 to 12 are SV_View_1 to SV_View_12, 13 to
    // 20 the VTR views, 21 Router_View, and 51 RemSpace_View_Two.
    for (ViewKindId id : kRestoreOrder)
        for (const LayoutView& v : save_order_)
            if (v.kind->id == id) restore_steps_.push_back(&v);
}

const ViewKind& ViewRegistry::Kind(ViewKindId id) const { return kinds_[Index(id)]; }

const LayoutView* ViewRegistry::RestoreStep(int step) const {
    if (step < 1 || step > static_cast<int>(restore_steps_.size())) return nullptr;
    return restore_steps_[static_cast<std::size_t>(step - 1)];
}

const LayoutView* ViewRegistry::FindView(std::string_view view_name) const {
    for (const LayoutView& v : save_order_)
        if (SameName(v.name, view_name)) return &v;
    return nullptr;
}

void ViewRegistry::SetReporter(ViewKindId id, Reporter reporter) {
    reporters_[Index(id)] = std::move(reporter);
}

void ViewRegistry::SetRestorer(ViewKindId id, Restorer restorer) {
    restorers_[Index(id)] = std::move(restorer);
}

ViewPlacement ViewRegistry::Report(const LayoutView& view) const {
    if (view.kind == nullptr) return {};
    const Reporter& r = reporters_[Index(view.kind->id)];
    if (!r) return {};
    try {
        return r(view.slot);
    } catch (const std::exception&) {
        return {};   // a view that cannot say where it is saves as closed
    }
}

bool ViewRegistry::Restore(const LayoutView& view, const ScreenLayoutEntry& entry) const {
    if (view.kind == nullptr) return false;
    const Restorer& r = restorers_[Index(view.kind->id)];
    if (!r) return false;
    try {
        r(view.slot, entry);
        // True says only that the restorer ran to its end; it returns nothing that could tell what
        // became of the window.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qvx
