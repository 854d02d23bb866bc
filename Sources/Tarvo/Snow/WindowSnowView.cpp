/*
 * Keeps one screen's snow as layers and changes as few of them as it can. The caps last given to
 * apply() are the shared state: brushing, toy ledges and the avalanche all read them, so apply()
 * comes first in a frame. Each cap id has a layer and a record of what was last drawn, made and
 * dropped together. Id 0 is the ground, whose layer hangs in a separate window behind the others,
 * while window caps and flying chips share the snow-cap window. A pointer stroke cuts a brush into
 * a cap, redraws it and may throw chips, and later refreshes let the cut grow back.
 */
#include "Tarvo/Snow/WindowSnowView.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/SnowStyle.h"
#include "core/SnowCapOutline.h"
#include "core/SnowChipPath.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/layers/Transaction.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Each piece becomes its own closed subpath, so gaps between pieces stay open. An empty piece is
// skipped because it has no front() to start from.
QPainterPath pathOf(const std::vector<std::vector<Point>>& pieces)
{
    QPainterPath path;
    for (const auto& piece : pieces) {
        if (piece.empty())
            continue;
        path.moveTo(piece.front().x, piece.front().y);
        for (size_t i = 1; i < piece.size(); ++i)
            path.lineTo(piece[i].x, piece[i].y);
        path.closeSubpath();
    }
    return path;
}

// Growth below this many points is not drawn until it adds up: snow grows
// by a few hundredths of a point per step, far below a pixel.
constexpr double drawnGrowthStep = 0.25;

// Device pixels per point of the monitor a view's frame (global y-up
// points) covers: each monitor's snow is drawn at its own scale.
double contentsScale(const Rect& frame)
{
    // The centre is tested rather than a corner, since a corner can lie on the edge shared with a
    // neighbouring monitor. If no screen holds it, the desktop-wide ratio is used.
    const QPointF centre = DesktopCoordinates::toQt(QPointF(frame.midX(), frame.midY()));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (QRectF(screen->geometry()).contains(centre) && screen->devicePixelRatio() > 0)
            return screen->devicePixelRatio();
    }
    return DesktopCoordinates::devicePixelRatio();
}

} // namespace

WindowSnowView::WindowSnowView(const Rect& frame)
    : m_frame(frame)
    , m_layer(Layer::create())
    , m_chips(Layer::create())
    , m_groundLayer(Layer::create())
    , m_random(std::random_device{}())
{
    m_layer->setAnchorPoint(QPointF(0, 0));
    m_layer->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    m_layer->setPosition(QPointF(0, 0));
    m_layer->setMasksToBounds(true);
    m_layer->setBackgroundColor(Qt::transparent);
    m_layer->setName(QStringLiteral("snow caps"));
    // Chips fly above every cap.
    m_chips->setAnchorPoint(QPointF(0, 0));
    m_chips->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    m_chips->setZPosition(1);
    m_layer->addSublayer(m_chips);
    // This layer is not added to m_layer: setWallpaperWindow() hangs it in the ground window's own
    // tree.
    m_groundLayer->setAnchorPoint(QPointF(0, 0));
    m_groundLayer->setBounds(QRectF(0, 0, frame.width(), frame.height()));
    m_groundLayer->setName(QStringLiteral("ground"));
}

WindowSnowView::~WindowSnowView()
{
    // The connections belong to the ground window but their lambdas hold this view, so they must
    // be cut before the view goes.
    forgetGroundMoves();
    if (m_toys)
        m_toys->stop();
}

SnowCapWindow* WindowSnowView::window() const
{
    return m_window.data();
}

void WindowSnowView::setWindow(SnowCapWindow* window)
{
    m_window = window;
}

OverlayWindow* WindowSnowView::wallpaperWindow() const
{
    return m_wallpaperWindow.data();
}

// The old window's connections go first, or its moves would still shift the ground layer. Clearing
// m_askedGround makes fitGround() ask the new window for its frame even when the wanted frame is
// the same as before. Height is followed along with x and y because the bottom edge in y-up points
// depends on both Qt's y and the height.
void WindowSnowView::setWallpaperWindow(OverlayWindow* window)
{
    forgetGroundMoves();
    m_wallpaperWindow = window;
    m_askedGround.reset();
    if (!window)
        return;
    if (const LayerPtr root = window->rootLayer())
        root->addSublayer(m_groundLayer);
    // The window manager may place or size the window otherwise than asked
    // (KWin keeps a managed window inside the work area): the content
    // follows the window's real frame.
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::heightChanged})
        m_groundMoves.push_back(QObject::connect(window, changed, window, [this] { placeGroundLayer(); }));
    fitGround();
    placeGroundLayer();
}

