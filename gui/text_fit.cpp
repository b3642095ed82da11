/*
 * Measures captions in the font and room their widgets really have, and gathers those that do not
 * fit. FindTextOverflows walks a form's controls, asks the renderer for each widget, works out
 * needed size and room by control kind, and leaves the comparison to Check; Describe turns the
 * result into text. The form must already be rendered, since a control without a widget is passed
 * over. Labels are measured in the font FittedLabelFont gives, so one that can shrink to fit is
 * not reported. FittedLine and ShowWholeTextTip share one test of whether a line is cut.
 */
#include "gui/text_fit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>

#include "forms/forms.h"
#include "gui/qt_convert.h"
#include "gui/renderer.h"

namespace gui {

using namespace platform;

namespace {

// The size a caption takes on one line (a caption may hold line breaks of its own).
QSize LineSize(const QFont& font, const QString& text) {
    return QFontMetrics(font).size(0, text);
}

// The size a caption takes wrapped at words within width; its widest word is what must fit
// across.
QSize WrappedSize(const QFont& font, const QString& text, int width, int flags) {
    const QFontMetrics fm(font);
    // The height of 100000 leaves the wrapped text free to grow downwards, so the result tells the
    // height it needs; a width of zero or less is measured as 1.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), flags | Qt::TextWordWrap, text);
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
        widest = std::max(widest, fm.horizontalAdvance(word));
    }
    // A single word longer than the width cannot be wrapped, so the widest word sets the least
    // width reported.
    return QSize(std::max(r.width(), widest), r.height());
}

// A caption exactly as large as its room fits; one pixel more in either direction is reported.
void Check(std::vector<TextOverflow>& out, const std::string& name, const QString& text, QSize needed, QSize room) {
    if (needed.width() <= room.width() && needed.height() <= room.height()) return;
    out.push_back(TextOverflow{name, S(text), needed, room});
}

QString Plain(const std::string& caption) {
    // An ampersand marks the access key and is not drawn ("&&" draws one).
    QString t = Q(caption);
    // Doubled ampersands are set aside first, or the removal would take them too: "Save && &Exit"
    // becomes "Save & Exit".
    t.replace("&&", "\x01");
    t.remove('&');
    t.replace("\x01", "&");
    return t;
}

}  // namespace

QFont FittedLabelFont(const Label& label, int room) {
    QFont font = ToQFont(label.Font());
    const double floor = label.FitFloor();
    // A floor of zero or less means the label never shrinks.
    if (floor <= 0) return font;
    const QString text = Q(label.Caption());
    for (double size = font.pointSizeF(); size > floor && QFontMetrics(font).horizontalAdvance(text) > room;) {
        // The last step is cut to the floor, which also ends the loop: from 10 with a floor of
        // 8.25 the sizes tried are 9.5, 9, 8.5 and 8.25.
        size = std::max(floor, size - 0.5);
        font.setPointSizeF(size);
    }
    return font;
}

QString FittedLine(const QFont& font, const QString& text, int room) {
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= room) return text;
    return fm.elidedText(text, Qt::ElideRight, std::max(0, room));
}

bool ShowWholeTextTip(QEvent* event, QWidget* widget, const QFont& font, const QString& text, int room) {
    // The event type is tested first because the cast to QHelpEvent below holds only for a
    // tool-tip event.
    if (event->type() != QEvent::ToolTip || FittedLine(font, text, room) == text) return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    return true;
}

std::vector<TextOverflow> FindTextOverflows(const Renderer& renderer, const Form& form) {
    std::vector<TextOverflow> out;
    for (const Control* c : form.Controls()) {
        QWidget* w = renderer.WidgetOf(*c);
        if (!w) continue;
        const std::string name = c->FullName();
        switch (c->Kind()) {
            case ControlKind::Label: {
                const auto& l = static_cast<const Label&>(*c);
                if (l.Caption().empty()) break;
                QRect room = w->rect();
                // The border takes two pixels at each side and one above and below: a 100x20 label
                // leaves 96x18 for its text.
                if (l.BorderStyle() == 1) room.adjust(2, 1, -2, -1);
                const QFont font = FittedLabelFont(l, room.width());
                const QString text = Q(l.Caption());
                const QSize needed = l.WordWrap() ? WrappedSize(font, text, room.width(), Qt::AlignLeft)
                                                  : LineSize(font, text);
                Check(out, name, text, needed, room.size());
                break;
            }
            case ControlKind::CommandButton: {
                auto* b = qobject_cast<QPushButton*>(w);
                if (!b || b->text().isEmpty()) break;
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.rect = b->rect();
                opt.text = b->text();
                // The style tells what is left for the contents once the button's own frame is
                // taken off.
                const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
                QSize needed = LineSize(b->font(), Plain(S(b->text())));
                // An icon shares the line with the caption, so its width and a gap of 4 pixels
                // count as needed.
                if (!b->icon().isNull()) needed.rwidth() += b->iconSize().width() + 4;
                Check(out, name, b->text(), needed, room.size());
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::OptionButton: {
                auto* b = qobject_cast<QAbstractButton*>(w);
                if (!b || b->text().isEmpty()) break;
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.rect = b->rect();
                opt.text = b->text();
                const bool check = c->Kind() == ControlKind::CheckBox;
                // The contents rectangle leaves out the box or circle, so only the room beside it
                // counts.
                const QRect room = b->style()->subElementRect(
                    check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
                Check(out, name, b->text(), LineSize(b->font(), Plain(S(b->text()))), room.size());
                break;
            }
            case ControlKind::Frame: {
                auto* g = qobject_cast<QGroupBox*>(w);
                if (!g || g->title().isEmpty()) break;
                // The title sits inside the frame's line, a few pixels in from either side.
                const QSize needed = LineSize(g->font(), g->title());
                Check(out, name, g->title(), needed, QSize(g->width() - 16, g->height()));
                break;
            }
            case ControlKind::TabStrip: {
                auto* bar = w->findChild<QTabBar*>();
                if (!bar) break;
                const int pad = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
                for (int i = 0; i < bar->count(); ++i) {
                    // Hidden tabs are skipped but keep their index, so the number in a reported
                    // name counts them too.
                    if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
                    const QRect tab = bar->tabRect(i);
                    Check(out, name + " tab " + std::to_string(i), bar->tabText(i),
                          LineSize(bar->font(), bar->tabText(i)), QSize(tab.width() - pad, tab.height()));
                }
                break;
            }
            default: break;
        }
    }
    return out;
}

// Each line ends with a line break, and an empty list gives an empty string.
std::string Describe(const Form& form, const std::vector<TextOverflow>& overflows) {
    std::string s;
    for (const TextOverflow& o : overflows) {
        s += form.Name() + "." + o.control + ": '" + o.text + "' needs " + std::to_string(o.needed.width()) +
             "x" + std::to_string(o.needed.height()) + ", has " + std::to_string(o.room.width()) + "x" +
             std::to_string(o.room.height()) + "\n";
    }
    return s;
}

}  // namespace gui
