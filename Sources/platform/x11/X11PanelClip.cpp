#include "platform/x11/X11PanelClip.h"

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Panels.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11Shape.h"

#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <iterator>

namespace {

// Long enough for a compositor to have handled the map; the second time for
// one that was busy.
constexpr int kResendAfterMapMs[] = {500, 2500};

} // namespace

X11PanelClip::X11PanelClip(QWindow* window, X11Display* display, X11Panels* panels)
    : QObject(window)
    , m_window(window)
    , m_display(display)
    , m_panels(panels)
{
    m_apply.setSingleShot(true);
    m_apply.setInterval(0);
    connect(&m_apply, &QTimer::timeout, this, &X11PanelClip::applyNow);
    m_resend.setSingleShot(true);
    connect(&m_resend, &QTimer::timeout, this, &X11PanelClip::resendShape);
    // The window's own shape is kept whether or not the panels are cut out.
    window->installEventFilter(this);
}

X11PanelClip::~X11PanelClip() = default;

void X11PanelClip::setEnabled(bool enabled)
{
    if (enabled == m_enabled || !m_window)
        return;
    m_enabled = enabled;
    X11Panels* panels = m_panels;
    if (panels) {
        if (enabled)
            connect(panels, &X11Panels::changed, this, &X11PanelClip::schedule);
        else
            disconnect(panels, nullptr, this, nullptr);
    }
    schedule();
}

bool X11PanelClip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            schedule();
            break;
        case QEvent::Show:
            schedule();
            m_resends = 0;
            m_resend.start(kResendAfterMapMs[0]);
            break;
        case QEvent::PlatformSurface:
            // A new native window has no shape yet.
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated) {
                m_shapedId = XCB_WINDOW_NONE;
                m_appliedTo = XCB_WINDOW_NONE;
                m_kept.reset();
                m_cutOut = QRegion();
                schedule();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void X11PanelClip::schedule()
{
    if (!m_apply.isActive())
        m_apply.start();
}

void X11PanelClip::applyNow()
{
    m_apply.stop();
    X11Display* display = m_display;
    if (!m_window || !display || !display->hasShapeExtension() || !m_window->handle())
        return;
    xcb_connection_t* c = display->connection();
    const xcb_window_t id = xcb_window_t(m_window->winId());

    QRegion cut;
    QRect own;
    X11Panels* panels = m_enabled ? m_panels : nullptr;
    if (panels && !panels->areas().empty()) {
        // Where the window is on the root, in the server's pixels (Qt's own
        // geometry is in logical pixels, which differ at a scale).
        X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        X11Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, id, display->root(), 0, 0), nullptr));
        if (geometry && origin) {
            own = QRect(0, 0, geometry->width, geometry->height);
            for (const Rect& area : panels->areas()) {
                const QRect local(int(area.minX()) - origin->dst_x, int(area.minY()) - origin->dst_y,
                                  int(area.width()), int(area.height()));
                cut += local.intersected(own);
            }
        }
    }
    // What the window keeps: its own shape, or all of it, less the panels.
    std::optional<QRegion> kept = m_ownShape;
    if (!cut.isEmpty())
        kept = (m_ownShape ? *m_ownShape : QRegion(own)) - cut;
    if (id == m_appliedTo && kept == m_kept)
        return;
    if (kept)
        // An empty region leaves nothing of the window: a panel covers all of it.
        X11Shape::set(display, id, X11Shape::Kind::Bounding, *kept);
    else if (m_shapedId == id)
        X11Shape::reset(display, id, X11Shape::Kind::Bounding);
    m_cutOut = cut;
    m_kept = kept;
    m_appliedTo = id;
    m_shapedId = kept ? id : xcb_window_t(XCB_WINDOW_NONE);
}

void X11PanelClip::resendShape()
{
    if (!m_window || !m_window->isVisible())
        return;
    if (++m_resends < int(std::size(kResendAfterMapMs)))
        m_resend.start(kResendAfterMapMs[m_resends] - kResendAfterMapMs[m_resends - 1]);
    if (!m_kept)
        return;
    m_appliedTo = XCB_WINDOW_NONE;
    applyNow();
}

void X11PanelClip::setOwnShape(const std::optional<QRegion>& native)
{
    m_ownShape = native;
}
