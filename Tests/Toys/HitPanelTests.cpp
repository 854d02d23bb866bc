#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/x11/X11Services.h"
#include "support/ProcessDisplay.h"

#include <gtest/gtest.h>

namespace {

QPainterPath triangle()
{
    // Point up: wide at the bottom, narrow at the top.
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(1, 0);
    p.lineTo(0.5, 1);
    p.closeSubpath();
    return p;
}

} // namespace

TEST(WinterToyHitView, OutlineFollowsThePictureBoxAndIsClippedToThePanel)
{
    WinterToyHitView view(triangle());
    view.setArtFrame(QRectF(0, 0, 40, 40));
    const QRegion whole = view.inputRegion(QSizeF(40, 40));
    // y down: the wide base is at the bottom of the panel.
    EXPECT_TRUE(whole.contains(QPoint(2, 38)));
    EXPECT_TRUE(whole.contains(QPoint(20, 3)));
    EXPECT_FALSE(whole.contains(QPoint(2, 3)));   // transparent corner
    EXPECT_FALSE(whole.contains(QPoint(37, 3)));

    // A picture clipped on the left: the panel covers the right 20 points,
    // the outline still belongs to the whole 40-point picture.
    view.setArtFrame(QRectF(-20, 0, 40, 40));
    const QRegion clipped = view.inputRegion(QSizeF(20, 40));
    EXPECT_TRUE(clipped.boundingRect().left() >= 0);
    EXPECT_TRUE(clipped.boundingRect().right() < 20);
    EXPECT_TRUE(clipped.contains(QPoint(1, 10)));  // the apex's column, at x 20 of the picture
    EXPECT_FALSE(clipped.contains(QPoint(18, 5))); // right of the apex near the top
    EXPECT_TRUE(clipped.contains(QPoint(18, 38)));

    // No picture box, no region.
    view.setArtFrame(QRectF());
    EXPECT_TRUE(view.inputRegion(QSizeF(20, 40)).isEmpty());
}

TEST(WinterToyPanel, PlacingAgainWithTheSameValuesChangesNothing)
{
    const X11Services* x11 = processServices();
    WinterToyPanel panel(triangle(), x11 ? x11->stacking : nullptr, x11 ? x11->display : nullptr);
    EXPECT_EQ(panel.level(), -1);
    EXPECT_FALSE(panel.flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(panel.flags() & Qt::WindowDoesNotAcceptFocus);
    panel.place(QRectF(100, 100, 40, 40), QRectF(0, 0, 40, 40), nullptr);
    EXPECT_TRUE(panel.isVisible());
    const int shapes = panel.shapeCount();
    const int draws = panel.drawCount();
    const QRect geometry = panel.geometry();
    panel.place(QRectF(100, 100, 40, 40), QRectF(0, 0, 40, 40), nullptr);
    EXPECT_EQ(panel.shapeCount(), shapes);
    EXPECT_EQ(panel.drawCount(), draws);
    EXPECT_EQ(panel.geometry(), geometry);

    // A new picture box reshapes; a new place moves.
    panel.place(QRectF(100, 100, 40, 40), QRectF(-10, 0, 50, 40), nullptr);
    EXPECT_EQ(panel.surface().artFrame(), QRectF(-10, 0, 50, 40));
    panel.place(QRectF(120, 100, 40, 40), QRectF(-10, 0, 50, 40), nullptr);
    EXPECT_EQ(panel.frame(), QRectF(120, 100, 40, 40));
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}
