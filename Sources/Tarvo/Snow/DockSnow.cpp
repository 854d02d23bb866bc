/*
 * Keeps a strip window with a mound of snow over the dock and lets the pointer wear the mound
 * down. A timer drives refresh, which looks up the dock, places the strip and has the mound drawn;
 * pointer samples arrive separately and sweep a brush through the same mound. The two paths meet
 * in m_brush: sampling sets it when snow comes off, and redraw clears it once the mound has grown
 * back. While it is set, each timer tick draws again. Samples do nothing until a refresh has put
 * the strip on screen.
 */
#include "Tarvo/Snow/DockSnow.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/SnowStyle.h"
#include "Tarvo/Snow/WindowSnowPlatform.h"
#include "core/DockSnowGeometry.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/Transaction.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/WindowLevel.h"

#include <algorithm>
#include <cmath>

namespace {

// Nothing is flipped: y still points up, so the top() of the result is the lower edge.
QRectF toQRect(const Rect& r)
{
    return QRectF(r.minX(), r.minY(), r.width(), r.height());
}

} // namespace

DockSnow::DockSnow(WindowSnowPlatform& platform, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
{
    m_timer.setInterval(150);
    connect(&m_timer, &QTimer::timeout, this, &DockSnow::refresh);
}

// Defined here because the header only forward-declares OverlayWindow, and its unique_ptr needs
// the complete type to delete it.
DockSnow::~DockSnow() = default;

OverlayWindow* DockSnow::window() const
{
    return m_window.get();
}

int DockSnow::chipCount() const
{
    return m_chips ? int(m_chips->sublayers().size()) : 0;
}

void DockSnow::setReduceMotion(bool reduce)
{
    if (reduce && !m_reduceMotion)
        clearChips();
    m_reduceMotion = reduce;
}

void DockSnow::update(bool enabled, const std::vector<Rect>& screens)
{
    if (!enabled || screens.empty())
        return hide();
    m_screens = screens;
    // A running cycle is left alone, so changed screens take effect at the next dock lookup and
    // not at once.
    if (m_timer.isActive())
        return;
    // Run once by hand, as the timer's first tick comes only after 150 ms.
    refresh();
    m_timer.start();
}

void DockSnow::hide()
{
    m_timer.stop();
    if (m_window)
        m_window->orderOut();
    m_window.reset();
    m_snow.reset();
    m_outline = QPainterPath();
    m_chips.reset();
    m_brush.reset();
    m_previous.reset();
    m_screens.clear();
    m_currentFrame.reset();
    m_stripFrame.reset();
    // The next refresh then looks for the dock without waiting out the old interval.
    m_nextGeometryAt = 0.0;
}

void DockSnow::clearChips()
{
    if (m_chips)
        m_chips->removeAllSublayers();
}

void DockSnow::refresh()
{
    const double now = m_platform.now();
    // The lookup is checked on 150 ms ticks, so after one at 0 the ticks at 0.15 and 0.30 reuse
    // the frame and the one near 0.45 asks again.
    if (now >= m_nextGeometryAt) {
        m_currentFrame = m_platform.dockFrame(m_screens);
        m_nextGeometryAt = now + 0.4;
    }
    // Without a dock the window and its layers are kept, merely taken off screen, so a dock that
    // returns can reuse them.
    if (!m_currentFrame) {
        if (m_window && m_window->isOrderedIn())
            m_window->orderOut();
        m_brush.reset();
        m_previous.reset();
        clearChips();
        return;
    }
    const Rect strip = DockSnowGeometry::stripFrame(*m_currentFrame);
    if (!m_window) {
        m_window = std::make_unique<OverlayWindow>(toQRect(strip), nullptr, WindowLevel::dock() + 1,
                                                   m_platform.windowLayer());
        m_window->setTitle(QStringLiteral("Tarvo Dock Snow"));
        m_snow = Layer::create();
        m_snow->setAnchorPoint(QPointF(0, 0));
        m_chips = Layer::create();
        m_chips->setAnchorPoint(QPointF(0, 0));
        m_window->rootLayer()->addSublayer(m_snow);
        m_window->rootLayer()->addSublayer(m_chips);
        m_stripFrame = strip;
    }
    // A strip that still overlaps its old place keeps the brushed gap. The previous pointer sample
    // is dropped either way, since measuring it from the new origin would sweep a path the pointer
    // never took.
    if (!m_stripFrame || !(*m_stripFrame == strip)) {
        if (!m_stripFrame || !m_stripFrame->intersects(strip))
            m_brush.reset(); // the dock went elsewhere
        m_previous.reset();
        clearChips();
        m_window->setFrame(toQRect(strip));
        m_stripFrame = strip;
    }
    const QRectF area(0, 0, strip.width(), DockSnowGeometry::stripHeight);
    // The chip layer's frame doubles as the record of the size last drawn. An unchanged, visible,
    // unbrushed strip needs no work; a set brush forces a redraw because the mound's shape then
    // depends on the time.
    if (!(m_chips->frame() == area && m_window->isOrderedIn() && !m_brush)) {
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        m_window->rootLayer()->setFrame(area);
        m_chips->setFrame(area);
        redraw(strip.width(), now);
    }
    if (!m_window->isOrderedIn())
        m_window->orderFront();
}

void DockSnow::redraw(double width, double now)
{
    if (!m_snow)
        return;
    const auto mound = DockSnowGeometry::mound(width, m_brush ? &*m_brush : nullptr, now);
    QPainterPath path;
    for (const auto& piece : mound.pieces) {
        path.moveTo(piece.front().x, piece.front().y);
        for (size_t i = 1; i < piece.size(); ++i)
            path.lineTo(piece[i].x, piece[i].y);
        path.closeSubpath();
    }
    // Rendering is the costly step, so an unchanged outline keeps its picture.
    if (path != m_outline) {
        m_outline = path;
        const double scale = DesktopCoordinates::devicePixelRatio();
        const SnowStyle::Picture picture = SnowStyle::render(path, scale);
        m_snow->setContents(picture.image);
        m_snow->setContentsScale(scale);
        m_snow->setBounds(QRectF(QPointF(0, 0), picture.rect.size()));
        // With the anchor at (0, 0) this lines the picture up with the strip's coordinates, its
        // margin included: an outline starting at (0, 0) gives a picture placed at (-2, -4).
        m_snow->setPosition(picture.rect.topLeft());
    }
    // No mound at all, or grown back completely: the brush has done its work.
    if (!(width / 2 - 4 > 0) || !mound.brushed)
        m_brush.reset();
}

void DockSnow::sample(Point mouse, double now, bool hovering)
{
    // Forgetting the last sample keeps a pointer that leaves and comes back elsewhere from
    // sweeping the stretch between.
    if (!hovering || !m_window || !m_window->isOrderedIn() || !m_snow || !m_stripFrame) {
        m_previous.reset();
        return;
    }
    // Two samples make a sweep only if the pointer moved and they lie less than 0.25 s apart.
    if (m_previous && !(mouse == m_previous->first) && now - m_previous->second < 0.25) {
        const Rect f = *m_stripFrame;
        const double half = f.width() / 2 - 4;
        if (half > 0) {
            // The brush works from the middle of the mound's base. For a strip at x 500, 200 wide,
            // half is 96 and a pointer at 580 becomes -20; a chip there gets 100 - 20 = 80 in the
            // strip.
            const Point origin{f.midX(), f.minY() + DockSnowGeometry::baseY};
            const Point before = m_previous->first;
            // A copy is swept and stored only if snow came off, so a miss doesn't start the
            // redraws that a set brush causes.
            SnowBrush brush = m_brush.value_or(SnowBrush());
            const auto fragments =
                brush.sweep(Point{before.x - origin.x, before.y - origin.y}, Point{mouse.x - origin.x, mouse.y - origin.y},
                            {-half, half}, DockSnowGeometry::moundHeight, now,
                            [half](double x) { return DockSnowGeometry::profile(x, half); });
            if (!fragments.empty()) {
                m_brush = brush;
                Transaction::Scope transaction;
                Transaction::setDisableActions(true);
                redraw(f.width(), now);
                if (!m_reduceMotion) {
                    // Chips fly the way the pointer went: a step of 10 drifts 16, while a step of
                    // 20 would give 32 and is held to 21.
                    const double drift = std::clamp((mouse.x - before.x) * 1.6, -21.0, 21.0);
                    int thrown = 0;
                    for (const auto& fragment : fragments) {
                        if (thrown >= 3)
                            break;
                        if (!(fragment.mass > 0.4))
                            continue;
                        shedChip(Point{f.width() / 2 + fragment.origin.x, fragment.origin.y + DockSnowGeometry::baseY},
                                 fragment.mass, drift);
                        ++thrown;
                    }
                }
            }
        }
    }
    // A resting pointer also renews the time, so its next move still counts as recent.
    m_previous = std::pair{mouse, now};
}

void DockSnow::shedChip(Point p, double mass, double d)
{
    if (!m_chips)
        return;
    // The square root keeps heavy chips small: mass 1 gives a height of 2.4 and a width of 3.24.
    const double b = std::sqrt(std::max(mass, 0.0)) + 1.4;
    auto chip = Layer::create();
    chip->setBounds(QRectF(0, 0, 1.35 * b, b));
    chip->setCornerRadius(1.3);
    if (m_snow) {
        chip->setBackgroundColor(SnowStyle::fill());
        chip->setBorderColor(SnowStyle::stroke());
        chip->setBorderWidth(0.7);
    }
    // Position and opacity are set to their final values, so a chip whose animations end before
    // the timer removes it stays invisible where it landed.
    chip->setPosition(QPointF(p.x + d, 3));
    chip->setOpacity(0);

    KeyframeAnimation hop(QStringLiteral("position"));
    // The chip peaks 7 + b above its start after 38% of the time and 40% of the drift, then drops
    // to height 3.
    hop.setValues({QPointF(p.x, p.y), QPointF(p.x + 0.4 * d, p.y + 7 + b), QPointF(p.x + d, 3)});
    hop.setKeyTimes({0.0, 0.38, 1.0});
    hop.setDuration(0.28);
    KeyframeAnimation fade(QStringLiteral("opacity"));
    fade.setValues({1.0, 1.0, 0.0});
    fade.setKeyTimes({0.0, 0.55, 1.0});
    fade.setDuration(0.28);
    chip->addAnimation(hop);
    chip->addAnimation(fade);
    m_chips->addSublayer(chip);

    std::weak_ptr<Layer> weak = chip;
    // The weak pointer lets clearChips free a chip early, and passing this as context cancels the
    // call if the object is gone.
    QTimer::singleShot(280, this, [weak] {
        if (const auto layer = weak.lock())
            layer->removeFromSuperlayer();
    });
}
