// The rule every window keeps: no control's text is wider (or taller) than the control that shows
// it. The check measures each label, button, check box, option button, frame and tab caption
// with the font it is drawn in and the room its widget gives it, so that a caption that would be
// clipped or cut short is found before an operator meets it.
#pragma once

#include <string>
#include <vector>

#include <QFont>
#include <QSize>
#include <QString>

class QEvent;
class QWidget;

namespace platform {
class Form;
class Label;
}

namespace gui {

class Renderer;

struct TextOverflow {
    std::string control;   // "lblV", "Label3(2)", "tabLists tab 1"
    std::string text;
    QSize needed;          // pixels the text takes
    QSize room;            // pixels the control gives it
};

// The font a label's caption is drawn in within room pixels across: its own font, or for a label
// with a fit floor whose caption is wider than the room, the largest size down to the floor (in
// half points) at which the caption fits on one line, the floor when none does.
QFont FittedLabelFont(const platform::Label& label, int room);

// One line of text as it is drawn in room pixels with this font: whole when it fits, else cut at
// its end with an ellipsis, so that a text shown short never passes for the whole of it.
QString FittedLine(const QFont& font, const QString& text, int room);

// For a tool-tip event over a text drawn cut short by FittedLine: shows the whole text as the tip
// and says so (true); false when the text fits, for the widget's own tip to show.
bool ShowWholeTextTip(QEvent* event, QWidget* widget, const QFont& font, const QString& text, int room);

// Every caption of a rendered form that does not fit its control (empty when all fit).
std::vector<TextOverflow> FindTextOverflows(const Renderer& renderer, const platform::Form& form);

// "Form.control: 'text' needs WxH, has WxH" lines, one per overflow.
std::string Describe(const platform::Form& form, const std::vector<TextOverflow>& overflows);

}  // namespace gui
