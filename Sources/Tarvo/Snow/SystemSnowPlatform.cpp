/*
 * Answers the snow's questions about the desktop: screens, time, pointer, windows, the dock's
 * frame and which overlays are kept off screen. The X11 services are optional one by one, and a
 * missing one leads to a fallback or an empty answer. Most of the state serves the pointer, which
 * is queried on each call while it moves and answered from a stored sample once it rests, until
 * the display signals activity. That state changes inside const methods. Rectangles go out in y-up
 * global points, except for the native geometry of a screen.
 */
#include "Tarvo/Snow/SystemSnowPlatform.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/WindowTracker.h"
#include "core/Clock.h"
#include "core/DockSnowGeometry.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11Panels.h"
#include "platform/x11/X11Stacking.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11WindowSnapshot.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>


namespace {

// A plain copy without a flip, so callers convert to y-up first where they need it.
Rect toRect(const QRectF& r)
{
    return Rect(r.x(), r.y(), r.width(), r.height());
}

} // namespace

SystemSnowPlatform::SystemSnowPlatform(const X11Services* x11, const Clock& clock)
    : m_x11(x11 ? *x11 : X11Services())
    , m_clock(clock)
{
    // The tracker takes references to all three services; if one is missing there is none, and
    // windows() returns an empty list.
    if (m_x11.display && m_x11.snapshot && m_x11.stacking)
        m_tracker = std::make_unique<WindowTracker>(*m_x11.display, *m_x11.snapshot, *m_x11.stacking, m_clock);
    if (X11Display* display = m_x11.display) {
        QObject::connect(display, &X11Display::pointerActivity, &m_context, [this] { pointerActive(); });
        // Asked for once the pointer first holds still.
        m_followsMotion = display->selectPointerActivity(false);
    }
}

SystemSnowPlatform::~SystemSnowPlatform() = default;

std::vector<WindowSnowPlatform::Screen> SystemSnowPlatform::screens() const
{
    std::vector<Screen> out;
    const double bottom = DesktopCoordinates::desktopBottom();
    X11Panels* panels = m_x11.panels;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The frame is flipped to y-up against the desktop's bottom edge, while the native
        // geometry in the last field stays in X11 pixels with y down.
        const QRectF frame(X11Monitors::geometry(screen, m_x11.display));
        out.push_back(Screen{toRect(DesktopCoordinates::fromQt(frame, bottom)), screen->refreshRate(),
                             panels ? panels->insets(screen).bottom() : 0.0, screen->devicePixelRatio(),
                             toRect(QRectF(X11Monitors::nativeGeometry(screen, m_x11.display)))});
    }
    return out;
}

double SystemSnowPlatform::now() const
{
    return m_clock.monotonicSeconds();
}

// Works in three stages: query on each call until nothing has changed for quietSeconds, then ask
// for events and query once more, then return the stored sample until pointerActive ends the rest.
WindowSnowPlatform::Pointer SystemSnowPlatform::pointer() const
{
    // Without activity events a rest could never be seen to end, so nothing is stored and each
    // call queries.
    if (!m_followsMotion)
        return queryPointer();
    if (m_pointerStill && !m_checkStill && m_lastPointer)
        return *m_lastPointer;
    const Pointer p = queryPointer();
    const double now = this->now();
    // Buttons count as well as position, so a press without movement also restarts the quiet time.
    const bool same = m_lastPointer && m_lastPointer->location == p.location &&
                      m_lastPointer->leftButton == p.leftButton && m_lastPointer->anyButton == p.anyButton;
    m_lastPointer = p;
    if (m_checkStill) {
        // The answer to a question sent after the events were asked for:
        // a movement on its way while they were is not missed.
        m_checkStill = false;
        // m_pointerStill is still set at this point, which pointerActive needs in order to do
        // anything.
        if (!same)
            pointerActive();
        return p;
    }
    // The very first sample has nothing to compare with, counts as changed and so starts the quiet
    // time.
    if (!same)
        m_stillSince = now;
    else if (now - m_stillSince >= quietSeconds) {
        // Still: from here on the server tells of the next movement.
        m_pointerStill = true;
        m_checkStill = true;
        m_x11.display->selectPointerActivity(true);
    }
    return p;
}

void SystemSnowPlatform::pointerActive() const
{
    // Events can still arrive after they were turned off; they must not restart the quiet time.
    if (!m_pointerStill)
        return;
    m_pointerStill = false;
    m_checkStill = false;
    // Counting anew gives at least quietSeconds of querying before events are asked for again.
    m_stillSince = now();
    // One event is enough: the samples ask from here on.
    m_x11.display->selectPointerActivity(false);
}

