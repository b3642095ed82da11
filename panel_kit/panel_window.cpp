/*
 * Routes the form's events through lambdas to virtual handlers the derived panel supplies, and
 * gives that panel helpers for its title bar and the station's search knob.
 */
#include "panel_kit/panel_window.h"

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
    // Sized before OnResize is attached, so this Move cannot reach Layout, which is still pure
    // virtual during base construction.
    Move(0, 0, width, height);
    // Nothing raises these before the panel is built: it is shown (and loaded) only afterwards.
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    OnResize = [this] { Layout(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
}

void PanelWindow::ShowTitleActive(bool active) { ShowPanelTitleActive(TitleBar(), active); }

void PanelWindow::RedrawTitleCaption(const std::string& label) {
    lblFORM.SetCaption("");
    lblFORM.SetCaption(label);
}

void PanelWindow::ReleaseSearchKnob() {
    // With no search knob among the station's roles, this does nothing.
    if (SearchKnob* knob = st_.roles().Find<SearchKnob>()) knob->ReleaseSearchKnob();
}

}  // namespace qvx
