#pragma once

#include "Tarvo/SettingsWindow/TileFrame.h"

#include "core/EffectID.h"

#include <functional>

class QLabel;
class SymbolView;

// One weather effect as a tile of the Effects pane: its symbol and title.
// A press on the tile runs onSelect with the effect.
class EffectTileView : public TileFrame
{
    Q_OBJECT

public:
    // Two tiles and the gap between them span the pane's column, as wide as
    // the cards above and below; at the window's usual width a tile is
    // about 424 wide, and it is never narrower than the minimum.
    static constexpr int tileWidth = 424;
    static constexpr int minimumTileWidth = 180;
    static constexpr int tileHeight = 44;

    explicit EffectTileView(EffectID effect, QWidget* parent = nullptr);

    EffectID effect() const { return m_effect; }
    SymbolView* iconView() const { return m_iconView; }
    QLabel* titleLabel() const { return m_titleLabel; }

    bool selected() const { return m_selected; }
    // The chosen or the plain look.
    void setSelected(bool selected);

    std::function<void(EffectID)> onSelect;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    EffectID m_effect;
    SymbolView* m_iconView;
    QLabel* m_titleLabel;
    bool m_selected = false;
};
