#include "platform/surfaces/OverlayWindow.h"

#include "platform/layers/ContentsSprites.h"
#include "platform/layers/DeferredClear.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11InputShape.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11PanelClip.h"
#include "platform/x11/X11Shape.h"
#include "platform/x11/X11Stacking.h"

#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSurfaceFormat>

#include <cmath>
#include <iterator>
#include <optional>

namespace {

// How long after a frame that changed the whole window it is sent again,
// twice: a compositor that missed the frame may miss the first repeat too.
constexpr int kSettleMs[] = {400, 3000};

// How long a shaped window keeps what it no longer draws in its shape.
constexpr int kShrinkMs = 1000;

QRect toWindowGeometry(const QRectF& yUp)
{
    const QRectF qt = DesktopCoordinates::toQt(yUp);
    return {int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
        int(std::lround(qt.height()))};
}

// Surfaces in front of the user's windows stay under the desktop's panels and
// docks; only those meant to sit on a dock (its snow) are drawn over it.
bool staysUnderPanels(int level)
{
    return WindowLevel::band(level) == WindowLevel::Band::InFront && level < WindowLevel::dock();
}

} // namespace

OverlayWindow::OverlayWindow(const QRectF& contentRect, QScreen* screen, int level, const X11Services* x11)
    : m_level(level)
    , m_x11(x11 ? *x11 : X11Services())
    , m_store(std::make_unique<QBackingStore>(this))
{
    setSurfaceType(QSurface::RasterSurface);
    // An ARGB visual, chosen when the native window is made.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
        | Qt::NoDropShadowWindowHint);
    if (screen) {
        setScreen(screen);
        m_place = X11Monitors::geometry(screen, m_x11.display);
    } else {
        m_place = toWindowGeometry(contentRect);
    }
    setGeometry(m_place);

    LayerPtr root = Layer::create();
    root->setFrame(QRectF(0, 0, width(), height()));
    m_host.setRootLayer(root);
    m_host.setViewSize(QSizeF(size()));
    // The frame clock already keeps to its interval and coalesces changes:
    // paint at once rather than through requestUpdate(), whose own timer
    // would wake the process once more every frame.
    connect(&m_host, &LayerHost::frameRequested, this, [this] { renderFrame(); });
    connect(&m_host, &LayerHost::treeChanged, this, [this] {
        if (m_onlyWithContent)
            updateVisibility();
    });
    // A frame that waits for the server is tried again soon; the server is
    // not asked (no round trip), only the answers already in are read.
    m_retry.setSingleShot(true);
    m_retry.setInterval(2);
    connect(&m_retry, &QTimer::timeout, this, [this] { renderFrame(); });
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &OverlayWindow::sendUnsettled);
    m_shrink.setSingleShot(true);
    m_shrink.setInterval(kShrinkMs);
    connect(&m_shrink, &QTimer::timeout, this, [this] {
        if (m_shape.shrink())
            applyShape();
    });

    if (X11Stacking* stacking = m_x11.stacking)
        stacking->manage(this, level);
    placeDevicePixels();
    (new X11PanelClip(this, m_x11.display, m_x11.panels))->setEnabled(staysUnderPanels(level));
    if (X11Display* display = m_x11.display)
        connect(display, &X11Display::compositorChanged, this, &OverlayWindow::updateVisibility);
}

OverlayWindow::~OverlayWindow()
{
    if (X11Stacking* stacking = m_x11.stacking)
        stacking->unmanage(this);
}

bool OverlayWindow::translucencyAvailable() const
{
    return !m_x11.display || m_x11.display->compositorActive();
}

void OverlayWindow::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    if (X11Stacking* stacking = m_x11.stacking)
        stacking->setLevel(this, level);
    if (auto* clip = findChild<X11PanelClip*>(QString(), Qt::FindDirectChildrenOnly))
        clip->setEnabled(staysUnderPanels(level));
    updateVisibility();
}

QRectF OverlayWindow::frame() const
{
    return DesktopCoordinates::fromQt(QRectF(m_boxed ? m_place : geometry()));
}

void OverlayWindow::setFrame(const QRectF& frame)
{
    m_place = toWindowGeometry(frame);
    m_placeRequests = 0;
    // A new area: the window is whole until its next frame.
    m_boxed = false;
    m_box = QRect();
    setGeometry(m_place);
    placeDevicePixels();
}

QSize OverlayWindow::areaSize() const
{
    return m_boxed ? m_place.size() : size();
}

QRect OverlayWindow::nativePlace() const
{
    return m_boxed ? m_box.translated(m_place.topLeft()) : m_place;
}

