/*
 * Shows how much recording room is left on the server behind one channel, in two views: one with a
 * single time figure, one with capacity, free and used space and the time left at two chosen bit
 * rates. Both read the channel from the shared ChannelOverviews object, so a choice made in one
 * view reaches the other through FollowChannel. A request goes out on load, on a channel change
 * and on each timer tick. The answers come back separately, through a presenter in the first view
 * and a channel event in the second, and are written to the controls by their ViewControl name.
 * Each view therefore sets up its receiver before it asks, and stops its timer before it drops the
 * receiver.
 */
#include "panels/remaining_space_views.h"

#include <algorithm>

#include "core/string_table.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/channel_overviews.h"
#include "panels/panel_look.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;
using namespace panel_colour;

constexpr int kSpaceTitleHeight = 315;

constexpr platform::Color kSpaceWindowBack = panel_colour::kPanelBack;
constexpr platform::Color kTitleBack = Rgb(24, 26, 30);

// The rate lists' first choices: rate A 50 Mbs; rate B 100 Mbs, or 220 Mbs on a Pellam station.
constexpr int kRateAFirst = 5;          // "50 Mbs"
constexpr int kRateBFirst = 10;         // "100 Mbs"
constexpr int kRateBFirstPellam = 22;   // "220 Mbs"

}  // namespace

// Turns a position in the rate lists into its text; a position outside the table gives an empty
// string. The 25 at position 2 breaks the even steps, and from position 3 on the rate is ten times
// the position: 5 gives "50 Mbs", 22 gives "220 Mbs". The first-choice constants above are such
// positions, so they must be adjusted when a rate is inserted before them.
std::string BitRateEntry(int index) {
    static constexpr int kRates[kBitRateCount] = {10,  20,  25,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                                  130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250};
    if (index < 0 || index >= kBitRateCount) return "";
    return std::to_string(kRates[index]) + " Mbs";
}

// --- What both views share ----------------------------------------------------------------------

RemainingSpaceViewBase::RemainingSpaceViewBase(Station& station, ChannelOverviews& overviews, ViewKindId kind,
                                               std::string name, int width, int height)
    : ViewForm(station, kind, std::move(name)),
      timeStatus(station.loop(), kRemainingSpacePollMs, false),
      overviews_(overviews),
      server_(overviews.server()) {
    // The qualifier is needed because this class has its own SetCaption, which writes to a figure
    // and hides the form's.
    ViewForm::SetCaption(kind == ViewKindId::RemSpaceTwoView ? ViewTitle(kind)
                                                             : std::string(StringTable::Station().Text(kRemainingSpaceTitle)));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(kSpaceWindowBack);
    Move(0, 0, width, height);

    picFORM.SetBorderStyle(0);
    picFORM.SetBackColor(kTitleBack);
    imgFORM.SetStretch(true);
    imgFORM.SetPicture(platform::kPicTitleInactive);
    StylePanelText(lblFORM, 9, platform::kWhite, true);
    imgEXIT.SetStretch(true);
    imgEXIT.SetPicture(platform::kPicExit);
    imgEXIT.SetMousePointer(platform::kPointerHand);
    imgEXIT.SetToolTipText("Close");

    StylePanelText(lblSVCap, 8, kCaptionGrey);
    StylePanelText(lblSV, 11, kValueText, true);
    // The up arrow goes to the next lower channel number: a range from 96 down to 1.
    UpDownSV.SetRange(kMaxChannel, 1);
    UpDownSV.SetToolTipText("Channel");

    panel_look::WireViewTitleBar(*this, imgFORM, lblFORM, imgEXIT);
    lblSV.OnMouseDown = [this](int, int, int, int) { Activate(); };
    // Connected after the range is set, so nothing in the set-up above can reach UpDownSV_Change
    // and choose a channel.
    UpDownSV.OnChange = [this] { UpDownSV_Change(); };
    timeStatus.OnTimer = [this] { SendRequest(); };
}

int RemainingSpaceViewBase::Channel() const { return overviews_.RemainingSpaceChannel(); }

