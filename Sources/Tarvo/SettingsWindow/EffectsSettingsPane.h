#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include <QList>

class ActionSlider;
class EffectTileView;
class QLabel;
class SymbolView;
class TileFrame;

// The fourth tab: which weather effect is drawn (Automatic or one pinned
// effect), the intensity floor, the snow switches, the winter toys and the
// visitors.
class EffectsSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    explicit EffectsSettingsPane(AppModel& model, QWidget* parent = nullptr);

    const QList<EffectTileView*>& tiles() const { return m_tiles; }
    TileFrame* autoRow() const { return m_autoRow; }
    SymbolView* autoCheck() const { return m_autoCheck; }
    QLabel* percentLabel() const { return m_percentLabel; }
    ActionSlider* slider() const { return m_slider; }

    // The look of the Automatic row and of every tile, from the stored
    // effectOverride.
    void updateSelection();
    // The Automatic row's click: no pinned effect, applied at once.
    void selectAuto();

protected:
    void buildContent() override;

private:
    QWidget* makeAutoRow();
    void selectEffect(EffectID effect);
    // A switch row that stores its field, applies at once and follows the
    // field's later changes.
    QWidget* boundToggle(const QString& title, const QString& detail, bool SettingsData::*field);
    // A switch row without detail that only stores its field.
    QWidget* toyToggle(const QString& title, bool SettingsData::*field);

    QList<EffectTileView*> m_tiles;
    TileFrame* m_autoRow;
    SymbolView* m_autoCheck;
    QLabel* m_percentLabel;
    ActionSlider* m_slider = nullptr;
};
