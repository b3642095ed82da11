// Draws the station's numbered pictures (transport buttons, lamps, pills, title bars, arrows,
// icons, logos) with our own vector drawings, and pictures registered at run time: a program's
// own QPixmaps, and picture files (the router .ICO icons) named by the desktop.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include <map>

namespace platform {
class Desktop;
}

namespace gui {

class PictureCatalog {
public:
    explicit PictureCatalog(const platform::Desktop* desktop = nullptr) : desktop_(desktop) {}

    // Picture number n drawn at the given size (its natural size when size is empty). An
    // unknown number or an unreadable file gives a null pixmap.
    QPixmap Pixmap(int number, QSize size = QSize()) const;
    // The size the picture has when not stretched, in pixels.
    QSize NaturalSize(int number) const;
    bool Has(int number) const;
    // A window's icon from picture n: square at every size a title bar or task list asks for
    // (a program's logo gives its emblem, not its banner squashed to a square).
    QIcon WindowIcon(int number) const;
    // Adds or replaces picture n (kept at its own size, scaled when drawn bigger or smaller).
    void Register(int number, const QPixmap& pixmap);
    void SetDesktop(const platform::Desktop* desktop) { desktop_ = desktop; }

private:
    QPixmap Draw(int number, QSize size) const;
    QPixmap FromFile(int number) const;
    const platform::Desktop* desktop_;
    std::map<int, QPixmap> registered_;
    mutable std::map<int, QPixmap> files_;
    mutable std::map<std::tuple<int, int, int>, QPixmap> cache_;
    // One icon a picture: Qt keeps the sizes it scales an icon to in its picture cache under the
    // icon's own number, so an icon made afresh for every window opened left its sizes behind.
    mutable std::map<int, QIcon> icons_;
};

}  // namespace gui