// Places the controls both views have, for a view w units wide. At w = 4200 the title picture ends
// at 3780 and the close button spans 3855 to 4110; the channel name ends at 3600 and the arrows
// start at 3720. The lower limit of 0 keeps a narrow view from getting negative widths.
void RemainingSpaceViewBase::LayoutTitle(int w) {
    picFORM.Move(0, 0, w, kSpaceTitleHeight);
    imgFORM.Move(0, 0, std::max(0, w - 420), kSpaceTitleHeight);
    lblFORM.Move(120, 23, std::max(0, w - 660), 270);
    imgEXIT.Move(w - 345, 30, 255, 255);
    lblSVCap.Move(180, 525, 900, 240);
    lblSV.Move(1080, 465, std::max(0, w - 1080 - 600), 345);
    UpDownSV.Move(w - 480, 450, 300, 360);
}

void RemainingSpaceViewBase::LoadChannel() {
    // The data view's title says which of the two views it is, as its menu entry does: two views
    // of one channel side by side are otherwise told apart only by their figures.
    lblFORM.SetCaption(kind() == ViewKindId::RemSpaceTwoView
                           ? ViewTitle(kind())
                           : std::string(StringTable::Station().Text(kRemainingSpaceTitle)));
    // Called before ShowChannel, so that the channel is read only after the overviews have dealt
    // with the opening.
    overviews_.OpeningRemainingSpaceView();
    ShowChannel();
}

void RemainingSpaceViewBase::ShowChannel() {
    const int c = Channel();
    // SetValue can raise OnChange. The flag makes UpDownSV_Change ignore it; otherwise showing a
    // channel would count as the operator choosing one.
    showing_channel_ = true;
    UpDownSV.SetValue(c);
    showing_channel_ = false;
    const auto& labels = st_.settings().channels.ChannelLabel;
    // The label table is indexed by the channel number itself, so it needs kMaxChannel + 1
    // entries. A number outside 0 to kMaxChannel shows an empty name.
    lblSV.SetCaption(c >= 0 && c <= kMaxChannel ? labels[static_cast<size_t>(c)] : std::string());
}

// Sends a request without waiting for the timer, and is also what switches the timer on. Receivers
// must be in place before it is called.
void RemainingSpaceViewBase::AskNow() {
    SendRequest();
    // Restarted, so that the next tick comes a full period after this request.
    timeStatus.SetEnabled(false);
    timeStatus.SetEnabled(true);
}

void RemainingSpaceViewBase::UpDownSV_Change() {
    if (showing_channel_) return;
    overviews_.ChooseRemainingSpaceChannel(UpDownSV.Value(), this);
    // This view and the other open one now show the channel (FollowChannel).
}

// Writes a figure by its control name. A control this view does not have yields a null label and
// is ignored, so a sender need not know which view it is writing to.
void RemainingSpaceViewBase::SetCaption(ViewControl control, int, std::string_view text) {
    if (platform::Label* l = FigureLabel(control)) l->SetCaption(std::string(text));
}

std::string RemainingSpaceViewBase::Text(ViewControl control, int) const {
    // The lookups are not const because they hand out controls that can be changed; here they are
    // only read. The rate lists come first, so cmbA gives the chosen entry, such as "50 Mbs".
    auto* self = const_cast<RemainingSpaceViewBase*>(this);
    if (platform::ComboBox* c = self->RateList(control)) return c->Text();
    if (platform::Label* l = self->FigureLabel(control)) return l->Caption();
    return "";
}

void RemainingSpaceViewBase::SetValue(ViewControl control, int, int value) {
    // The bar counts in percent, so 104 is shown as 100 and -3 as 0. A view without a bar ignores
    // the call.
    if (control == ViewControl::progBar)
        if (platform::ProgressBar* b = Bar()) b->SetValue(std::clamp(value, 0, 100));
}

// --- frmHDSpace ----------------------------------------------------------------------------------

