#pragma once

#include "core/SceneID.h"

#include <QAbstractButton>

#include <functional>

class SceneCardPictures;

// One scene as a card of the Scenes pane: its thumbnail over its title, with
// an amber border and a check mark when it is the chosen scene. The picture
// comes from the settings window's card pictures (SceneCardPictures), asked for the
// first time the card is shown; until it arrives the card shows its plain
// background under the title. Cards made again for a new filter find the
// pictures already made.
class SceneCardView : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 205;
    static constexpr int cardHeight = 131;
    static constexpr int pictureHeight = 103;

    // `pictures` outlives the card.
    SceneCardView(SceneID scene, SceneCardPictures& pictures, std::function<void()> onSelect,
                  QWidget* parent = nullptr);

    SceneID scene() const { return m_scene; }
    bool hasLoadedThumbnail() const { return m_hasLoadedThumbnail; }
    // Whether the card's picture is there to draw.
    bool hasPicture() const;
    // The chosen look (checked) or the plain one.
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Space (as on any button) or Enter picks the card; the arrows move
    // through the grid (ChoiceKeys).
    void keyPressEvent(QKeyEvent* event) override;
    // The selection belongs to the pane: a click does not toggle it.
    void nextCheckState() override {}

private:
    SceneID m_scene;
    SceneCardPictures& m_pictures;
    bool m_hasLoadedThumbnail = false;
};
