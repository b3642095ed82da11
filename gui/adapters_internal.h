// Internal to the renderer: what the adapters of the control families share (adapters.cpp holds
// the base adapter and the factory; adapters_<family>.cpp the adapters of each family).
#pragma once

#include <QPainter>
#include <QRect>

#include <memory>

#include "gui/form_window.h"
#include "gui/picture_catalog.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"
#include "gui/style.h"

namespace gui {

// A caption's alignment as Qt aligns text.
Qt::Alignment ToQtAlign(platform::Alignment a);
// The sunken 3-D border of picture boxes, grids and status bar panels.
void Sunken(QPainter& p, const QRect& r);

// The adapter of each control kind, by family.
// adapters_buttons.cpp
std::unique_ptr<ControlAdapter> MakeLabelAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeCommandButtonAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeCheckBoxAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeOptionButtonAdapter(FormWindow& w, platform::Control& c);
// adapters_text.cpp (combo boxes and image combos share one adapter)
std::unique_ptr<ControlAdapter> MakeTextBoxAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeComboAdapter(FormWindow& w, platform::Control& c);
// adapters_lists.cpp
std::unique_ptr<ControlAdapter> MakeListBoxAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeGridAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeTreeViewAdapter(FormWindow& w, platform::Control& c);
// adapters_pictures.cpp
std::unique_ptr<ControlAdapter> MakeImageAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakePictureBoxAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeShapeAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeLineAdapter(FormWindow& w, platform::Control& c);
// adapters_containers.cpp
std::unique_ptr<ControlAdapter> MakeFrameAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeTabStripAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeStatusBarAdapter(FormWindow& w, platform::Control& c);
// adapters_values.cpp
std::unique_ptr<ControlAdapter> MakeUpDownAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeSliderAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeScrollBarAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeProgressBarAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeDatePickerAdapter(FormWindow& w, platform::Control& c);
std::unique_ptr<ControlAdapter> MakeMonthViewAdapter(FormWindow& w, platform::Control& c);

}  // namespace gui
