#pragma once

#include "Tarvo/SettingsWindow/TileFrame.h"

#include <QString>

class QLabel;
class SymbolView;

// One forecast hour in the Weather pane: the hour, a tinted symbol and the
// temperature, in a small rounded tile.
class ForecastTile : public TileFrame
{
    Q_OBJECT

public:
    static constexpr int tileHeight = 78;

    ForecastTile(const QString& time, const QString& symbol, const QString& temperature, QWidget* parent = nullptr);

    QString time() const;
    QString symbol() const;
    QString temperature() const;

private:
    QLabel* m_time;
    SymbolView* m_symbol;
    QLabel* m_temperature;
};
