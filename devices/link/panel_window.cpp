/*
 * Base behaviour of the device panels. PanelWindow routes the form's events to methods that the
 * concrete panel fills in, and UnitPanelWindow adds the title bar, the two size toggles and the
 * selection of its unit as the active device on activation.
 */
#include "devices/link/panel_window.h"

#include <utility>

#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

PanelWindow::PanelWindow(Station& station, ViewKindId kind, std::string name, int width, int height,
                         platform::Color back)
    : ViewForm(station, kind, std::move(name)) {
    SetCaption(ViewTitle(kind));
    SetBorderStyle(platform::BorderStyle::None);
    SetBackColor(back);
    // The size is set before OnResize is connected, so it does not reach Layout while the concrete
    // panel is still unbuilt.
    Move(0, 0, width, height);
    // Nothing raises these before the panel is built: it is shown (and loaded) only afterwards.
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnResize = [this] { Layout(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
}

void PanelWindow::ShowTitleActive(bool active) { ShowPanelTitleActive(TitleBar(), active); }

// Going through an empty caption makes the second call a real change even when the label equals
// the text already shown.
void PanelWindow::RedrawTitleCaption(const std::string& label) {
    lblFORM.SetCaption("");
    lblFORM.SetCaption(label);
}

void PanelWindow::ReleaseSearchKnob() {
    if (SearchKnob* knob = st_.roles().Find<SearchKnob>()) knob->ReleaseSearchKnob();
}

// A panel starts wide and short; the title bar's size buttons toggle each dimension from there.
UnitPanelWindow::UnitPanelWindow(Station& station, ViewKindId kind, std::string name, platform::Color back,
                                 const PanelSizes& sizes, const PanelTitleGeometry& title)
    : PanelWindow(station, kind, std::move(name), sizes.wide_width, sizes.short_height, back),
      sizes_(sizes),
      title_(title) {
    StylePanelTitleBar(TitleBar());
    WirePanelTitleBar(*this, TitleBar(), [this] { imgSIZE_Click(); }, [this] { imgSize2_Click(); });
}

PanelTitleBar UnitPanelWindow::TitleBar() { return {picFORM, imgFORM, lblFORM, imgSIZE, imgSize2, imgEXIT}; }

void UnitPanelWindow::LayoutTitleBar() { LayoutPanelTitleBar(TitleBar(), title_, Width(), Height()); }

void UnitPanelWindow::imgSIZE_Click() { TogglePanelHeight(*this, sizes_); }

void UnitPanelWindow::imgSize2_Click() { TogglePanelWidth(*this, sizes_); }

void UnitPanelWindow::Form_Activate() {
    ShowTitleActive(true);
    UPPILL();
    // A panel showing no unit, number 0, leaves the active device as it was.
    if (Unit() > 0) SelectActiveDevice();
}

void UnitPanelWindow::Form_Deactivate() {
    ShowTitleActive(false);
    ReleaseSearchKnob();
}

}  // namespace qvx
