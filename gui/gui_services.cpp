#include "gui/gui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/qt_convert.h"
#include "gui/renderer.h"

namespace gui {

using namespace platform;

GuiServices::GuiServices(std::string program_folder, std::string log_folder, std::string title,
                         LogSink log)
    : SystemServices(std::move(program_folder), std::move(log_folder), std::move(log)),
      title_(std::move(title)) {}

namespace {

// The title bar's own buttons and margins (pixels).
constexpr int kTitleBarButtonsRoom = 120;

QMessageBox::StandardButton ToQt(MsgAnswer a) {
    switch (a) {
        case MsgAnswer::OK: return QMessageBox::Ok;
        case MsgAnswer::Cancel: return QMessageBox::Cancel;
        case MsgAnswer::Abort: return QMessageBox::Abort;
        case MsgAnswer::Retry: return QMessageBox::Retry;
        case MsgAnswer::Ignore: return QMessageBox::Ignore;
        case MsgAnswer::Yes: return QMessageBox::Yes;
        case MsgAnswer::No: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

}  // namespace

int MessageBoxTitleWidth(const QString& title) {
    // The window manager draws the title bold, beside its buttons: room for both.
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(title) * 6 / 5 + kTitleBarButtonsRoom;
}

static void FitTitle(QMessageBox& mb) {
    // A box sizes itself to its text: under a short text a long title ("Server Scheduling
    // Conflict") would be cut by the window manager. The box is made as wide as its title.
    auto* grid = qobject_cast<QGridLayout*>(mb.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(MessageBoxTitleWidth(mb.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QPoint MessageBoxPlace(const QRect& owner, const QSize& box, const QRect& screen) {
    QPoint p(owner.center().x() - (box.width() - 1) / 2, owner.center().y() - (box.height() - 1) / 2);
    if (screen.isValid()) {
        p.setX(std::max(screen.left(), std::min(p.x(), screen.right() + 1 - box.width())));
        p.setY(std::max(screen.top(), std::min(p.y(), screen.bottom() + 1 - box.height())));
    }
    return p;
}

namespace {

// A box that places itself once its size is final. Qt places a dialog by the size it has before
// it is shown, and a message box takes its size only as it is shown, from its text and buttons:
// each box would open at another place, off its window's centre.
class CentredMessageBox : public QMessageBox {
public:
    explicit CentredMessageBox(QWidget* owner) : QMessageBox(owner), owner_(owner) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        QRect over;
        QScreen* screen = nullptr;
        QMargins frame;   // the window manager's frame, as it frames the owner's window
        if (owner_) {
            QWidget* top = owner_->window();
            over = owner_->isWindow() ? owner_->frameGeometry() : QRect(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
            screen = top->screen();
            const QRect g = top->geometry(), f = top->frameGeometry();
            frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        }
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect available = screen->availableGeometry();
        if (!over.isValid()) over = available;
        const QSize framed(width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom());
        const QPoint place = MessageBoxPlace(over, framed, available);
        // A window's position is its frame's; before the window manager has framed the box, Qt
        // takes it as the box's inside.
        move(frameGeometry() == geometry() ? place + QPoint(frame.left(), frame.top()) : place);
    }

private:
    QPointer<QWidget> owner_;
};

}  // namespace

MsgAnswer GuiServices::MsgBox(const MessageBoxRequest& box) {
    if (!qApp) return SystemServices::MsgBox(box);
    QWidget* owner = renderer_ ? renderer_->MessageBoxOwner() : nullptr;
    if (!owner) owner = QApplication::activeWindow();
    CentredMessageBox mb(owner);
    mb.setWindowTitle(Q(box.title.empty() ? title_ : box.title));
    // The station breaks lines with a carriage return alone.
    QString text = Q(box.text);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    mb.setText(text);
    mb.setTextFormat(Qt::PlainText);
    switch (box.icon) {
        case MsgIcon::Critical: mb.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: mb.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: mb.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: mb.setIcon(QMessageBox::Information); break;
        default: mb.setIcon(QMessageBox::NoIcon); break;
    }
    FitTitle(mb);
    std::map<QAbstractButton*, MsgAnswer> answers;
    for (MsgAnswer a : box.Answers()) answers[mb.addButton(ToQt(a))] = a;
    for (auto& [b, a] : answers) {
        if (a == box.DefaultAnswer()) mb.setDefaultButton(static_cast<QPushButton*>(b));
        if (a == box.EscapeAnswer()) mb.setEscapeButton(b);
    }
    mb.exec();
    auto it = answers.find(mb.clickedButton());
    if (it != answers.end()) return it->second;
    const MsgAnswer esc = box.EscapeAnswer();
    return esc != MsgAnswer::None ? esc : box.DefaultAnswer();
}

std::string ToQtFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string desc = parts[i];
        std::string patterns = parts[i + 1];
        for (char& ch : patterns) {
            if (ch == ';') ch = ' ';   // Qt separates patterns with blanks
        }
        // Qt takes the patterns from the last parentheses, so they go there whatever the
        // description holds; a description that shows them already is not doubled.
        const std::string shown = " (" + parts[i + 1] + ")";
        if (desc.size() >= shown.size() && desc.compare(desc.size() - shown.size(), shown.size(), shown) == 0) {
            desc.resize(desc.size() - shown.size());
        }
        if (!out.empty()) out += ";;";
        out += desc + " (" + patterns + ")";
    }
    return out;
}

std::optional<std::string> GuiServices::OpenFileDialog(const FileDialogRequest& r) {
    if (!qApp) return SystemServices::OpenFileDialog(r);
    QString selected;
    const QString start = Q(r.initial_folder.empty() ? r.file_name : r.initial_folder + "/" + r.file_name);
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), Q(r.title), start,
                                                      Q(ToQtFilter(r.filter)), &selected);
    if (path.isEmpty()) return std::nullopt;
    return S(path);
}

std::optional<std::string> GuiServices::SaveFileDialog(const FileDialogRequest& r) {
    if (!qApp) return SystemServices::SaveFileDialog(r);
    QFileDialog dlg(QApplication::activeWindow(), Q(r.title), Q(r.initial_folder), Q(ToQtFilter(r.filter)));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    if (!r.default_extension.empty()) dlg.setDefaultSuffix(Q(r.default_extension));
    if (!r.overwrite_prompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!r.file_name.empty()) dlg.selectFile(Q(r.file_name));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return S(dlg.selectedFiles().front());
}

std::optional<Color> GuiServices::ChooseColor(Color initial) {
    if (!qApp) return std::nullopt;
    const QColor c = QColorDialog::getColor(ToQColor(initial), QApplication::activeWindow());
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
}

std::optional<platform::Font> GuiServices::ChooseFont(const platform::Font& initial) {
    if (!qApp) return std::nullopt;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, ToQFont(initial), QApplication::activeWindow());
    if (!ok) return std::nullopt;
    return FromQFont(f);
}

void GuiServices::Beep() {
    if (qApp) QApplication::beep();
}

int GuiServices::MouseButtons() const {
    if (!qApp) return 0;
    return VbButtons(QGuiApplication::mouseButtons());
}

}  // namespace gui
