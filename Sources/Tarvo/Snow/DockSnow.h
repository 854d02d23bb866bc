#pragma once

#include "core/Point.h"
#include "core/Rect.h"
#include "core/SnowBrush.h"
#include "platform/layers/Layer.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class OverlayWindow;
class WindowSnowPlatform;

// A low mound of snow along the top edge of the dock or panel, in a small
// strip window just above it: found every 0.4 s at most (refreshed every
// 0.15 s while snow runs), brushed by the hovering pointer with small chips
// hopping off, growing back.
class DockSnow final : public QObject
{
    Q_OBJECT

public:
    explicit DockSnow(WindowSnowPlatform& platform, QObject* parent = nullptr);
    ~DockSnow() override;

    bool reduceMotion() const { return m_reduceMotion; }
    // Turning it on removes every chip in flight.
    void setReduceMotion(bool reduce);

    // Starts (or keeps) the refresh cycle on `screens`, or hides everything.
    void update(bool enabled, const std::vector<Rect>& screens);
    // Stops and forgets everything.
    void hide();
    // The pointer (global) hovering with no button down brushes the mound.
    void sample(Point mouse, double now, bool hovering);

    // The dock's frame (global), none when no dock was found.
    std::optional<Rect> currentFrame() const { return m_currentFrame; }
    OverlayWindow* window() const;
    bool isRunning() const { return m_timer.isActive(); }
    const std::optional<SnowBrush>& brush() const { return m_brush; }
    int chipCount() const;
    // The mound's outline in the strip's coordinates.
    QPainterPath moundOutline() const { return m_outline; }

    // Finds the dock, places the strip and redraws (the timer calls it).
    void refresh();

private:
    void redraw(double width, double now);
    void shedChip(Point at, double mass, double drift);
    void clearChips();

    WindowSnowPlatform& m_platform;
    std::vector<Rect> m_screens;
    QTimer m_timer;
    double m_nextGeometryAt = 0.0;
    std::optional<Rect> m_currentFrame;
    // Where the strip window was put (its frame as asked, before rounding).
    std::optional<Rect> m_stripFrame;
    std::unique_ptr<OverlayWindow> m_window;
    // The mound, shown as a picture redrawn when it changes.
    LayerPtr m_snow;
    QPainterPath m_outline;
    LayerPtr m_chips;
    std::optional<SnowBrush> m_brush;
    std::optional<std::pair<Point, double>> m_previous;
    bool m_reduceMotion = false;
};