void WindowSnowView::forgetGroundMoves()
{
    for (const QMetaObject::Connection& connection : m_groundMoves)
        QObject::disconnect(connection);
    m_groundMoves.clear();
}

void WindowSnowView::setFloorBase(double base)
{
    if (base == m_floorBase)
        return;
    m_floorBase = base;
    fitGround();
}

// Heights here are measured from the screen's bottom edge. With a floor base of 40 the band
// reaches 40 + 96 = 136, or 200 if the toys reach that far, giving a window 160 high. The top is
// held to the screen's height and the base to the top, so a base beyond the screen still yields a
// frame one point high.
Rect WindowSnowView::groundFrame() const
{
    double top = m_floorBase + groundHeadroom;
    if (m_toys)
        top = std::max(top, m_toys->groundReach());
    top = std::min(top, m_frame.height());
    const double base = std::min(m_floorBase, top);
    return Rect(m_frame.minX(), m_frame.minY() + base, m_frame.width(), std::max(top - base, 1.0));
}

void WindowSnowView::fitGround()
{
    if (!m_wallpaperWindow)
        return;
    const Rect wanted = groundFrame();
    // The comparison is with the frame last asked for, not the one the window has. If the window
    // manager settles on another frame, the same request is not repeated on every toy update.
    if (m_askedGround != wanted) {
        m_askedGround = wanted;
        m_wallpaperWindow->setFrame(QRectF(wanted.minX(), wanted.minY(), wanted.width(), wanted.height()));
    }
    placeGroundLayer();
}

void WindowSnowView::placeGroundLayer()
{
    if (!m_wallpaperWindow)
        return;
    const QRectF window = m_wallpaperWindow->frame();
    // The offset undoes the window's own place: for a screen at y 0 and a window at y 40 the layer
    // sits at -40, so a point 50 above the screen's bottom shows 10 above the window's.
    const QPointF position(m_frame.minX() - window.x(), m_frame.minY() - window.y());
    if (m_groundLayer->position() == position)
        return;
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    m_groundLayer->setPosition(position);
}

double WindowSnowView::random(double lo, double hi)
{
    // An empty or reversed range, or one with a NaN bound, gives `lo`, as the distribution
    // requires its bounds in order.
    if (!(hi > lo))
        return lo;
    // Closed at both ends in intent; the half-open draw changes nothing seen.
    return std::uniform_real_distribution<double>(lo, hi)(m_random);
}

// Null means the ground has no window yet. apply() still records such a layer and tries again on a
// later pass.
Layer* WindowSnowView::hostFor(uint32_t id) const
{
    if (id != 0)
        return m_layer.get();
    if (!m_wallpaperWindow)
        return nullptr;
    return m_groundLayer.get();
}

QPainterPath WindowSnowView::capOutline(uint32_t id) const
{
    const auto it = m_drawn.find(id);
    return it == m_drawn.end() ? QPainterPath() : it->second.outline;
}

std::optional<QPointF> WindowSnowView::capOrigin(uint32_t id) const
{
    const auto it = m_drawn.find(id);
    if (it == m_drawn.end())
        return std::nullopt;
    return it->second.origin;
}

// Growth is measured from the cap as last drawn, which place() leaves alone, so small steps add
// up. A segment drawn 6 high is only moved at 6.2 and redrawn at 6.25. Offsets and widths are
// compared exactly: a rounding difference costs a redraw but never leaves a wrong picture.
bool WindowSnowView::onlyMoved(const Drawn& drawn, const SnowCap& cap) const
{
    // The same pieces moved with their window, at most a little taller than
    // drawn (the snow grew less than a quarter point since).
    const SnowCap& before = drawn.cap;
    if (before.segments.size() != cap.segments.size() || cap.depth < before.depth)
        return false;
    const double dx = cap.originX - before.originX;
    const double dy = cap.edgeY - before.edgeY;
    for (size_t i = 0; i < cap.segments.size(); ++i) {
        const Rect& a = before.segments[i];
        const Rect& b = cap.segments[i];
        if (a.minX() + dx != b.minX() || a.width() != b.width() || a.minY() + dy != b.minY())
            return false;
        const double grown = b.height() - a.height();
        if (grown < 0 || grown >= drawnGrowthStep)
            return false;
    }
    return true;
}