void OverlayWindow::placeDevicePixels()
{
    // Qt places a window in whole logical pixels. At a fractional scale
    // those are not whole device pixels: a monitor 1000 pixels high at 1.5
    // is 667 logical pixels, which Qt makes 1001 device pixels, one more
    // than the monitor has. The native window is put on the monitor's own
    // pixels; Qt reads it back as the same logical size.
    if (!m_x11.display || !handle() || devicePixelRatio() == 1.0) {
        if (!m_deviceSize.isEmpty()) {
            m_deviceSize = QSize();
            layoutContent();
        }
        return;
    }
    const QRect device = DesktopCoordinates::windowToNative(nativePlace(), X11Monitors::screenScales(m_x11.display));
    m_x11.display->placeWindow(this, device);
    if (m_boxed)
        return; // the area keeps its size
    m_deviceSize = device.size();
    layoutContent();
}

QSizeF OverlayWindow::contentSize() const
{
    if (m_deviceSize.isEmpty() || areaSize() != m_place.size())
        return QSizeF(areaSize());
    return QSizeF(m_deviceSize) / devicePixelRatio();
}

void OverlayWindow::layoutContent()
{
    const QSizeF content = contentSize();
    m_host.setViewSize(content);
    if (LayerPtr root = m_host.rootLayer())
        root->setFrame(QRectF(QPointF(), content));
    m_repaintAll = true;
    m_shape.reset(areaSize());
}

void OverlayWindow::keepPlace()
{
    // Some managers place every window they manage themselves, desktop-type
    // ones included: awesome moves one as tall as the screen below its bar,
    // which pushes its bottom off the screen. The window asks for its place
    // again; a manager that keeps refusing is asked only a few times, not
    // fought.
    constexpr int kPlaceRequests = 3;
    if (!isVisible() || geometry() == nativePlace() || m_placeRequests >= kPlaceRequests)
        return;
    ++m_placeRequests;
    setGeometry(nativePlace());
    placeDevicePixels();
}

void OverlayWindow::setRootLayer(const LayerPtr& root)
{
    m_host.setRootLayer(root);
    m_host.setViewSize(contentSize());
    m_repaintAll = true;
    requestUpdate();
}

void OverlayWindow::orderFront()
{
    m_orderedIn = true;
    updateVisibility();
    if (X11Stacking* stacking = m_x11.stacking)
        stacking->bringToFrontOfLevel(this);
}

void OverlayWindow::orderOut()
{
    m_orderedIn = false;
    updateVisibility();
}

bool OverlayWindow::mayShow() const
{
    return WindowLevel::band(m_level) == WindowLevel::Band::Desktop || translucencyAvailable();
}

void OverlayWindow::setMappedOnlyWithContent(bool onlyWithContent)
{
    if (onlyWithContent == m_onlyWithContent)
        return;
    m_onlyWithContent = onlyWithContent;
    updateVisibility();
}

bool OverlayWindow::hasContent() const
{
    const LayerPtr root = m_host.rootLayer();
    if (!root)
        return false;
    LayerCoverage coverage;
    coverage.reset(areaSize());
    coverage.addTree(*root, MediaClock::now(), LayerPainter::flip(contentSize().height()));
    return !coverage.isEmpty();
}

void OverlayWindow::setShapedToContent(bool shaped)
{
    if (shaped == m_shaped)
        return;
    m_shaped = shaped;
    m_shrink.stop();
    if (m_boxed)
        unbox();
    m_shape.reset(areaSize());
    if (shaped) {
        m_repaintAll = true;
        requestUpdate();
    } else if (m_shapeSent) {
        dropShape();
    }
}

void OverlayWindow::dropShape()
{
    m_shapeSent = false;
    if (auto* clip = findChild<X11PanelClip*>(QString(), Qt::FindDirectChildrenOnly)) {
        clip->setOwnShape(std::nullopt);
        clip->applyNow();
    }
}

OverlayWindow::Fit OverlayWindow::fit() const
{
    if (!m_x11.stacking || m_x11.stacking->shapeLimitsBlending())
        return Fit::Shape;
    // A box in whole device pixels, and no input region to move along.
    const double ratio = devicePixelRatio();
    if (ratio == std::round(ratio) && !m_inputRegion)
        return Fit::Box;
    return Fit::Whole;
}

