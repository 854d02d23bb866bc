#pragma once

#include "Tarvo/Snow/WinterToysHook.h"
#include "platform/layers/Layer.h"

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class OverlayWindow;
class X11Display;
class X11Panels;
class X11Services;
class X11Stacking;
class WinterToyPanel;

// The winter toys of one screen: three trees, six snowballs (two sets of
// three sizes that stack into snowmen), a plough that clears the snow off
// window ledges, and a sled gliding along the bottom of the screen.
//
// The toys are layers in two roots: the foreground root in the screen's
// floating snow window (toys on window ledges, the toy being dragged) and
// the background root in the ground window below the desktop icons (toys on
// the ground, the sled). Both windows cover the screen, so a point has the
// same y-up coordinates in both. Every toy but the sled has a hit panel laid
// over its picture; the panel is what the user drags.
//
// A toy's place is always derived from its state (its home offset, the
// ground fraction it was dropped at, the ledge it stands on, the ball it
// rests on), never from where its picture happens to be, so stop() and the
// next update() put everything back. Main thread only.
class WinterToys final : public WinterToysHook
{
public:
    using Ledge = WinterToysHook::Ledge;

    // One pass of the plough along one stretch of one window's snow, in the
    // snow view's coordinates.
    struct PloughTarget
    {
        QPointF start;
        QPointF end;
        // Clears the snow between two x values, lower first.
        std::function<void(double, double)> clear;
        // The pass that follows this one, asked when it ends.
        std::function<std::optional<PloughTarget>()> next;
    };

    // `x11`: the window layer's objects the hit panels are stacked with and
    // the panels along the screen's edges are read from; null off X11.
    WinterToys(const LayerPtr& layer, OverlayWindow* window, const LayerPtr& backgroundLayer,
               OverlayWindow* backgroundWindow, const X11Services* x11);
    ~WinterToys() override;
    WinterToys(const WinterToys&) = delete;
    WinterToys& operator=(const WinterToys&) = delete;

    // Asked where a dropped plough should run (host window coordinates).
    std::function<std::optional<PloughTarget>(QPointF)> onPloughDrop;

    // The visible frame (global y-up points) of the host window's screen:
    // the screen less the panels and docks along its edges. By default the
    // host window's frame less the panels X11 reports on its screen (the
    // screen's available geometry off X11), or the window's frame when it
    // has no screen.
    std::function<QRectF()> visibleFrame;
    // Called when groundReach() grew or shrank outside a tick (a toy begins
    // or ends falling to the ground).
    std::function<void()> groundReachChanged;

    // The factory the snow views make their toys with; the plough asks the
    // view for its passes. `x11` as for the constructor.
    static Factory factory(const X11Services* x11);

    // --- WinterToysHook
    void setVisibility(const Visibility& visibility) override;
    void setLedges(const std::vector<Ledge>& ledges) override;
    void update(double width, double floorY, double now, bool reduceMotion) override;
    void advance(double now) override;
    void stop() override;
    double groundReach() const override;

    void setVisibility(bool plough, bool sled, bool trees, bool snowballs);
    const std::vector<Ledge>& ledges() const { return m_ledges; }
    Visibility visibility() const { return m_visibility; }

    // One step of a plough run at media time `now`; false when the run is
    // over. advance() calls it on every frame while the plough runs.
    bool advancePlough(double now);

    // --- inspection
    static constexpr int toyCount = 10;
    const LayerPtr& root() const { return m_root; }
    const LayerPtr& backgroundRoot() const { return m_backgroundRoot; }
    const LayerPtr& ground() const { return m_ground; }
    const LayerPtr& sled() const { return m_sled; }
    const LayerPtr& sledArt() const { return m_sledArt; }
    LayerPtr toyArt(int index) const;
    LayerPtr toyDecoration(int index) const;
    WinterToyPanel* toyPanel(int index) const;
    // The index of the ball toy `index` rests on, or -1.
    int toySupport(int index) const;
    std::optional<std::pair<uint32_t, double>> toyLedge(int index) const;
    std::optional<double> toyXFraction(int index) const;
    QRectF safeArea() const { return m_safeArea; }
    double scale() const { return m_scale; }
    std::optional<double> motionStart() const { return m_motionStart; }
    bool isDragging() const { return m_drag.has_value(); }
    bool isPloughRunning() const { return m_ploughRun.has_value(); }
    // The outline a toy's panel takes clicks in (unit square, y up).
    static QPainterPath hitPolygon(const std::vector<std::pair<double, double>>& points);

private:
    // How deep a toy sinks into the ball it stands on (points at full size).
    static constexpr double sink = 3;

