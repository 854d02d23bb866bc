#pragma once

#include <QWidget>

class MenuModel;
class MenuShadeView;
class QLabel;
class SceneImageView;

// The picture card at the top of the status menu: the current scene's
// thumbnail under a shade, the product name, the weather line and the place
// line, on the panel colour with rounded corners. Made once by the menu and
// refreshed at every opening.
class MenuHeaderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cornerRadius = 9;
    // How far the halo round the weather and place lines' letters reaches.
    static constexpr int haloBlur = 7;

    explicit MenuHeaderView(QWidget* parent = nullptr);

    // Takes the picture and the two text lines from the model.
    void update(MenuModel& model);
    using QWidget::update;

    // The card at the menu's width and the given height, its lines placed
    // at once (a shorter picture band where the menu's screen is short).
    void setCardHeight(int height);

    SceneImageView* imageView() const { return m_imageView; }
    MenuShadeView* shade() const { return m_shade; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* weatherLabel() const { return m_weatherLabel; }
    QLabel* placeLabel() const { return m_placeLabel; }

    QSize sizeHint() const override { return {280, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLabels();

    SceneImageView* m_imageView;
    MenuShadeView* m_shade;
    QLabel* m_titleLabel;
    QLabel* m_weatherLabel;
    QLabel* m_placeLabel;
    QWidget* m_corners;
};