frmHDSpace::frmHDSpace(Station& station, ChannelOverviews& overviews)
    : RemainingSpaceViewBase(station, overviews, ViewKindId::RemSpaceView, "frmHDSpace", 4200, 1950) {
    StylePanelText(lblSPACECap, 8, kCaptionGrey);
    StylePanelText(lblSPACE, 20, kTimecodeText, true, platform::Alignment::Center, "Courier New");
    LayoutTitle(Width());
    lblSPACECap.Move(180, 960, 3000, 240);
    lblSPACE.Move(120, 1185, Width() - 240, 630);
    lblSPACE.OnMouseDown = [this](int, int, int, int) { Activate(); };
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
}

frmHDSpace::~frmHDSpace() = default;

void frmHDSpace::Form_Load() {
    LoadChannel();
    // The presenter is created and pointed at the channel before AskNow, so it is there when the
    // answer arrives.
    presenter_ = std::make_unique<RemainingTimePresenter>(server_.decoders, *this);
    presenter_->Show(Channel());
    AskNow();
}

void frmHDSpace::Form_Unload() {
    // The timer stops first, so no further request goes out once the presenter is gone.
    timeStatus.SetEnabled(false);
    presenter_.reset();
}

void frmHDSpace::FollowChannel() {
    ShowChannel();
    // Emptied at once, so the previous channel's time does not stand under the new name until an
    // answer comes. The presenter is absent before loading and after unloading, hence the test
    // below.
    lblSPACE.SetCaption("");
    if (presenter_) presenter_->Show(Channel());
    AskNow();
}

void frmHDSpace::SendRequest() {
    server_.link.SendChannelCommand(Channel(), server_command::kRemainingTime, request_tag::kOrdinary, false);
}

platform::Label* frmHDSpace::FigureLabel(ViewControl control) {
    return control == ViewControl::lblSPACE ? &lblSPACE : nullptr;
}

// --- frmHDSpace2 ---------------------------------------------------------------------------------

frmHDSpace2::frmHDSpace2(Station& station, ChannelOverviews& overviews)
    : RemainingSpaceViewBase(station, overviews, ViewKindId::RemSpaceTwoView, "frmHDSpace2", 5400, 3780) {
    LayoutTitle(Width());
    // The used share: its percentage over a bar.
    StylePanelText(lblPercent, 10, kValueText, true, platform::Alignment::Center);
    lblPercent.Move(180, 930, Width() - 360, 270);
    progBar.Move(180, 1215, Width() - 360, 255);
    // The three figures in megabits.
    int top = 1560;
    // The rows lie 300 units apart, at 1560, 1860 and 2160. In a view 5400 wide the values end at
    // 1500 + 3720 = 5220, level with the right end of the bar.
    for (auto [cap, value] : {std::pair{&lblCapacityCap, &lblCapacity}, std::pair{&lblFreeCap, &lblFree},
                              std::pair{&lblUsedCap, &lblUsed}}) {
        StylePanelText(*cap, 8, kCaptionGrey);
        cap->Move(180, top + 15, 1320, 240);
        StylePanelText(*value, 9, kValueText, true, platform::Alignment::Right, "Courier New");
        value->Move(1500, top, Width() - 1680, 270);
        top += 300;
    }
    // The record time left at the two rates.
    StylePanelText(lblRateCap, 8, kCaptionGrey);
    lblRateCap.Move(180, 2535, 3000, 240);
    top = 2820;
    for (auto [list, value] : {std::pair{&cmbA, &lblA}, std::pair{&cmbB, &lblB}}) {
        list->SetStyle(platform::ComboStyle::DropdownList);
        list->Move(180, top, 1500, 315);
        StylePanelText(*value, 11, kTimecodeText, true, platform::Alignment::Right, "Courier New");
        value->Move(1860, top - 8, Width() - 2040, 345);
        top += 420;
    }
    cmbA.SetToolTipText("Bit rate A");
    cmbB.SetToolTipText("Bit rate B");
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    // A rate chosen asks at once; the 3 s round goes on at its own time.
    cmbA.OnClick = [this] {
        if (!showing_channel_) SendRequest();
    };
    cmbB.OnClick = [this] {
        if (!showing_channel_) SendRequest();
    };
}

