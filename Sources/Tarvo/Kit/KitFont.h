#pragma once

#include <QFont>

// The kit's fonts, sized in pixels so that the fixed layouts keep their
// sizes whatever the screen's dots per inch.
class KitFont
{
public:
    KitFont() = delete;

    // The application's general font at `pixels`, in the given weight.
    static QFont system(qreal pixels, QFont::Weight weight = QFont::Normal);
    // The serif face where fontconfig offers one, else the general font.
    static QFont serif(qreal pixels, QFont::Weight weight = QFont::Normal);
    // Digits of equal width, so that a running countdown keeps its places.
    static QFont monospacedDigits(qreal pixels, QFont::Weight weight = QFont::Normal);
};
