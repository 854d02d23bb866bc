#pragma once

#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include "core/SceneID.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SceneCardPictures;
class SceneCardView;

// The third tab: every scene as a card, narrowed by category and by a search
// text; clicking a card makes its scene the current one at once.
class ScenesSettingsPane : public SettingsPaneViewController
{
    Q_OBJECT

public:
    static constexpr int columns = 4;

    // The cards draw the pictures from `pictures`, which outlives the pane.
    ScenesSettingsPane(AppModel& model, SceneCardPictures& pictures, QWidget* parent = nullptr);

    QComboBox* categoryPicker() const { return m_categoryPicker; }
    QLineEdit* search() const { return m_search; }
    QLabel* resultLabel() const { return m_resultLabel; }
    // The current grid or the no-match label.
    QWidget* results() const { return m_results; }
    const QList<SceneCardView*>& cards() const { return m_cards; }

    // Filters the scenes by the two controls and makes the cards afresh.
    void updateResults();
    // The chosen look on the card of `scene`, the plain one on the others.
    void updateSelection(SceneID scene);

protected:
    void buildContent() override;

private:
    void select(SceneID scene);

    SceneCardPictures& m_pictures;
    QComboBox* m_categoryPicker;
    QLineEdit* m_search;
    QLabel* m_resultLabel;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    QList<SceneCardView*> m_cards;
};
