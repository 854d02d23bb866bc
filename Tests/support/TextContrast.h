#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>

// The contrast of text in `text` (its alpha laid over the picture) against
// `backdrop` (the picture with the text taken away) inside `box`, as the
// WCAG ratio: the value met by all but the brightest 2 % of the pixels (a
// star or a lit window under a letter does not sink a whole line).
inline double textContrast(const QImage& backdrop, const QRect& box, const QColor& text)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminance = [&](double r, double g, double b) {
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const double a = text.alphaF();
    QList<double> ratios;
    const QRect inside = box & backdrop.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor under = QColor::fromRgb(backdrop.pixel(x, y));
            const double bg = luminance(under.redF(), under.greenF(), under.blueF());
            const double fg = luminance(a * text.redF() + (1 - a) * under.redF(),
                                        a * text.greenF() + (1 - a) * under.greenF(),
                                        a * text.blueF() + (1 - a) * under.blueF());
            ratios.append((std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05));
        }
    }
    if (ratios.isEmpty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[qsizetype(double(ratios.size()) * 0.02)];
}