void OverlayWindow::growShape()
{
    if (!m_x11.display || !handle())
        return;
    const Fit fit = this->fit();
    if (fit != Fit::Shape && m_shapeSent)
        dropShape();
    if (fit != Fit::Box && m_boxed)
        unbox();
    if (fit == Fit::Whole) {
        m_shape.reset(areaSize());
        m_shrink.stop();
        return;
    }
    m_shape.setWanted(m_current.rects(), *m_current.particleRects(), devicePixelRatio(), m_current.coversAll());
    QRegion added;
    if (m_shape.grow(&added)) {
        if (fit == Fit::Box) {
            fitBox();
        } else {
            applyShape();
            // The server holds no pixels of the window outside its old shape.
            for (const QRect& rect : added)
                m_damage.add(rect);
        }
    }
    if (m_shape.hasSurplus() && !m_shrink.isActive())
        m_shrink.start();
}

void OverlayWindow::applyShape()
{
    if (!m_x11.display || !handle())
        return;
    if (m_boxed) {
        fitBox();
        return;
    }
    if (auto* clip = findChild<X11PanelClip*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Less the panels the window stays under.
        clip->setOwnShape(X11Shape::toNative(m_shape.region(), devicePixelRatio()));
        clip->applyNow();
        m_shapeSent = true;
    }
}

void OverlayWindow::fitBox()
{
    const QRect box = m_shape.region().boundingRect() & QRect(QPoint(), m_place.size());
    // Nothing drawn: the window is unmapped, or soon will be; it keeps
    // its box until something draws again.
    if (box.isEmpty() || (m_boxed && box == m_box))
        return;
    m_boxed = true;
    m_box = box;
    m_placeRequests = 0;
    setGeometry(nativePlace());
    placeDevicePixels();
    // The window moved its corner and grew or shrank: the server holds
    // nothing of it where it grew, and what it held moved with the corner.
    sendToServer(QRegion(m_box));
}

void OverlayWindow::unbox()
{
    m_boxed = false;
    m_box = QRect();
    m_placeRequests = 0;
    setGeometry(m_place);
    placeDevicePixels();
    if (m_store->size() == m_place.size())
        sendToServer(QRegion(QRect(QPoint(), m_place.size())));
}

void OverlayWindow::sendToServer(const QRegion& areaRegion)
{
    if (!m_boxed) {
        m_store->flush(areaRegion);
    } else {
        // The store holds the whole area; the window shows the box of it.
        const QRegion inBox = areaRegion & m_box;
        if (inBox.isEmpty())
            return;
        m_store->flush(inBox.translated(-m_box.topLeft()), this, m_box.topLeft());
    }
    m_serverRead.send();
}

void OverlayWindow::updateVisibility()
{
    const bool wanted = m_orderedIn && mayShow() && (!m_onlyWithContent || hasContent());
    if (wanted && !isVisible())
        show();
    else if (!wanted && isVisible())
        hide();
    if (isHeldBack() != m_wasHeldBack) {
        m_wasHeldBack = isHeldBack();
        Q_EMIT heldBackChanged(m_wasHeldBack);
    }
}

void OverlayWindow::setIgnoresMouseEvents(bool ignores)
{
    if (ignores)
        setInputRegion(std::nullopt);
    else
        setInputRegion(QRegion(0, 0, width(), height()));
}

void OverlayWindow::setInputRegion(const std::optional<QRegion>& yUpRegion)
{
    m_inputRegion = yUpRegion;
    // Input is taken in the window's own coordinates: it is whole again.
    if (m_inputRegion && m_boxed)
        unbox();
    applyInput();
}

void OverlayWindow::applyInput()
{
    const bool transparent = !m_inputRegion.has_value();
    const Qt::WindowFlags wanted =
        transparent ? flags() | Qt::WindowTransparentForInput : flags() & ~Qt::WindowTransparentForInput;
    if (wanted != flags()) {
        setFlags(wanted);
        // Qt rewrites the window type with the flags; put ours back.
        if (X11Stacking* stacking = m_x11.stacking)
            stacking->reapply(this);
    }
    if (transparent)
        return;
    QRegion yDown;
    for (const QRect& rect : *m_inputRegion)
        yDown += QRect(rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height());
    X11InputShape::setRegion(m_x11.display, this, yDown);
}

