#include "Tarvo/Snow/WindowSnowController.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/DockSnow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/WindowSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowView.h"
#include "core/SnowCapLayout.h"
#include "platform/x11/WindowLevel.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

QRectF toQRect(const Rect& r)
{
    return QRectF(r.minX(), r.minY(), r.width(), r.height());
}

std::vector<Rect> framesOf(const std::vector<WindowSnowPlatform::Screen>& screens)
{
    std::vector<Rect> frames;
    frames.reserve(screens.size());
    for (const auto& s : screens)
        frames.push_back(s.frame);
    return frames;
}

// How far above the screen's bottom edge the ground lies: on the work area's
// bottom edge, measured from the screen and its panels, never from a window
// the window manager may have moved.
double floorBaseOf(const WindowSnowPlatform::Screen& screen)
{
    return std::clamp(std::isfinite(screen.floorBase) ? screen.floorBase : 0.0, 0.0, screen.frame.height() / 2);
}

} // namespace

WindowSnowController::WindowSnowController(std::unique_ptr<WindowSnowPlatform> platform, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_dockSnow(std::make_unique<DockSnow>(*m_platform))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WindowSnowController::sample);
    m_platform->onKeptOffScreenChanged([this] { updateHeld(); });
}

WindowSnowController::~WindowSnowController()
{
    m_timer.stop();
    m_dockSnow->hide();
    closeWindows();
}

SnowCapWindow* WindowSnowController::window(size_t screen) const
{
    return screen < m_windows.size() ? m_windows[screen].get() : nullptr;
}

OverlayWindow* WindowSnowController::wallpaperWindow(size_t screen) const
{
    return screen < m_wallpaperWindows.size() ? m_wallpaperWindows[screen].get() : nullptr;
}

void WindowSnowController::setToysFactory(WinterToysHook::Factory factory)
{
    m_toysFactory = std::move(factory);
    for (auto& view : m_views)
        view->setToysFactory(m_toysFactory);
}

void WindowSnowController::setAvalancheEnabled(bool enabled)
{
    if (enabled == m_avalancheEnabled)
        return;
    m_avalancheEnabled = enabled;
    cancelAvalanche();
}

void WindowSnowController::setToyVisibility(bool plough, bool sled, bool trees, bool snowballs)
{
    const WinterToysHook::Visibility visibility{plough, sled, trees, snowballs};
    if (visibility == m_toyVisibility)
        return;
    m_toyVisibility = visibility;
    for (auto& view : m_views) {
        if (view->toys())
            view->toys()->setVisibility(visibility);
    }
}

void WindowSnowController::update(bool enabled, bool desktopOnly, EffectID effect, double intensity,
                                  bool reduceMotion)
{
    const bool wasSnowing = isSnowing();
    if (desktopOnly != m_desktopOnly) {
        m_desktopOnly = desktopOnly;
        cancelAvalanche();
        m_dockSnow->hide();
        m_nextAccumulationAt = 0;
    }
    m_enabled = enabled;
    m_effect = effect;
    m_intensity = std::clamp(std::isfinite(intensity) ? intensity : 0.0, 0.0, 1.0);
    if (reduceMotion && !m_reduceMotion)
        cancelAvalanche();
    m_reduceMotion = reduceMotion;
    if (wasSnowing && !isSnowing()) {
        cancelAvalanche();
        m_dockSnow->hide();
        m_lastSnapshot.clear();
        m_depth.clear();
        m_floorDepth = SnowCapLayout::floorStart;
        m_nextAccumulationAt = 0;
        for (auto& view : m_views) {
            if (view->toys())
                view->toys()->stop();
            view->brushes().clear();
            view->apply({}, {}, false, 0);
        }
    }
    syncWindows();
}

