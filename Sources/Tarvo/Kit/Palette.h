#pragma once

#include <QColor>
#include <QPalette>

// The nine colours of the application's dark look. Each is made once, on
// first use.
class Palette
{
public:
    Palette() = delete;

    static const QColor& background(); // window and pane backgrounds
    static const QColor& panel();      // the menu header's panel
    static const QColor& card();       // card and tile fills
    static const QColor& cardStrong(); // button bezels
    static const QColor& hairline();   // card borders and separators
    static const QColor& amber();      // the accent
    static const QColor& text();       // primary text
    static const QColor& secondary();  // secondary text
    static const QColor& danger();     // error text

    // A widget palette built from the colours, so that the desktop's own
    // theme cannot turn controls light (meant for the Fusion style).
    static QPalette qtPalette();
};