WindowSnowPlatform::Pointer SystemSnowPlatform::queryPointer() const
{
    Pointer p;
    // The position here is used as it comes, whereas the Qt fallback below has to be converted to
    // y-up first.
    if (const auto state = m_pointer.current()) {
        p.location = Point{state->position.x(), state->position.y()};
        p.leftButton = state->leftButton;
        p.anyButton = state->leftButton || state->middleButton || state->rightButton;
        return p;
    }
    const QPointF at = DesktopCoordinates::fromQt(QPointF(QCursor::pos()));
    p.location = Point{at.x(), at.y()};
    p.leftButton = QGuiApplication::mouseButtons() & Qt::LeftButton;
    p.anyButton = QGuiApplication::mouseButtons() != Qt::NoButton;
    return p;
}

std::vector<WindowSnowGeometry::Surface> SystemSnowPlatform::windows(uint32_t belowWindow)
{
    if (m_tracker)
        return m_tracker->snapshot(belowWindow);
    return {};
}

std::optional<Rect> SystemSnowPlatform::dockFrame(const std::vector<Rect>& screens)
{
    X11Display* display = m_x11.display;
    X11WindowSnapshot* snapshot = m_x11.snapshot;
    if (!display || !snapshot || screens.empty())
        return std::nullopt;
    const xcb_atom_t dock = display->atoms().netWmWindowTypeDock;

    const std::vector<DesktopCoordinates::ScreenScale> scales = DesktopCoordinates::screenScales();
    const double bottom = DesktopCoordinates::desktopBottom();
    // Two steps: X11 pixels become Qt points by each screen's scale, then y is flipped. Windows
    // and struts both pass through here, so they can be compared with the screens given.
    const auto toGlobal = [&](const Rect& pixels) {
        return toRect(DesktopCoordinates::fromQt(
            DesktopCoordinates::nativeToQt(QRectF(pixels.minX(), pixels.minY(), pixels.width(), pixels.height()), scales),
            bottom));
    };
    std::vector<Rect> candidates;
    std::vector<Rect> struts;
    const QSize root = display->rootSize();
    const double rootWidth = root.width();
    const double rootHeight = root.height();
    for (const X11WindowSnapshot::Client& client : snapshot->current().clients) {
        if (!client.hasType(dock))
            continue;
        // An auto-hidden panel is unmapped or fully transparent: no strip.
        const bool visible = !client.opacity || *client.opacity > 0.01;
        // A window that sets no opacity counts as visible; one at 0.01 or less does not.
        if (!client.viewable || !visible || !client.client)
            continue;
        candidates.push_back(toGlobal(*client.client));
        // The strut is measured from the root window's edges, hence the root size in pixels, and
        // converted afterwards. Not every dock yields one, so the two lists don't match by index.
        if (const auto reserved = DockSnowGeometry::strutRect(client.strut, rootWidth, rootHeight))
            struts.push_back(toGlobal(*reserved));
    }
    std::vector<Rect> covered;
    // A bar found from the windows themselves wins; the struts matter only when this fails and
    // covered was filled.
    if (auto found = DockSnowGeometry::bar(candidates, screens, &covered))
        return found;
    // A dock whose window covers a whole screen: the strip it reserves is
    // the bar.
    if (covered.empty())
        return std::nullopt;
    std::vector<Rect> reserved;
    for (const Rect& s : struts) {
        for (const Rect& screen : covered) {
            // A strut can run across several screens, so it is cut to each covered one: 40 high
            // along two screens 1920 wide, with just the first covered, leaves 1920 by 40.
            const Rect part = s.intersection(screen);
            if (!part.isEmpty())
                reserved.push_back(part);
        }
    }
    // The second search is limited to the covered screens and takes the clipped strips in place of
    // windows.
    return DockSnowGeometry::bar(reserved, covered);
}

bool SystemSnowPlatform::isKeptOffScreen(const QWindow* window) const
{
    // An overlay can hold itself back without the stacking knowing, so it is asked first. The cast
    // gives null for other kinds of window, which go straight to the occlusion test.
    if (const auto* overlay = qobject_cast<const OverlayWindow*>(window); overlay && overlay->isHeldBack())
        return true;
    return m_x11.stacking && m_x11.stacking->isOccluded(window);
}

// The callback is copied into each connection and lives as long as m_context. A further call adds
// to the earlier callbacks and doesn't replace them.
void SystemSnowPlatform::onKeptOffScreenChanged(std::function<void()> changed)
{
    // Queued: windows taken off or put back while the snow world rebuilds
    // them are looked at once the rebuild is over, and windows held back or
    // let go when a compositor comes or goes have done so by then.
    if (X11Stacking* stacking = m_x11.stacking)
        QObject::connect(stacking, &X11Stacking::occlusionChanged, &m_context, changed, Qt::QueuedConnection);
    // The new compositor state is dropped: the callback only learns that something may have
    // changed and has to ask isKeptOffScreen again.
    if (X11Display* display = m_x11.display)
        QObject::connect(display, &X11Display::compositorChanged, &m_context, [changed](bool) { changed(); },
                         Qt::QueuedConnection);
}
