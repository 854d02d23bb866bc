#pragma once

#include "platform/layers/Layer.h"

#include <QObject>
#include <QSizeF>
#include <QTimer>

class QPainter;

// Hosts one layer tree for a window: the frame clock and the bridge to
// painting. The window
//   - calls setHostVisible() when it is shown or hidden,
//   - calls setViewSize() with its size in points,
//   - repaints (QWidget::update()) on frameRequested(),
//   - calls paint() from its paint event.
// Frames are asked for only while the host is visible and something in the
// tree moves (a running animation or live particles under running time);
// a change to the tree asks for one frame. A still tree costs no timer at
// all. While hidden, a single timer still ends finite animations on time so
// their completions run.
class LayerHost : public QObject
{
    Q_OBJECT

public:
    explicit LayerHost(QObject* parent = nullptr);
    ~LayerHost() override;

    LayerPtr rootLayer() const { return m_root; }
    void setRootLayer(const LayerPtr& root);

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF& points);

    bool isHostVisible() const { return m_visible; }
    void setHostVisible(bool visible);

    // Seconds between animation frames (default 1/60).
    double frameInterval() const { return m_interval; }
    void setFrameInterval(double seconds);

    // True when the tree moves and the host is visible.
    bool needsFrames() const;
    bool isFrameTimerActive() const { return m_frameTimer.isActive(); }

    // Draws the tree at the current media time.
    void paint(QPainter& painter);

    // Runs one step of the frame clock at the current media time: ends
    // finished animations, runs completions, asks for a frame when something
    // changed or moves, and re-arms or stops the timers. The timers call it;
    // tests call it by hand after moving a fake clock.
    void tick();

    // Called by layers of the tree when something visible changed.
    void setNeedsDisplay();

Q_SIGNALS:
    // Repaint the whole view now (coalesced: at most once per event-loop turn
    // for changes, once per frame interval for animation).
    void frameRequested();
    // Something in the tree changed since the last tick, shown or not
    // (coalesced as frameRequested()); finished animations are ended first.
    void treeChanged();

private:
    void scheduleTick();

    LayerPtr m_root;
    QSizeF m_viewSize;
    bool m_visible = false;
    bool m_dirty = false;
    bool m_changed = false;
    bool m_tickQueued = false;
    double m_interval = 1.0 / 60.0;
    QTimer m_frameTimer;
    QTimer m_completionTimer;
};