void OverlayWindow::renderFrame()
{
    if (!isExposed() || m_obscured)
        return;
    if (!m_serverRead.passed()) {
        // The server still reads the last frame out of the store's memory.
        m_retry.start();
        return;
    }
    m_retry.stop();
    const LayerPtr root = m_host.rootLayer();
    const QSize area = areaSize();
    if (m_store->size() != area) {
        m_store->resize(area);
        m_repaintAll = true;
    }
    const double now = MediaClock::now();
    // Ready-made pictures no frame drew for a while are given back.
    ContentsSprites::age(now);
    // The painter says where it drew the particles, so the coverage need
    // not work them out a second time.
    m_current.reset(area);
    if (root)
        m_current.addTree(*root, now, LayerPainter::flip(contentSize().height()), true);
    if (!m_repaintAll && m_previous.isEmpty() && m_current.isEmpty() && !m_current.hasRecordedEmitters())
        return;
    // Layers that look as they did last frame draw the same pixels again:
    // only those that changed, and the particles, need to reach the screen.
    m_damage.reset(area);
    const bool matched = !m_repaintAll && !m_previousStill && m_current.markChanges(m_previous, m_damage);
    if (matched && m_damage.isEmpty() && m_previous.particleRects()->empty() && !m_current.hasRecordedEmitters())
        return; // nothing visible changed

    const QRect all(QPoint(), area);
    if (root && m_current.coversAll() && renderStillFrame(*root, now))
        return;
    if (m_previousStill) {
        // The backdrop covered the window.
        m_previous.addAll();
        m_previousStill = false;
        m_backdrop.clear();
    }
    double ratio = 1.0;
    std::optional<DeferredClear> pending;
    beginPaint();
    if (m_repaintAll) {
        if (QPaintDevice* device = m_store->paintDevice()) {
            QPainter clearer(device);
            clearer.setCompositionMode(QPainter::CompositionMode_Source);
            clearer.fillRect(all, Qt::transparent);
        }
    } else {
        // Only what the last frame drew needs clearing: the rest of the
        // window is still transparent.
        auto* image = dynamic_cast<QImage*>(m_store->paintDevice());
        if (image && image->depth() == 32 && !m_previous.coversAll()) {
            // Cleared by the painter band by band, just ahead of drawing.
            ratio = image->devicePixelRatio();
            pending.emplace(*image, m_previous.deviceRects(ratio));
        } else {
            QPainter clearer(m_store->paintDevice());
            clearer.setCompositionMode(QPainter::CompositionMode_Source);
            clearer.fillRect(all, Qt::transparent);
            m_previous.addAll();
        }
    }
    if (root) {
        QPainter painter(m_store->paintDevice());
        LayerPainter::paint(painter, *root, m_host.viewSize(), now, m_current.particleRects(),
                            pending ? &*pending : nullptr, LayerPaintContext::Pass::All, m_current.particleLooks());
    }
    if (pending)
        pending->clearAll();
    m_store->endPaint();
    // What the last frame drew (now cleared) and what this one drew, as a
    // few merged rectangles however scattered the drawing.
    if (m_repaintAll) {
        m_damage.addAll();
    } else if (matched) {
        // Of the particles, only those that look different now.
        m_current.markParticleChanges(m_previous, m_damage, ratio);
    } else {
        m_previous.markDamage(m_damage, ratio);
        m_current.markDamage(m_damage, ratio);
    }
    flushDamage();
    std::swap(m_previous, m_current);
    m_repaintAll = false;
}

bool OverlayWindow::renderStillFrame(Layer& root, double now)
{
    // Still layers covering most of the window under moving particles: put
    // their picture back where the last particles were, draw the new ones.
    const QSize area = areaSize();
    const QRect all(QPoint(), area);
    const double ratio = devicePixelRatio();
    const QSize pixels(int(std::lround(area.width() * ratio)), int(std::lround(area.height() * ratio)));
    if (!m_backdrop.update(root, m_host.viewSize(), pixels, ratio, now))
        return false;
    beginPaint();
    auto* image = dynamic_cast<QImage*>(m_store->paintDevice());
    if (!image || image->format() != m_backdrop.image().format() || image->size() != m_backdrop.image().size()) {
        // Not the store this was made for: draw the whole tree.
        if (QPaintDevice* device = m_store->paintDevice()) {
            QPainter painter(device);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(all, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            LayerPainter::paint(painter, root, m_host.viewSize(), now, m_current.particleRects());
        }
        m_store->endPaint();
        m_damage.reset(area);
        m_damage.addAll();
        flushDamage();
        m_backdrop.clear();
        m_current.addAll();
        std::swap(m_previous, m_current);
        m_previousStill = false;
        m_repaintAll = false;
        return true;
    }
    const bool whole = m_repaintAll || !m_previousStill || m_backdrop.remade();
    {
        QPainter painter(image);
        if (whole) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(), m_backdrop.image());
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            LayerPainter::paint(painter, root, m_host.viewSize(), now, m_current.particleRects(), nullptr,
                                LayerPaintContext::Pass::Particles, m_current.particleLooks());
        } else {
            m_restore = *m_previous.particleRects();
            DeferredClear pending(*image, m_restore, m_backdrop.image());
            LayerPainter::paint(painter, root, m_host.viewSize(), now, m_current.particleRects(), &pending,
                                LayerPaintContext::Pass::Particles, m_current.particleLooks());
            pending.clearAll();
        }
    }
    m_store->endPaint();
    m_damage.reset(area);
    if (whole)
        m_damage.addAll();
    else
        m_current.markParticleChanges(m_previous, m_damage, ratio);
    flushDamage();
    std::swap(m_previous, m_current);
    m_previousStill = true;
    m_repaintAll = false;
    return true;
}