// Needs an entry in both m_caps and m_drawn, since at() throws otherwise. Only the origin is
// updated here; storing the cap too would reset the growth that onlyMoved() adds up.
void WindowSnowView::place(uint32_t id, const SnowCap& cap)
{
    Drawn& drawn = m_drawn.at(id);
    drawn.origin = QPointF(cap.originX, cap.edgeY);
    Layer& layer = *m_caps.at(id);
    // topLeft() is the corner with the smallest x and y, which in y-up space is the lower left,
    // the same corner the layer is anchored by.
    const QPointF position = drawn.origin + drawn.picture.topLeft();
    // Setting a position repaints the window even when it is the same.
    if (layer.position() != position)
        layer.setPosition(position);
}

// The cap's layer must already be in m_caps, while its m_drawn entry is made here if needed. The
// image is rendered at the monitor's scale but the bounds stay in points. place() comes last
// because the position depends on the new picture's rectangle.
void WindowSnowView::redraw(uint32_t id, const SnowCap& cap, double now)
{
    const auto brush = m_brushes.find(cap.id);
    Drawn& drawn = m_drawn[id];
    drawn.cap = cap;
    drawn.outline = pathOf(SnowCapOutline::build(cap, brush == m_brushes.end() ? nullptr : &brush->second, now));
    const double scale = contentsScale(m_frame);
    SnowStyle::Picture picture = SnowStyle::render(drawn.outline, scale);
    drawn.picture = picture.rect;
    Layer& layer = *m_caps.at(id);
    layer.setContents(picture.image);
    layer.setContentsScale(scale);
    layer.setBounds(QRectF(QPointF(0, 0), picture.rect.size()));
    place(id, cap);
    ++m_pathBuilds;
}

void WindowSnowView::redrawCap(uint32_t id, double now)
{
    if (!m_caps.contains(id))
        return;
    for (const SnowCap& cap : m_geometry) {
        if (cap.id == id) {
            Transaction::Scope transaction;
            Transaction::setDisableActions(true);
            redraw(id, cap, now);
            return;
        }
    }
}

void WindowSnowView::apply(const std::vector<SnowCap>& caps, const std::set<uint32_t>& live, bool refresh, double now)
{
    // Done before the early return, so brushes of vanished windows go even when the caps are
    // unchanged. `live` decides, not `caps`: a live window without a cap at the moment keeps its
    // brush.
    if (!m_brushes.empty())
        std::erase_if(m_brushes, [&](const auto& entry) { return !live.contains(entry.first); });
    // Equal caps still go on during a refresh while a brush exists, because regrowth changes the
    // picture without changing the geometry.
    if (m_geometry == caps && !(refresh && !m_brushes.empty()))
        return;

    m_geometry = caps;

    Transaction::Scope transaction;
    Transaction::setDisableActions(true);

    std::set<uint32_t> ids;
    for (const SnowCap& cap : caps)
        ids.insert(cap.id);
    // Both maps lose the id together; the at() lookups further down rely on that.
    for (auto it = m_caps.begin(); it != m_caps.end();) {
        if (!ids.contains(it->first)) {
            it->second->removeFromSuperlayer();
            m_drawn.erase(it->first);
            it = m_caps.erase(it);
        } else {
            ++it;
        }
    }

    for (const SnowCap& cap : caps) {
        if (m_caps.contains(cap.id)) {
            const auto brush = m_brushes.find(cap.id);
            const bool regrowing = refresh && brush != m_brushes.end();
            // A regrowing cap skips this shortcut, as onlyMoved() sees geometry and not the brush.
            // Without a refresh, a brushed cap may simply move and take its cut along in the
            // picture.
            if (!regrowing && onlyMoved(m_drawn.at(cap.id), cap)) {
                place(cap.id, cap);
                continue;
            }
            redraw(cap.id, cap, now);
            // Drawn whole again: the brush is done, and the cap is redrawn
            // only when it changes.
            if (regrowing && brush->second.isWhole(now))
                m_brushes.erase(brush);
            continue;
        }
        auto layer = Layer::create();
        layer->setAnchorPoint(QPointF(0, 0));
        // A cap whose host cannot be reached yet is still recorded; it is
        // put in place once the host exists (see below).
        if (Layer* host = hostFor(cap.id))
            host->insertSublayer(layer, 0);
        // Recorded before drawing, because redraw() looks the layer up in m_caps.
        m_caps.emplace(cap.id, layer);
        redraw(cap.id, cap, now);
    }
    // Layers recorded while their host was missing join it once it exists,
    // so the ground does not stay invisible until the snow stops.
    for (auto& [id, layer] : m_caps) {
        if (!layer->superlayer()) {
            if (Layer* host = hostFor(id))
                host->insertSublayer(layer, 0);
        }
    }
}