// Unsubscribes here as well, in case the form is destroyed without an unload; the event list would
// otherwise keep calling an object that no longer exists.
frmHDSpace2::~frmHDSpace2() { server_.decoders.Events().UnsubscribeAll(*this); }

void frmHDSpace2::Form_Load() {
    LoadChannel();
    // Selecting the first rates can raise OnClick on the lists. The flag holds those requests
    // back, and AskNow sends a single one when everything is ready.
    showing_channel_ = true;
    for (platform::ComboBox* list : {&cmbA, &cmbB}) {
        // Emptied first, so that loading the form again does not list the rates twice.
        list->Clear();
        for (int i = 0; i < kBitRateCount; ++i) list->AddItem(BitRateEntry(i));
    }
    cmbA.SetListIndex(kRateAFirst);
    cmbB.SetListIndex(st_.settings().general.PellamMode ? kRateBFirstPellam : kRateBFirst);
    showing_channel_ = false;
    Subscribe();
    AskNow();
}

void frmHDSpace2::Form_Unload() {
    timeStatus.SetEnabled(false);
    server_.decoders.Events().UnsubscribeAll(*this);
    subscribed_ = 0;
}

// Drops the earlier subscription before taking the new one, so the view listens to one channel at
// a time. It must run again whenever the channel changes; a subscribed_ of 0 means none is held.
void frmHDSpace2::Subscribe() {
    ChannelEvents& events = server_.decoders.Events();
    events.UnsubscribeAll(*this);
    subscribed_ = Channel();
    events.Subscribe(subscribed_, *this);
}

void frmHDSpace2::ClearFigures() {
    for (platform::Label* l : {&lblA, &lblB, &lblUsed, &lblFree, &lblCapacity, &lblPercent}) l->SetCaption("");
    progBar.SetValue(0);
}

// The order matters: the old figures are cleared and the subscription moved before the request
// goes out, so the new channel's answer finds both ready.
void frmHDSpace2::FollowChannel() {
    ShowChannel();
    ClearFigures();
    Subscribe();
    AskNow();
}

// The request carries no bit rate. Choosing another rate simply asks again, and the figures are
// rewritten when the answer arrives.
void frmHDSpace2::SendRequest() {
    server_.link.SendChannelCommand(Channel(), server_command::kDiskSpace, kDiskSpaceRequestTag, false);
}

void frmHDSpace2::ChannelChanged(int channel, ChannelChange what) {
    // Only the shown channel's answers: a late answer of the channel shown before must not put its
    // server's figures under this channel's name.
    if (channel != Channel() || !Names(what, ChannelChange::DiskSpace)) return;
    const ChannelReadings* r = server_.View(channel).readings;
    // Without a disk space reading the figures stay as they are.
    if (!r || !r->Space) return;
    const auto& offsets = st_.settings().general.RemainingSpaceOffset;
    // The view passes itself as the target, and the figures are written through its ViewControl
    // methods.
    qvx::ShowDiskSpace(*this, *r->Space, offsets[1], offsets[2]);
}

platform::Label* frmHDSpace2::FigureLabel(ViewControl control) {
    switch (control) {
        case ViewControl::lblPercent: return &lblPercent;
        case ViewControl::lblUsed: return &lblUsed;
        case ViewControl::lblFree: return &lblFree;
        case ViewControl::lblCapacity: return &lblCapacity;
        case ViewControl::lblA: return &lblA;
        case ViewControl::lblB: return &lblB;
        // The null result is what makes SetCaption ignore a control this view lacks and Text
        // return an empty string for it.
        default: return nullptr;
    }
}

platform::ComboBox* frmHDSpace2::RateList(ViewControl control) {
    if (control == ViewControl::cmbA) return &cmbA;
    if (control == ViewControl::cmbB) return &cmbB;
    return nullptr;
}

}  // namespace qvx
