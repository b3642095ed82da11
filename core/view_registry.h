// The view windows a screen layout records: the 15 kinds of view the main window can open (51
// windows counting the slots of the multi-instance views), each with its section name in
// SCREEN.INI, the keys it keeps there, and how a layout restore brings it back.
//
// The registry is filled in two stages. The kinds themselves, with their names and keys, are
// fixed and registered by the constructor, so the layout file's format does not depend on which
// views are built. Each view's subsystem then installs, for its kind,
//   - a reporter: where its window stands now (open flag, place and size in twips, channel), read
//     by every layout save; a kind without a reporter saves as closed;
//   - a restorer: what to do with one section of a layout being restored (open, place, switch,
//     close), called by the main window's restore, one view per tick, in restore-step order.
//
// Views of a layout, in the order a save writes them:
//   section                  window      keys                               Channel holds
//   SV_View_1..12            frmSRV      Open Left Top Height Width Channel server channel 0..96
//   VTR_View_1..8            frmVTR      all six                            tape deck 1..16
//   Router_View              frmRTR      Open Left Top                      -
//   TBX510_View              frmPROC     all six                            processing amplifier 1..16
//   KV2_View                 frmKV2      all six                            converter 1..16
//   Segmenting_View_1..12    frmPgmSeg   all six                            server channel 1..96
//   Digitizing_View_1..8     frmVTRDIG   all six                            tape deck 1..16
//   Overall_Server_View      frmOASRV    Open Left Top                      -
//   Overall_VTR_View         frmOAVTR    Open Left Top                      -
//   RemSpace_View            frmHDSpace  Open Left Top                      -
//   RemSpace_View_Two        frmHDSpace2 Open Left Top                      -
//   VozavIvav_View           frmSpotBase Open Left Top Height Width         -
//   EventBase_View           frmEvent    Open Left Top Height Width         -
//   Gang_View                frmGang     Open Left Top                      -
//   QC_View                  frmQC       Open Left Top                      -
// A restore visits them in another order (its step table, RestoreStep below): the channel panels,
// tape-deck views, router panel, processing-amplifier and converter panels, SpotBase, EventBase,
// remaining-space view, the two overall views, segmenting and digitizing views, gang, QC and the
// second remaining-space view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

enum class ViewKindId {
    ServerView, VtrView, RouterView, ProcPanel, Kv2Panel, SegmentingView, DigitizingView,
    OverallServerView, OverallVtrView, RemSpaceView, RemSpaceTwoView, SpotBaseView, EventView,
    GangView, QcView,
};
inline constexpr int kViewKindCount = 15;
inline constexpr int kLayoutViewCount = 51;   // sections of one layout, restore steps 1..51

// The keys a view keeps: Open, Left, Top; then Height and Width; then Channel.
enum class LayoutKeys { Position, PositionAndSize, All };

// How a restore treats the view:
//   Slot        multi-instance views: the slot the section names, its selection from Channel
//   Unit        processing-amplifier and converter panels: one window, its unit from Channel
//   ShownHidden SpotBase and EventBase views, which stay loaded and are shown and hidden
//   OwnSize     windows placed at Left, Top that keep their own size
enum class RestoreHandling { Slot, Unit, ShownHidden, OwnSize };

struct ViewKind {
    ViewKindId id;
    std::string_view name;     // the section's view name, or its stem before the slot number
    std::string_view window;   // the window class ("frmSRV"), for readers and messages
    int slot_count;            // 0 a single window; else slots 1..slot_count
    LayoutKeys keys;
    RestoreHandling handling;
    int16_t channel_limit;     // highest Channel a restore selects (above it: 1); 0 no Channel

    bool HasSize() const { return keys != LayoutKeys::Position; }
    bool HasChannel() const { return keys == LayoutKeys::All; }
};

// One view's section of a layout as it is read back: every key with the restore's default when
// missing (Open closed, positions and sizes 0, Channel 1). Positions and sizes in twips relative
// to the main window's client area; Channel as stored (the restore limits it).
struct ScreenLayoutEntry {
    bool Open = false;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int16_t Channel = 1;
    friend bool operator==(const ScreenLayoutEntry&, const ScreenLayoutEntry&) = default;
};

// What a view reports for a save: whether its window is open, where it stands and what it shows.
// For a closed view the rest is not used.
struct ViewPlacement {
    bool open = false;
    double left = 0, top = 0, height = 0, width = 0;   // twips
    int16_t channel = 1;
};

// One window of a layout: a kind and, for a multi-instance view, its slot.
struct LayoutView {
    const ViewKind* kind = nullptr;
    int slot = 0;          // 1.. for multi-instance views, 0 for single windows
    std::string name;      // "SV_View_1", "Router_View": the section name after the prefix
};

class ViewRegistry {
public:
    using Reporter = std::function<ViewPlacement(int slot)>;
    using Restorer = std::function<void(int slot, const ScreenLayoutEntry& entry)>;

    ViewRegistry();
    // Holds pointers into itself.
    ViewRegistry(const ViewRegistry&) = delete;
    ViewRegistry& operator=(const ViewRegistry&) = delete;

    const ViewKind& Kind(ViewKindId id) const;
    const std::array<ViewKind, kViewKindCount>& Kinds() const { return kinds_; }

    // The 51 windows in the order a save writes them.
    const std::vector<LayoutView>& SaveOrder() const { return save_order_; }
    // The window of restore step 1..51; nothing for any other step (52 ends a restore).
    const LayoutView* RestoreStep(int step) const;
    // The window of a section's view name ("SV_View_5"), letter case ignored; nothing when none.
    const LayoutView* FindView(std::string_view view_name) const;

    void SetReporter(ViewKindId id, Reporter reporter);
    void SetRestorer(ViewKindId id, Restorer restorer);

    // The view's report; closed when its kind has no reporter or the reporter fails.
    ViewPlacement Report(const LayoutView& view) const;
    // Hands a restored section to the view's restorer; false when its kind has none (or it
    // failed: a restore step never stops the restore).
    bool Restore(const LayoutView& view, const ScreenLayoutEntry& entry) const;

private:
    std::array<ViewKind, kViewKindCount> kinds_;
    std::array<Reporter, kViewKindCount> reporters_;
    std::array<Restorer, kViewKindCount> restorers_;
    std::vector<LayoutView> save_order_;
    std::vector<const LayoutView*> restore_steps_;
};

}  // namespace qvx
