#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The symbol images the screens name ("snowflake", "gearshape",
// "cloud.rain", ...) as icons: the desktop theme's icon of the matching
// freedesktop name when the theme has one, else the kit's own drawing of
// the symbol in the given colour. A name outside the map gives a null icon.
class SymbolIcon
{
public:
    SymbolIcon() = delete;

    static QIcon icon(const QString& symbolName, const QColor& color);
    // Only the kit's own drawing, never the theme (for images that must
    // match the application's look, such as the status item).
    static QIcon drawnIcon(const QString& symbolName, const QColor& color);
    // A menu item's icon: the kit's drawing in the colour given (chosen for
    // the menu's background, so a theme's dark glyph never lands on a dark
    // menu) at the one size every menu row shows, menuSide pixels.
    static QIcon menuIcon(const QString& symbolName, const QColor& color);
    static constexpr int menuSide = 16;
    // The drawing at `side` x `side` pixels; a null image for an unknown name.
    static QImage drawn(const QString& symbolName, int side, const QColor& color);

    static bool isKnown(const QString& symbolName);
    // The freedesktop icon name tried first; empty when no theme name fits.
    static QString themeName(const QString& symbolName);
    static QStringList symbolNames();
};
