// What the window tests on Qt's offscreen platform share: the platform choice, letting Qt catch
// up, the folder the screenshots go to (QVX_TEST_OUTPUT, or test-output in the test's working
// folder) and saving a window's picture there for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QToolTip>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvx_test {

// Qt's offscreen platform, unless the run names another.
inline void UseOffscreenUnlessSet() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Lets Qt handle what the last step posted (layouts, paints).
inline void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

inline std::filesystem::path OutputFolder() {
    const char* out = std::getenv("QVX_TEST_OUTPUT");
    std::filesystem::path p = out && *out ? out : "test-output";
    std::filesystem::create_directories(p);
    return p;
}

// Saves the widget's picture as `name` in the output folder.
inline void SaveScreenshot(QWidget* w, const std::string& name) {
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(w->grab().save(QString::fromStdString((OutputFolder() / name).string()))) << name;
}

// The same, handing back the picture saved for the test to look into.
inline QImage SaveScreenshotImage(QWidget* w, const std::string& name) {
    EXPECT_NE(w, nullptr) << name;
    if (!w) return {};
    const QPixmap pix = w->grab();
    EXPECT_TRUE(pix.save(QString::fromStdString((OutputFolder() / name).string()))) << name;
    return pix.toImage();
}

// Whether an operator can read `text` whole where `w` draws it in `font` within `room` pixels:
// it fits there, or the tip shown when the pointer rests at `at` (Qt's own tool-tip event) is the
// whole text.
inline bool ReadsWhole(QWidget* w, QPoint at, const QFont& font, const QString& text, int room) {
    if (QFontMetrics(font).horizontalAdvance(text) <= room) return true;
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    const bool whole = QToolTip::isVisible() && QToolTip::text() == text;
    QToolTip::hideText();
    return whole;
}

// How many pixels of the picture have exactly this colour.
inline int CountColour(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

// The command line a window session starts Qt with; it outlives the session declared after it.
class GuiArgs {
public:
    explicit GuiArgs(std::string program) : name_(std::move(program)), argv{name_.data(), nullptr} {}
    GuiArgs(const GuiArgs&) = delete;
    GuiArgs& operator=(const GuiArgs&) = delete;

private:
    std::string name_;

public:
    int argc = 1;
    char* argv[2];
};

}  // namespace qvx_test