void WindowSnowController::syncWindows()
{
    if (!isRunning()) {
        stopTimer();
        for (auto& w : m_wallpaperWindows)
            w->orderOut();
        for (auto& w : m_windows)
            w->orderOut();
        return;
    }
    ensureWindows();
    for (auto& w : m_wallpaperWindows)
        w->orderFront();
    for (auto& w : m_windows) {
        if (m_desktopOnly)
            w->orderOut();
        else
            w->orderFront();
    }
    // Without a compositor the windows are held back from the start.
    updateHeld();
    if (m_desktopOnly && !m_held)
        tick(m_platform->now(), true, std::nullopt);
    startTimer();
}

void WindowSnowController::ensureWindows()
{
    const std::vector<WindowSnowPlatform::Screen> screens = m_platform->screens();
    const std::vector<Rect> frames = framesOf(screens);
    // Rebuilt when the screens differ in any way, not only in number: a
    // resolution or arrangement change while the snow was off must not
    // leave windows sized for the old screens.
    if (frames == m_builtFor && m_windows.size() == frames.size())
        return;
    closeWindows();
    for (const WindowSnowPlatform::Screen& screen : screens) {
        const Rect& frame = screen.frame;
        auto view = std::make_unique<WindowSnowView>(frame);
        auto window = std::make_unique<SnowCapWindow>(toQRect(frame), nullptr, m_platform->windowLayer());
        // Unmapped while no cap, chip, grain or toy shows on it.
        window->setMappedOnlyWithContent(true);
        auto ground = std::make_unique<OverlayWindow>(toQRect(frame), nullptr, WindowLevel::desktopIcon() - 1,
                                                      m_platform->windowLayer());
        ground->setTitle(QStringLiteral("Tarvo Winter Ground"));
        // What moves on the ground (the sled's glide, a toy landing) moves
        // at the rate the snow is drawn, not at the layer engine's 60.
        ground->layerHost().setFrameInterval(frameInterval);
        ground->rootLayer()->setMasksToBounds(true);
        view->setFloorBase(floorBaseOf(screen));
        view->setWallpaperWindow(ground.get());
        window->setRootLayer(view->layer());
        window->setFrame(toQRect(frame));
        view->setWindow(window.get());
        view->setToysFactory(m_toysFactory);
        m_wallpaperWindows.push_back(std::move(ground));
        m_windows.push_back(std::move(window));
        m_views.push_back(std::move(view));
    }
    m_builtFor = frames;
    m_windowsJustBuilt = true;
}

void WindowSnowController::closeWindows()
{
    cancelAvalanche();
    for (auto& view : m_views) {
        if (view->toys())
            view->toys()->stop();
    }
    for (auto& w : m_wallpaperWindows)
        w->orderOut();
    for (auto& w : m_windows)
        w->orderOut();
    // Views first: they refer to the windows.
    m_views.clear();
    m_wallpaperWindows.clear();
    m_windows.clear();
    m_builtFor.clear();
    m_held = false;
}

void WindowSnowController::stopTimer()
{
    cancelAvalanche();
    m_dockSnow->hide();
    m_timer.stop();
    m_previousDragPoint.reset();
    m_nextAccumulationAt = 0;
    m_fastGeometryUntil = 0;
    m_nextGeometryRefreshAt = 0;
    m_lastSnapshot.clear();
    for (auto& view : m_views) {
        view->forgetPrevious();
        if (view->toys())
            view->toys()->stop();
    }
}

void WindowSnowController::updateHeld()
{
    // In desktop-only mode the ground is what shows; otherwise the caps.
    bool hidden = !m_windows.empty();
    for (size_t i = 0; hidden && i < m_windows.size(); ++i) {
        const QWindow* shown = m_desktopOnly ? static_cast<const QWindow*>(m_wallpaperWindows[i].get())
                                             : static_cast<const QWindow*>(m_windows[i].get());
        hidden = m_platform->isKeptOffScreen(shown);
    }
    if (hidden == m_held)
        return;
    m_held = hidden;
    if (m_held) {
        // Nothing can be seen: no frames, no pointer or window reads. The
        // snow stays as it lies and grows on from there when it is back.
        cancelAvalanche();
        m_dockSnow->hide();
        m_timer.stop();
        m_previousDragPoint.reset();
    } else if (isRunning()) {
        startTimer();
    }
}