// Ledges are in view coordinates: a window whose top is at global y 900 on a screen starting at y
// 100 gets a ledge at 800. A window without a cap still becomes a ledge, with its segments left
// unset. The list is kept even before there are toys, and updateToys() hands it over when they are
// made.
void WindowSnowView::updateToyLedges(const std::vector<WindowSnowGeometry::Surface>& surfaces, const Rect& screen)
{
    std::map<uint32_t, const SnowCap*> byId;
    for (const SnowCap& cap : m_geometry)
        byId.emplace(cap.id, &cap);
    std::vector<WinterToysHook::Ledge> ledges;
    ledges.reserve(surfaces.size());
    for (const auto& s : surfaces) {
        WinterToysHook::Ledge ledge;
        ledge.id = s.id;
        ledge.originX = s.frame.minX() - screen.minX();
        ledge.y = s.frame.maxY() - screen.minY();
        if (const auto it = byId.find(s.id); it != byId.end()) {
            std::vector<std::pair<double, double>> ranges;
            for (const Rect& segment : it->second->segments)
                ranges.emplace_back(segment.minX(), segment.maxX());
            ledge.segments = std::move(ranges);
        }
        ledges.push_back(std::move(ledge));
    }
    if (ledges == m_toyLedges)
        return;
    m_toyLedges = std::move(ledges);
    if (m_toys)
        m_toys->setLedges(m_toyLedges);
}

// Toys are made on the first call that finds a factory and both windows; if the factory returns
// null, the next call tries again. `visibility` is passed on only when they are made. The ground
// window is fitted after the update, so it uses the reach the toys have by then.
void WindowSnowView::updateToys(double floorY, double now, bool reduceMotion,
                                const WinterToysHook::Visibility& visibility)
{
    m_reduceToyMotion = reduceMotion;
    if (!m_toys) {
        if (!m_toysFactory || !m_window || !m_wallpaperWindow)
            return;
        m_toys = m_toysFactory(*this);
        if (!m_toys)
            return;
        m_toys->setLedges(m_toyLedges);
        m_toys->setVisibility(visibility);
    }
    m_toys->update(m_frame.width(), floorY, now, reduceMotion);
    fitGround();
}

int WindowSnowView::chipCount() const
{
    return int(m_chips->sublayers().size());
}

// Treats the way from the last pointer position to this one as a stroke. Every exit records the
// position, so the next stroke starts here. A pause of 0.25 seconds or more, a pointer at rest, or
// both ends off the screen cuts nothing.
void WindowSnowView::brush(Point at, double now, bool reduceMotion)
{
    const auto record = [&] { m_previous = std::pair{at, now}; };
    if (!m_previous)
        return record();
    const auto [before, beforeTime] = *m_previous;
    const Rect bounds(0, 0, m_frame.width(), m_frame.height());
    if (at == before || !(now - beforeTime < 0.25) || !(bounds.contains(at) || bounds.contains(before)) ||
        m_geometry.empty())
        return record();

    // The time is held to at least 0.015 seconds so that close or backward timestamps cannot give
    // wild speeds: 30 points in 0.01 seconds count as 2000 points per second, not 3000.
    const double speedX = (at.x - before.x) / std::max(now - beforeTime, 0.015);
    // Shared by all caps in this call. Once it is spent, further caps are still cut and redrawn
    // but throw no chips.
    int budget = 8;
    for (const SnowCap& cap : m_geometry) {
        if (cap.segments.empty())
            continue;
        const double height = std::max(cap.segments.front().maxY() - cap.edgeY, 2.0);
        auto found = m_brushes.find(cap.id);
        // A copy is swept, and it is stored only if snow came off, so a stroke that misses leaves
        // neither a brush nor a redraw.
        SnowBrush brush = found == m_brushes.end() ? SnowBrush() : found->second;
        // The brush works relative to the cap's origin: with the origin at (200, 500), a pointer
        // at (230, 504) becomes (30, 4).
        const Point from{before.x - cap.originX, before.y - cap.edgeY};
        const Point to{at.x - cap.originX, at.y - cap.edgeY};
        const std::vector<Rect>& segments =
            (cap.id == 0 && m_visibleGround) ? *m_visibleGround : cap.segments;
        std::vector<SnowBrush::Fragment> fragments;
        for (const Rect& segment : segments) {
            auto cut = brush.sweep(from, to, {segment.minX() - cap.originX, segment.maxX() - cap.originX}, height, now,
                                   [&](double x) { return SnowCapOutline::profile(cap.id, cap.originX, segment, x); });
            fragments.insert(fragments.end(), cut.begin(), cut.end());
        }
        if (fragments.empty())
            continue;
        m_brushes[cap.id] = brush;
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        if (m_caps.contains(cap.id))
            redraw(cap.id, cap, now);
        // The cut itself is already drawn; reduced motion leaves out only the flying chips.
        if (reduceMotion)
            continue;
        for (const auto& fragment : fragments) {
            if (budget <= 0)
                break;
            if (fragment.mass < 0.3)
                continue;
            shedChip(Point{fragment.origin.x + cap.originX, fragment.origin.y + cap.edgeY}, fragment.mass, speedX);
            --budget;
        }
    }
    record();
}

