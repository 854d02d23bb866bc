/*
 * Stacks a time, a symbol and a temperature in a tile of fixed height, and answers its getters
 * from the child views, so no second copy of the strings is kept.
 */
#include "Tarvo/SettingsWindow/ForecastTile.h"

#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/SettingsWindow/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>

ForecastTile::ForecastTile(const QString& time, const QString& symbol, const QString& temperature, QWidget* parent)
    : TileFrame(9, parent)
    , m_time(makeLabel(time, 9, Palette::secondary()))
    , m_symbol(new SymbolView(symbol, Palette::amber(), 18))
    , m_temperature(makeLabel(temperature, 11, Palette::text(), QFont::Medium))
{
    setFixedHeight(tileHeight);
    // Equal shares of the row, whatever the texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_time->setAlignment(Qt::AlignCenter);
    m_temperature->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    // The margins take 16 of the 78 pixels of height and the two gaps take 10, which leaves 52 for
    // both texts and the symbol.
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(5);
    column->addWidget(m_time);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addWidget(m_temperature);
}

QString ForecastTile::time() const
{
    return m_time->text();
}

QString ForecastTile::symbol() const
{
    return m_symbol->symbolName();
}

QString ForecastTile::temperature() const
{
    return m_temperature->text();
}
