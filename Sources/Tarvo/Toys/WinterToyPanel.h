#pragma once

#include "Tarvo/Toys/WinterToyHitView.h"

#include <QPointF>
#include <QRectF>
#include <QWindow>

#include <functional>
#include <memory>

class QBackingStore;
class X11Display;
class X11Stacking;

// The small invisible window laid over a toy's picture. The overlay windows
// the toys are drawn in let every click through, so each toy catches the
// pointer with a panel of its own. It takes the pointer only inside the
// toy's outline (an input shape; beside it clicks fall through), never takes
// the focus, and hands the press, the drag and the release on as points in
// global y-up coordinates. The pointer grab of the press keeps the drag and
// release coming here after the pointer leaves the panel.
class WinterToyPanel : public QWindow
{
    Q_OBJECT

public:
    // The level of a panel below the user's windows, above the desktop.
    static constexpr int groundLevel = -1;

    // `stacking` keeps the panel at its level among the windows, `display`
    // takes its input shape; null off X11.
    WinterToyPanel(const QPainterPath& mask, X11Stacking* stacking, X11Display* display);
    ~WinterToyPanel() override;

    std::function<void(QPointF)> onDown;
    std::function<void(QPointF)> onDrag;
    std::function<void(QPointF)> onUp;

    const WinterToyHitView& surface() const { return m_surface; }

    // Moves the panel to `frame` (global y-up points) over a picture whose
    // box is `artFrame` in the panel's own y-up coordinates, and orders it
    // in. Only what differs changes. `matchingSpacesOf` is the window that
    // shows the toy: the panel shows wherever that window shows (every
    // overlay is on all workspaces, so there is nothing to copy here).
    void place(const QRectF& frame, const QRectF& artFrame, QWindow* matchingSpacesOf);
    void orderOut();

    QRectF frame() const { return m_frame; }
    int level() const { return m_level; }
    void setLevel(int level);

    // How often the outline was drawn and the input shape set: for checks.
    int drawCount() const { return m_drawCount; }
    int shapeCount() const { return m_shapeCount; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyShape();
    void paint();
    QPointF globalYUp(const QMouseEvent* event) const;

    WinterToyHitView m_surface;
    std::unique_ptr<QBackingStore> m_store;
    X11Stacking* m_stacking = nullptr;
    X11Display* m_display = nullptr;
    QRectF m_frame;
    int m_level = groundLevel;
    bool m_pressed = false;
    int m_drawCount = 0;
    int m_shapeCount = 0;
};
