#include "Tarvo/Menu/MenuText.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// Keeps the number printable for a hand-edited record with a huge value.
constexpr double percentLimit = 1e12;

QString percentNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("--");
    // std::round rounds halves away from zero.
    const double shown = std::round(std::clamp(value * 100.0, -percentLimit, percentLimit));
    return QString::number(qint64(shown));
}
} // namespace

QString MenuText::percent(double value)
{
    return percentNumber(value) + QLatin1Char('%');
}

QString MenuText::warm(double value)
{
    return percentNumber(value) + QStringLiteral("% warm");
}

QString MenuText::item(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString MenuText::presetTitle(int tag)
{
    switch (tag) {
    case 0:
        return QStringLiteral("Calm");
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Lively");
    default:
        return {};
    }
}

double MenuText::presetValue(int tag)
{
    switch (tag) {
    case 0:
        return 0.35;
    case 1:
        return 0.60;
    case 2:
        return 0.85;
    default:
        return 0;
    }
}

bool MenuText::presetTicked(int tag, double intensity)
{
    if (tag < 0 || tag >= presetCount)
        return false;
    return std::abs(intensity - presetValue(tag)) < presetTolerance;
}

QString MenuText::compactTitle(const QString& title)
{
    // "mm:ss" of a countdown: whole minutes left, or the seconds in the last one.
    static const QRegularExpression countdown(QStringLiteral("^(\\d+):(\\d\\d)$"));
    const QRegularExpressionMatch match = countdown.match(title);
    if (match.hasMatch()) {
        const qint64 minutes = match.captured(1).toLongLong();
        if (minutes > 0)
            return QString::number(minutes) + QLatin1Char('m');
        return QString::number(match.captured(2).toInt()) + QLatin1Char('s');
    }
    // "-3°C" -> "-3°": the unit letter does not fit a tray icon.
    QString shortTitle = title;
    if (shortTitle.endsWith(QStringLiteral("°C")) || shortTitle.endsWith(QStringLiteral("°F")))
        shortTitle.chop(1);
    return shortTitle;
}
