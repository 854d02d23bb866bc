#pragma once

#include "core/SceneID.h"

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

// One scene as a card of the Scenes pane: its thumbnail over its title, with
// an amber border and a check mark when it is the chosen scene. The picture
// is loaded the first time the card is shown, from the shared thumbnail
// cache; its scaled crop is kept for the process, so cards made again for a
// new filter draw at once.
class SceneCardView : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 205;
    static constexpr int cardHeight = 131;
    static constexpr int pictureHeight = 103;

    SceneCardView(SceneID scene, std::function<void()> onSelect, QWidget* parent = nullptr);

    SceneID scene() const { return m_scene; }
    bool hasLoadedThumbnail() const { return m_hasLoadedThumbnail; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // The chosen look (checked) or the plain one.
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    // Makes and keeps the scene's crop now, so that its card draws at once
    // when first shown; false when the scene has no thumbnail.
    static bool preparePicture(SceneID scene, qreal devicePixelRatio);
    // Forgets every kept crop (for tests that swap the pictures).
    static void forgetPictures();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Space (as on any button) or Enter picks the card; arrows move on.
    void keyPressEvent(QKeyEvent* event) override;
    // The selection belongs to the pane: a click does not toggle it.
    void nextCheckState() override {}

private:
    void loadThumbnail();

    SceneID m_scene;
    QPixmap m_picture;
    bool m_hasLoadedThumbnail = false;
};
