#include "Tarvo/Kit/KitFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

QFont KitFont::system(qreal pixels, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

QFont KitFont::serif(qreal pixels, QFont::Weight weight)
{
    QFont font = system(pixels, weight);
    font.setFamilies({QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    return font;
}

QFont KitFont::monospacedDigits(qreal pixels, QFont::Weight weight)
{
    // The common desktop faces (DejaVu, Noto, Cantarell) draw their digits
    // at one width already; only a face without that needs the fixed one.
    QFont font = system(pixels, weight);
    const QFontMetricsF metrics(font);
    if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char('1')), metrics.horizontalAdvance(QLatin1Char('0')))) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(font.pixelSize());
        fixed.setWeight(weight);
        return fixed;
    }
    return font;
}