void WindowSnowController::startTimer()
{
    if (m_timer.isActive() || m_held)
        return;
    // At the rate the snow is drawn, whatever the screens' refresh rates:
    // the caps, the brush and the dock snow change no faster than that.
    m_timer.start(sampleIntervalMs);
    sample();
}

void WindowSnowController::refreshScreens()
{
    if (!isRunning())
        return; // the windows are checked against the screens when snow starts again
    closeWindows();
    m_lastSnapshot.clear();
    syncWindows();
}

void WindowSnowController::setPaused(bool paused)
{
    m_isPaused = paused;
    syncWindows();
}

void WindowSnowController::cancelAvalanche()
{
    m_avalancheDrag.reset();
    if (m_avalancheView)
        m_avalancheView->clearAvalanche();
    m_avalancheView = nullptr;
    m_avalancheDock.reset();
    m_avalancheNeedsRelease = m_platform->pointer().leftButton;
}

void WindowSnowController::updateAvalancheDrag(std::optional<Point> pointer, double now,
                                               const std::vector<WindowSnowGeometry::Surface>& tracked)
{
    const bool allowed = m_avalancheEnabled && !m_reduceMotion && !m_avalancheNeedsRelease;
    const auto fired = WindowAvalanche::watchDrag(m_avalancheDrag, allowed, pointer, !m_previousDragPoint, now,
                                                  tracked, m_avalancheView != nullptr);
    if (!fired || !m_previousDragPoint)
        return;
    const Point at = *m_previousDragPoint;
    for (auto& view : m_views) {
        if (!view->window() || !view->frame().contains(at))
            continue;
        if (!view->startAvalanche(fired->id, fired->delta, at, now))
            return;
        const auto depth = m_depth.find(fired->id);
        m_depth[fired->id] = WindowAvalanche::depthAfterThrow(
            depth == m_depth.end() ? std::nullopt : std::optional<double>(depth->second));
        m_avalancheView = view.get();
        m_avalancheDock = m_dockSnow->currentFrame();
        return;
    }
}

void WindowSnowController::sample()
{
    if (!isRunning())
        return;
    const WindowSnowPlatform::Pointer pointer = m_platform->pointer();
    const double now = m_platform->now();
    m_dockSnow->sample(pointer.location, now, !pointer.anyButton);

    const bool justReleased = !pointer.leftButton && m_previousDragPoint.has_value();
    if (justReleased)
        m_fastGeometryUntil = now + fastGeometryWindow;
    const bool avalancheRunning = m_avalancheView != nullptr;
    const bool geometryDue = now >= m_nextGeometryRefreshAt && (now < m_fastGeometryUntil || avalancheRunning);
    const bool accumulationDue = now >= m_nextAccumulationAt;

    bool run = false;
    std::optional<Point> dragPoint;
    if (!pointer.leftButton) {
        m_avalancheDrag.reset();
        m_avalancheNeedsRelease = false;
        run = geometryDue || justReleased || accumulationDue;
    } else {
        dragPoint = pointer.location;
        if (m_desktopOnly)
            run = geometryDue || accumulationDue;
        else
            run = !m_previousDragPoint || !(*m_previousDragPoint == pointer.location) || geometryDue ||
                  accumulationDue;
    }
    if (run) {
        tick(now, accumulationDue, dragPoint);
        m_nextGeometryRefreshAt = now + geometryPeriod;
        if (accumulationDue)
            m_nextAccumulationAt = now + accumulationPeriod;
    }
    if (m_avalancheView && !m_avalancheView->advanceAvalanche(now)) {
        m_avalancheView = nullptr;
        m_avalancheDock.reset();
    }

    if (pointer.leftButton)
        m_previousDragPoint = pointer.location;
    else
        m_previousDragPoint.reset();

    for (size_t i = 0; i < m_views.size(); ++i) {
        WindowSnowView& view = *m_views[i];
        if (!view.window())
            continue;
        view.advanceToys(now);
        if (pointer.leftButton) {
            view.forgetPrevious();
        } else {
            const Rect f = view.frame();
            view.brush(Point{pointer.location.x - f.minX(), pointer.location.y - f.minY()}, now, m_reduceMotion);
        }
    }
}

