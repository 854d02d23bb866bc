/*
 * Runs the window that catches the pointer for one toy. place() compares the new geometry with the
 * stored one and renews the input shape and the pixels only when the size or the picture's box has
 * changed. Shape and pixels each wait for their own condition, a native window and an exposed one,
 * so both are tried again from the window events. A left press opens a gesture that the move and
 * release handlers then report through the callbacks.
 */
#include "Tarvo/Toys/WinterToyPanel.h"

#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11InputShape.h"
#include "platform/x11/X11Stacking.h"

#include <QBackingStore>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>

#include <cmath>

WinterToyPanel::WinterToyPanel(const QPainterPath& mask, X11Stacking* stacking, X11Display* display)
    : m_surface(mask)
    , m_store(std::make_unique<QBackingStore>(this))
    , m_stacking(stacking)
    , m_display(display)
{
    setSurfaceType(QSurface::RasterSurface);
    // The alpha channel has to be asked for before the native window is created, or the clear
    // parts of the panel could not be see-through.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    if (m_stacking)
        m_stacking->manage(this, m_level);
}

WinterToyPanel::~WinterToyPanel()
{
    if (m_stacking)
        m_stacking->unmanage(this);
}

void WinterToyPanel::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    if (m_stacking)
        m_stacking->setLevel(this, level);
}

void WinterToyPanel::place(const QRectF& frame, const QRectF& artFrame, QWindow* matchingSpacesOf)
{
    Q_UNUSED(matchingSpacesOf);
    bool reshape = false;
    if (m_surface.artFrame() != artFrame) {
        m_surface.setArtFrame(artFrame);
        reshape = true;
    }
    if (m_frame != frame) {
        const bool resized = m_frame.size() != frame.size();
        m_frame = frame;
        // The frame is stored before setGeometry(), because resizeEvent() calls applyShape(),
        // which reads its size. A side that rounds to 0, such as 0.3, is kept at 1.
        const QRectF qt = DesktopCoordinates::toQt(frame);
        setGeometry(QRect(int(std::lround(qt.x())), int(std::lround(qt.y())), std::max(1, int(std::lround(qt.width()))),
                          std::max(1, int(std::lround(qt.height())))));
        reshape = reshape || resized;
    }
    // A mere move skips this, since shape and pixels are relative to the panel.
    if (reshape) {
        applyShape();
        paint();
    }
    if (!isVisible()) {
        setVisible(true);
        // Before the first showing there is no native window, so the earlier call returned without
        // effect; now the shape can be set. The pixels follow with the expose event.
        applyShape();
        if (m_stacking)
            m_stacking->bringToFrontOfLevel(this);
    }
}

void WinterToyPanel::orderOut()
{
    // Ends a gesture in progress without a call to onUp.
    m_pressed = false;
    if (isVisible())
        setVisible(false);
}

void WinterToyPanel::applyShape()
{
    if (!handle())
        return;
    ++m_shapeCount;
    if (X11InputShape::available(m_display))
        X11InputShape::setRegion(m_display, this, m_surface.inputRegion(m_frame.size()));
}

void WinterToyPanel::paint()
{
    if (!isExposed())
        return;
    if (m_store->size() != size())
        m_store->resize(size());
    const QRect all(QPoint(0, 0), size());
    m_store->beginPaint(all);
    {
        // The painter has to be gone before endPaint(), hence the block of its own.
        QPainter painter(m_store->paintDevice());
        m_surface.draw(painter, QSizeF(size()));
    }
    m_store->endPaint();
    m_store->flush(all);
    ++m_drawCount;
}

void WinterToyPanel::exposeEvent(QExposeEvent*)
{
    paint();
}

void WinterToyPanel::resizeEvent(QResizeEvent* event)
{
    QWindow::resizeEvent(event);
    applyShape();
}

QPointF WinterToyPanel::globalYUp(const QMouseEvent* event) const
{
    return DesktopCoordinates::fromQt(event->globalPosition());
}

void WinterToyPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    if (onDown)
        onDown(globalYUp(event));
}

void WinterToyPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag whose left press arrived here is reported, and only while that button is held.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    if (onDrag)
        onDrag(globalYUp(event));
}

void WinterToyPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    // Cleared before the callback, so onUp already finds the gesture closed.
    m_pressed = false;
    if (onUp)
        onUp(globalYUp(event));
}