// The whole fall is computed beforehand and played as a keyframe animation, so a chip needs no
// work per frame. A path of fewer than two points has nothing to animate and makes no layer.
void WindowSnowView::shedChip(Point at, double mass, double speedX)
{
    const double k = SnowChipPath::sizeFactor(mass);
    const Point velocity = SnowChipPath::launch(random(-9, 9), random(0, 12), speedX);
    const std::vector<Point> path = SnowChipPath::fall(at, velocity, SnowChipPath::gravity(mass));
    if (path.size() < 2)
        return;

    auto chip = Layer::create();
    chip->setBounds(QRectF(0, 0, 3.6 * k, 2.5 * k));
    chip->setBackgroundColor(QColor::fromRgbF(0.96f, 0.98f, 1.0f, 1.0f));
    chip->setCornerRadius(1.4);
    chip->setAffineTransform(QTransform().rotateRadians(random(-std::numbers::pi, std::numbers::pi)));
    const double opacity = random(0.7, 0.95);
    const double duration = SnowChipPath::duration(path);

    QList<QVariant> positions;
    positions.reserve(qsizetype(path.size()));
    for (const Point& p : path)
        positions.append(QPointF(p.x, p.y));
    KeyframeAnimation fall(QStringLiteral("position"));
    fall.setValues(positions);
    fall.setDuration(duration);
    KeyframeAnimation fade(QStringLiteral("opacity"));
    fade.setValues({opacity, opacity, 0.0});
    // Opacity holds for the first 72 percent of the fall, then fades: over one second, the chip
    // starts to vanish at 0.72.
    fade.setKeyTimes({0.0, 0.72, 1.0});
    fade.setDuration(duration);

    // The layer's own values are those of the end, landed and invisible, so the chip does not
    // flash up between the end of its animations and its removal.
    chip->setPosition(QPointF(path.back().x, path.back().y));
    chip->setOpacity(0);
    chip->addAnimation(fall);
    chip->addAnimation(fade);
    m_chips->addSublayer(chip);

    // The timer holds only a weak pointer and never touches the view, so either may be gone when
    // it fires. Rounding up keeps it from firing before the fall ends: 0.8004 seconds become 801
    // milliseconds.
    std::weak_ptr<Layer> weak = chip;
    QTimer::singleShot(int(std::ceil(duration * 1000)), [weak] {
        if (const auto layer = weak.lock())
            layer->removeFromSuperlayer();
    });
}

bool WindowSnowView::startAvalanche(uint32_t id, Point delta, Point pointer, double now)
{
    std::optional<Rect> windowFrame;
    if (m_window)
        windowFrame = m_frame; // the window covers its screen
    return m_avalanche.start(m_layer.get(), windowFrame, m_geometry, id, delta, pointer, now);
}

// Uses the caps last applied, so it belongs after apply() in a frame.
void WindowSnowView::updateAvalancheField(const std::vector<WindowSnowGeometry::Surface>& tracked, const Rect& screen,
                                          std::optional<Rect> dock, double floorY)
{
    m_avalanche.updateField(m_geometry, tracked, screen, dock, floorY);
}

bool WindowSnowView::advanceAvalanche(double now)
{
    return m_avalanche.advance(now);
}

void WindowSnowView::clearAvalanche()
{
    m_avalanche.clear();
}
