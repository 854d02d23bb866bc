#pragma once

#include "Tarvo/Snow/WindowAvalancheGrains.h"
#include "Tarvo/Snow/WinterToysHook.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/SnowBrush.h"
#include "core/SnowCap.h"
#include "core/WindowSnowGeometry.h"
#include "platform/layers/Layer.h"

#include <QMetaObject>
#include <QPainterPath>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

class OverlayWindow;
class SnowCapWindow;

// The snow world of one screen: the cap layers on the user's windows (in the
// snow-cap window's layer tree) and the ground snow (in the ground window's),
// what the pointer brushed away, and the screen's winter toys.
//
// View coordinates are screen-local points, y up, origin at the screen's
// lower-left corner; the view's layer is the root of its snow-cap window.
class WindowSnowView
{
public:
    // `frame`: the screen's frame, global y-up points.
    explicit WindowSnowView(const Rect& frame);
    ~WindowSnowView();
    WindowSnowView(const WindowSnowView&) = delete;
    WindowSnowView& operator=(const WindowSnowView&) = delete;

    Rect frame() const { return m_frame; }
    // The content of the snow-cap window.
    const LayerPtr& layer() const { return m_layer; }

    SnowCapWindow* window() const;
    void setWindow(SnowCapWindow* window);
    // This screen's ground window (an OverlayWindow behind every window).
    // It covers only a band along the bottom of the work area (see
    // fitGround()); what it shows is laid out in groundLayer().
    OverlayWindow* wallpaperWindow() const;
    void setWallpaperWindow(OverlayWindow* window);
    // The ground window's content in view coordinates: a layer the size of
    // the screen, kept where the screen lies relative to wherever the ground
    // window is, so that the ground snow and the toys on it stand in place
    // whatever the window manager made of the window.
    const LayerPtr& groundLayer() const { return m_groundLayer; }
    // How far above the screen's bottom edge its work area begins (a panel
    // along the bottom): the ground window's bottom edge.
    void setFloorBase(double base);
    double floorBase() const { return m_floorBase; }
    // Asks for the ground window's frame: from the floor base up to what the
    // ground shows (its snow, the toys on it, a toy falling to it), so the
    // window holds no more of the screen than it draws on.
    void fitGround();
    // The ground window's frame as asked, global y-up points.
    Rect groundFrame() const;
    // The height above the floor base every ground window has room for: the
    // deepest ground snow and the tallest stack of toys on it.
    static constexpr double groundHeadroom = 96;

    // Shows `caps` (the ground first, then the window caps): creates,
    // removes, moves or redraws cap layers so that only what changed is
    // redrawn. Brushes of caps not in `live` are dropped; with `refresh`
    // brushed caps are redrawn (they grow back). `now`: monotonic seconds.
    void apply(const std::vector<SnowCap>& caps, const std::set<uint32_t>& live, bool refresh, double now);
    // The tracked windows that accept snow, as ledges for the toys.
    void updateToyLedges(const std::vector<WindowSnowGeometry::Surface>& surfaces, const Rect& screen);
    void updateToys(double floorY, double now, bool reduceMotion, const WinterToysHook::Visibility& visibility);
    void setToysFactory(WinterToysHook::Factory factory) { m_toysFactory = std::move(factory); }
    // A frame of the snow world for the toys, once they are made.
    void advanceToys(double now)
    {
        if (m_toys)
            m_toys->advance(now);
    }

    // The parts of the ground band that the user can see (view coordinates):
    // only those are brushed, so no chip flies out of snow hidden behind a
    // window. Unset, the whole ground is brushed.
    void setVisibleGround(std::optional<std::vector<Rect>> segments) { m_visibleGround = std::move(segments); }

    // The pointer at `at` (view coordinates) brushes every cap it passes.
    void brush(Point at, double now, bool reduceMotion);
    // Throws one chip of snow from `at` (view coordinates).
    void shedChip(Point at, double mass, double speedX);
    // Rebuilds one cap's outline from its brush (after the brush changed).
    void redrawCap(uint32_t id, double now);

