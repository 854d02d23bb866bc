/*
 * Lays out a symbol and a title as a clickable tile and switches it between a chosen and a plain
 * look. A left press, or the tile's action, hands the effect to onSelect; the tile does not mark
 * itself chosen, so the owner has to answer with setSelected.
 */
#include "Tarvo/SettingsWindow/EffectTileView.h"

#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/SettingsWindow/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

EffectTileView::EffectTileView(EffectID effect, QWidget* parent)
    : TileFrame(9, parent)
    , m_effect(effect)
    , m_iconView(new SymbolView(effect.symbolName(), Palette::secondary(), 15))
    , m_titleLabel(makeLabel(effect.title(), 11, Palette::text(), QFont::Medium))
{
    setFixedHeight(tileHeight);
    setMinimumWidth(minimumTileWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(effect.title());
    // onSelect is looked up when the action runs, because the owner sets it only after
    // construction.
    setAction([this] {
        if (onSelect)
            onSelect(m_effect);
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(7);
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    row->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
}

void EffectTileView::setSelected(bool selected)
{
    m_selected = selected;
    QColor chosenFill = Palette::amber();
    chosenFill.setAlphaF(0.12);
    // Border, fill and tint are set for both looks, so nothing of the previous one remains.
    setBorder(selected ? Palette::amber() : Palette::hairline(), 1);
    setFill(selected ? chosenFill : Palette::card());
    m_iconView->setTint(selected ? Palette::amber() : Palette::secondary());
}

void EffectTileView::mousePressEvent(QMouseEvent* event)
{
    // The press is the whole click here; nothing else sees it.
    event->accept();
    if (event->button() == Qt::LeftButton && onSelect)
        onSelect(m_effect);
}