void WindowSnowController::tick(double now, bool advance, std::optional<Point> dragPoint)
{
    const std::vector<WindowSnowPlatform::Screen> screens = m_platform->screens();
    const std::vector<Rect> frames = framesOf(screens);
    if (m_views.size() != screens.size() || m_windows.empty())
        return;
    // Views built for other screens (a change not yet handled) draw nothing.
    if (frames != m_builtFor)
        return;
    ++m_ticks;

    if (advance && !m_desktopOnly) {
        m_dockSnow->setReduceMotion(m_reduceMotion);
        m_dockSnow->update(true, frames);
    }
    std::vector<WindowSnowGeometry::Surface> tracked;
    if (!m_desktopOnly)
        tracked = m_platform->windows(uint32_t(m_windows.back()->winId()));

    const bool wasRunning = m_avalancheView != nullptr;
    updateAvalancheDrag(dragPoint, now, tracked);
    if (wasRunning && advance)
        m_avalancheDock = m_dockSnow->currentFrame();
    if (!advance && tracked == m_lastSnapshot && !(!wasRunning && m_avalancheView))
        return;
    m_lastSnapshot = tracked;

    const std::set<uint32_t> live = SnowCapLayout::liveIds(tracked);
    if (advance)
        m_floorDepth = std::min(m_floorDepth + SnowCapLayout::floorGrowth(m_intensity), 1.0);
    SnowCapLayout::updateDepths(m_depth, tracked, frames, advance);

    std::vector<WindowSnowGeometry::Surface> accepting;
    const double floorY = SnowCapLayout::floorY(m_floorDepth);
    // Making a screen's toys (their pictures and their panels) is the
    // longest single piece of the snow world's start: never in the turn that
    // made the windows, and one screen's toys per accumulating tick, each in
    // a turn of its own.
    bool mayMakeToys = advance && !m_windowsJustBuilt;
    if (advance)
        m_windowsJustBuilt = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        WindowSnowView& view = *m_views[i];
        // The ground lies on the work area's bottom edge, above a bottom panel.
        const double base = floorBaseOf(screens[i]);
        view.setFloorBase(base);
        // The windows where they stand on this screen, at its own scale.
        const std::vector<WindowSnowGeometry::Surface> here =
            WindowSnowGeometry::onScreen(tracked, f, screens[i].pixels, screens[i].scale);
        const std::vector<SnowCap> caps = SnowCapLayout::capsForScreen(f, here, m_depth, m_floorDepth, base);
        // The pointer brushes only ground snow that can be seen.
        if (here.empty()) {
            view.setVisibleGround(std::nullopt);
        } else {
            const Rect band =
                SnowCapLayout::groundBand(f.width(), m_floorDepth).offsetBy(f.minX(), f.minY() + base);
            view.setVisibleGround(WindowSnowGeometry::visibleSegments(band, f, here));
        }
        view.apply(caps, live, advance, now);
        if (m_avalancheView == &view)
            view.updateAvalancheField(here, f, m_avalancheDock, floorY + base);
        accepting.clear();
        std::copy_if(here.begin(), here.end(), std::back_inserter(accepting),
                     [](const WindowSnowGeometry::Surface& s) { return s.acceptsSnow; });
        view.updateToyLedges(accepting, f);
        if (advance && (view.toys() || mayMakeToys)) {
            const bool making = !view.toys();
            view.updateToys(floorY + base, now, m_reduceMotion, m_toyVisibility);
            if (making)
                mayMakeToys = false;
        }
    }
    if (advance)
        SnowCapLayout::pruneDepths(m_depth, live);
}
