#pragma once

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

// How plainly a control shows that it holds the focus: the number of pixel
// columns of its picture in which at least two pixels on top of each other
// change by a contrast of 3:1 or more between the control without and with
// the focus (a ring two pixels wide along the top and bottom edges counts
// every column it crosses; a one-pixel ring counts only its two sides). Both
// pictures are seen over the window's dark background.
inline QImage onBackground(const QImage& picture)
{
    QImage seen(picture.size(), QImage::Format_RGB32);
    seen.fill(Palette::background());
    QPainter p(&seen);
    QImage plain = picture;
    plain.setDevicePixelRatio(1);
    p.drawImage(0, 0, plain);
    return seen;
}

inline int focusMarkColumns(const QImage& withoutFocus, const QImage& withFocus)
{
    const QImage a = onBackground(withoutFocus);
    const QImage b = onBackground(withFocus);
    if (a.size() != b.size())
        return 0;
    int columns = 0;
    for (int x = 0; x < a.width(); ++x) {
        int run = 0;
        bool thick = false;
        for (int y = 0; y < a.height() && !thick; ++y) {
            run = FocusRing::contrast(a.pixelColor(x, y), b.pixelColor(x, y)) >= 3 ? run + 1 : 0;
            thick = run >= 2;
        }
        if (thick)
            ++columns;
    }
    return columns;
}

// The columns a focus mark must cross: 12 (a slider's ring round its knob
// is enough), or the whole width of a narrower control.
inline int focusMarkNeeded(const QWidget* control)
{
    return std::min(int(control->width() * control->devicePixelRatioF()), 12);
}