void OverlayWindow::beginPaint()
{
    m_store->beginPaint(QRegion());
}

void OverlayWindow::flushDamage()
{
    if (m_shaped)
        growShape();
    const QRegion region = m_damage.region();
    if (region.isEmpty())
        return;
    sendToServer(region);
    // Only frames that change the whole window are sent again, once the
    // last of a run of them is a moment old (a window drawn whole frame
    // after frame repairs itself): the rest are particles or small changes
    // that the next frames send anyway, and sending those twice would
    // double what a busy window costs.
    const QRect all(QPoint(), m_store->size());
    if (region.rectCount() == 1 && region.boundingRect() == all) {
        m_unsettled = all;
        m_repeats = 0;
        m_settle.start(kSettleMs[0]);
    }
}

void OverlayWindow::sendUnsettled()
{
    if (m_unsettled.isEmpty())
        return;
    if (!isExposed() || m_obscured) {
        // Drawn afresh, and sent whole, when it is seen again.
        m_unsettled = QRect();
        return;
    }
    if (!m_serverRead.passed()) {
        m_settle.start(1);
        return;
    }
    sendToServer(m_unsettled & QRect(QPoint(), m_store->size()));
    if (++m_repeats < int(std::size(kSettleMs)))
        m_settle.start(kSettleMs[m_repeats] - kSettleMs[m_repeats - 1]);
    else
        m_unsettled = QRect();
}

void OverlayWindow::exposeEvent(QExposeEvent*)
{
    if (m_shaped && m_host.isHostVisible() && isExposed() && !m_obscured && !m_repaintAll
        && m_store->size() == areaSize()) {
        // A shape that grew shows more of the window, and the server asks
        // for it, though the frame that grew it sent it along. The store
        // holds the last frame whole: what the shape holds is sent again
        // rather than drawn anew.
        const QRegion shown = m_boxed ? QRegion(m_box) : m_shape.region();
        if (!shown.isEmpty()) {
            sendToServer(shown);
            return;
        }
    }
    updateSeen();
}

void OverlayWindow::setObscured(bool obscured)
{
    if (obscured == m_obscured)
        return;
    m_obscured = obscured;
    updateSeen();
}

void OverlayWindow::updateSeen()
{
    const bool seen = isExposed() && !m_obscured;
    m_host.setHostVisible(seen);
    if (seen) {
        m_repaintAll = true;
        renderFrame();
    }
}

void OverlayWindow::resizeEvent(QResizeEvent* event)
{
    if (m_boxed) {
        resendBox();
    } else {
        layoutContent();
        if (m_inputRegion)
            applyInput();
    }
    QWindow::resizeEvent(event);
    QMetaObject::invokeMethod(this, &OverlayWindow::keepPlace, Qt::QueuedConnection);
}

void OverlayWindow::moveEvent(QMoveEvent* event)
{
    if (m_boxed)
        resendBox();
    QWindow::moveEvent(event);
    QMetaObject::invokeMethod(this, &OverlayWindow::keepPlace, Qt::QueuedConnection);
}

void OverlayWindow::resendBox()
{
    // The area is drawn as it was: the box is only another part of it.
    // Once the window stands where the box is, what it shows is sent
    // again, in case Qt cut the first sending to the window's old size.
    if (geometry() == nativePlace() && isExposed() && !m_obscured && m_store->size() == areaSize())
        sendToServer(QRegion(m_box));
}

void OverlayWindow::mousePressEvent(QMouseEvent* event)
{
    const QPointF local = event->position();
    Q_EMIT mouseDown(QPointF(local.x(), height() - local.y()), event->button());
}

bool OverlayWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        renderFrame();
        return true;
    }
    if (event->type() == QEvent::Hide)
        m_host.setHostVisible(false);
    if (event->type() == QEvent::Show) {
        m_placeRequests = 0; // placed anew by the manager at each map
        placeDevicePixels();
    }
    return QWindow::event(event);
}