    // --- the window avalanche of this screen
    // Throws the snow of window `id`'s cap; `pointer` global. False when
    // nothing was thrown.
    bool startAvalanche(uint32_t id, Point delta, Point pointer, double now);
    void updateAvalancheField(const std::vector<WindowSnowGeometry::Surface>& tracked, const Rect& screen,
                              std::optional<Rect> dock, double floorY);
    // True while grains remain.
    bool advanceAvalanche(double now);
    void clearAvalanche();
    const WindowAvalancheGrains& avalanche() const { return m_avalanche; }

    // --- state shared with the brush, the plough, the avalanche and tests
    // The drawn layer of each cap (showing a picture of its snow); its
    // position is the cap's (originX, edgeY) plus capOutline's offset.
    const std::map<uint32_t, LayerPtr>& caps() const { return m_caps; }
    // A cap's outline, relative to the window's top-left corner (originX,
    // edgeY), y up; empty for an unknown cap.
    QPainterPath capOutline(uint32_t id) const;
    // Where a cap's outline origin sits in view coordinates.
    std::optional<QPointF> capOrigin(uint32_t id) const;
    const std::vector<SnowCap>& geometry() const { return m_geometry; }
    std::map<uint32_t, SnowBrush>& brushes() { return m_brushes; }
    const std::optional<std::pair<Point, double>>& previous() const { return m_previous; }
    void forgetPrevious() { m_previous.reset(); }
    WinterToysHook* toys() const { return m_toys.get(); }
    bool reduceToyMotion() const { return m_reduceToyMotion; }
    const std::vector<WinterToysHook::Ledge>& toyLedges() const { return m_toyLedges; }
    // The layer chips fly in (the view's own).
    int chipCount() const;
    // Cap paths built since the view was made (for tests and measurements).
    quint64 pathBuilds() const { return m_pathBuilds; }

    // Draws random values from [lo, hi]; unseeded in production.
    double random(double lo, double hi);
    void seedRandom(uint32_t seed) { m_random.seed(seed); }

private:
    void place(uint32_t id, const SnowCap& cap);
    void redraw(uint32_t id, const SnowCap& cap, double now);
    Layer* hostFor(uint32_t id) const;
    // Puts groundLayer() where the screen lies in the ground window.
    void placeGroundLayer();
    void forgetGroundMoves();

    Rect m_frame;
    LayerPtr m_layer;
    LayerPtr m_chips;
    QPointer<SnowCapWindow> m_window;
    QPointer<OverlayWindow> m_wallpaperWindow;
    LayerPtr m_groundLayer;
    double m_floorBase = 0.0;
    std::optional<Rect> m_askedGround;
    // Following the ground window's moves (the window outlives the view).
    std::vector<QMetaObject::Connection> m_groundMoves;

    struct Drawn
    {
        SnowCap cap;          // as last drawn
        QPainterPath outline; // relative to (originX, edgeY)
        QRectF picture;       // the picture's rectangle in the same space
        QPointF origin;       // (originX, edgeY) as placed
    };
    bool onlyMoved(const Drawn& drawn, const SnowCap& cap) const;

    std::map<uint32_t, LayerPtr> m_caps;
    std::map<uint32_t, Drawn> m_drawn;
    std::vector<SnowCap> m_geometry;
    std::map<uint32_t, SnowBrush> m_brushes;
    std::optional<std::pair<Point, double>> m_previous;
    std::unique_ptr<WinterToysHook> m_toys;
    WinterToysHook::Factory m_toysFactory;
    bool m_reduceToyMotion = false;
    std::vector<WinterToysHook::Ledge> m_toyLedges;
    std::optional<std::vector<Rect>> m_visibleGround;
    quint64 m_pathBuilds = 0;
    std::mt19937 m_random;
    WindowAvalancheGrains m_avalanche;
};