    struct ToyLedge
    {
        uint32_t id = 0;
        double offsetX = 0.0;
    };

    struct Toy
    {
        LayerPtr art;
        std::unique_ptr<WinterToyPanel> hit;
        double offset = 0.0;
        std::optional<int> size;
        LayerPtr decoration;
        std::optional<double> xFraction;
        std::optional<ToyLedge> ledge;
        Toy* support = nullptr;
    };

    struct Drag
    {
        Toy* toy = nullptr;
        QPointF offset;
        bool moved = false;
    };

    struct PloughRun
    {
        PloughTarget target;
        double x = 0.0;
        double travelStart = 0.0;
        double duration = 0.0;
    };

    // Where a ground toy's picture lies on the desktop: the background
    // window's frame less the place of the screen within it.
    QPointF groundOrigin() const;
    // --- switches and the tick (WinterToys.cpp)
    bool isShown(const Toy& toy) const;
    int indexOf(const Toy* toy) const;
    // The part of the host a dock at the screen's side leaves free.
    QRectF freeArea(const QRectF& hostArea) const;
    // The sled's glide from where its cycle stands, or parked when motion
    // is reduced (which also ends landings and the plough's run at once).
    void restartMotion(double width, double now, bool reduceMotion);
    void glide(double width, double elapsed);

    // --- where each toy stands, and its panel (WinterToysLayout.cpp)
    void layoutToys();
    void updateHits();
    void place(Toy& toy, const LayerPtr& parent, QPointF at, bool hidden);
    double floorFraction(double x, const Toy& toy) const;
    bool isInDrag(const Toy& toy) const;

    static bool hasSegmentAt(const Ledge& ledge, double x);

    // --- dragging, stacking and landing (WinterToysDragging.cpp)
    void beginDrag(Toy& toy, QPointF screenPoint);
    void moveDrag(QPointF screenPoint);
    void endDrag(QPointF screenPoint);
    // Sends a dropped plough on its run; false when there is none to make.
    bool dropPlough(QPointF screenPoint);
    // Where a dropped toy rests from now on: on a ball, a ledge, the ground.
    void settle(Toy& toy, QPointF screenPoint);
    // The ball a dropped ball comes to rest on, or null.
    Toy* ballBelow(const Toy& ball) const;
    std::optional<Ledge> dropLedge(QPointF point) const;
    void park(const std::vector<Toy*>& toys);

    // --- the plough (WinterToysPlough.cpp)
    bool startPlough(const PloughTarget& target);
    bool queuePlough(const PloughTarget& target, QPointF from);
    void finishPloughWithoutMotion();

    QPointF toHostWindow(QPointF screenPoint) const;

    std::vector<Ledge> m_ledges;
    LayerPtr m_root;
    LayerPtr m_backgroundRoot;
    LayerPtr m_ground;
    LayerPtr m_sled;
    LayerPtr m_sledArt;
    QPointer<OverlayWindow> m_window;
    QPointer<OverlayWindow> m_backgroundWindow;
    X11Stacking* m_stacking = nullptr;
    X11Panels* m_panels = nullptr;
    X11Display* m_display = nullptr;
    Toy* m_plough = nullptr;
    std::vector<std::unique_ptr<Toy>> m_toys;
    QRectF m_safeArea;
    double m_scale = 1.0;
    std::optional<double> m_motionStart;
    std::optional<bool> m_previousReduceMotion;
    std::optional<Drag> m_drag;
    std::optional<PloughRun> m_ploughRun;
    Visibility m_visibility;
    // The top of the highest toy falling to the ground, while one falls.
    std::optional<double> m_landingReach;
    // Held weakly by work that finishes later (landings).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
