/*
 * Keeps the winter toys on the desktop: trees, snowballs, a plough and a gliding sled. The
 * constructor turns the table of specs into toys, each a picture layer paired with a panel that
 * feeds the drag handlers. update() is the tick: it checks the geometry, leaves early when nothing
 * has changed, and otherwise resizes the layer roots, restarts the sled's motion if needed and
 * lays out toys and panels. stop() hides everything and clears the remembered motion setting,
 * which forces the next update() through the full path. An empty m_previousReduceMotion is thus
 * the shared sign that motion has to be set up again.
 */
#include "Tarvo/Toys/WinterToys.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/WindowSnowView.h"
#include "Tarvo/Toys/SledGlide.h"
#include "Tarvo/Toys/SnowPloughPasses.h"
#include "Tarvo/Toys/WinterToyArt.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/layers/Transaction.h"
#include "platform/x11/DesktopCoordinates.h"
#include "platform/x11/X11Panels.h"
#include "platform/x11/X11Services.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// A toy as first made: kind, title, picture size, home offset.
struct ToySpec
{
    enum class Kind { Tree, Snowball, Plough };
    Kind kind;
    int number; // 0: none
    double width;
    double height;
    // Signed: the first two trees and the first three balls have positive offsets, the rest
    // negative ones.
    double offset;
    // 0 is a real size, that of the 19-point balls, and not a mark for no size.
    int size;   // snowballs only
    bool blue;  // snowballs only
};

// The order matters: the index taken by toyArt() and its siblings counts along this table, and the
// constructor takes the last entry for the plough. The second tree is the first at 0.71 of its
// size: 54 * 0.71 = 38.34 and 74 * 0.71 = 52.54.
constexpr ToySpec kToys[] = {
    {ToySpec::Kind::Tree, 1, 54, 74, 39, 0, false},
    {ToySpec::Kind::Tree, 2, 38.34, 52.54, 83, 0, false},
    {ToySpec::Kind::Tree, 3, 54, 74, -42, 0, false},
    {ToySpec::Kind::Snowball, 1, 33, 33, 122, 2, false},
    {ToySpec::Kind::Snowball, 2, 25, 25, 157, 1, false},
    {ToySpec::Kind::Snowball, 3, 19, 19, 186, 0, false},
    {ToySpec::Kind::Snowball, 4, 33, 33, -86, 2, true},
    {ToySpec::Kind::Snowball, 5, 25, 25, -121, 1, true},
    {ToySpec::Kind::Snowball, 6, 19, 19, -150, 0, true},
    {ToySpec::Kind::Plough, 0, 57, 31, -176, 0, false},
};

// The outlines the panels take clicks in (unit square, y up): a tree, the
// plough, and a ball's circle inset from the square's edges.
const std::vector<std::pair<double, double>> kTreeOutline = {
    {0.03, 0.12}, {0.18, 0.28}, {0.12, 0.30}, {0.31, 0.53}, {0.22, 0.54}, {0.50, 0.99}, {0.78, 0.54}, {0.69, 0.53},
    {0.88, 0.30}, {0.82, 0.28}, {0.97, 0.12}, {0.57, 0.12}, {0.57, 0.03}, {0.43, 0.03}, {0.43, 0.12}};
// The outline dips to y = 0.12 at x = 0.75 and climbs again to 0.60 at 0.98, so the gap between
// hull and blade takes no clicks.
const std::vector<std::pair<double, double>> kPloughOutline = {
    {0.05, 0.12}, {0.05, 0.47}, {0.18, 0.55}, {0.25, 0.90}, {0.52, 0.90}, {0.62, 0.57},
    {0.72, 0.57}, {0.75, 0.12}, {0.89, 0.28}, {0.98, 0.60}, {0.98, 0.08}, {0.69, 0.08}};
constexpr double kBallOutlineInset = 0.02;

// Toys stand on the middle of their picture's foot; the plough on the front
// end of its blade, so that it leads the way it drives.
constexpr double kToyAnchorX = 0.5;
// On the 57-point picture this is 55.29 points from its left edge.
constexpr double kPloughAnchorX = 0.97;
// The width of the free part of a screen toys are drawn full size on; they
// shrink on narrower ones.
constexpr double kFullSizeWidth = 510;
// Toy pictures are rendered at four pixels a point, sharp at any scale.
constexpr double kArtScale = 4;

QTransform uniformScale(double s)
{
    return QTransform::fromScale(s, s);
}

} // namespace

// The last point is joined back to the first, so the tables need not repeat it.
QPainterPath WinterToys::hitPolygon(const std::vector<std::pair<double, double>>& points)
{
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p(points[i].first, points[i].second);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Without X11 services the three pointers stay null and the panels do without stacking and input
// shapes. Null layers are allowed too: the roots then hang nowhere and update() does nothing but
// stop().
WinterToys::WinterToys(const LayerPtr& layer, OverlayWindow* window, const LayerPtr& backgroundLayer,
                       OverlayWindow* backgroundWindow, const X11Services* x11)
    : m_root(Layer::create())
    , m_backgroundRoot(Layer::create())
    , m_ground(Layer::create())
    , m_sled(Layer::create())
    , m_sledArt(Layer::create())
    , m_window(window)
    , m_backgroundWindow(backgroundWindow)
    , m_stacking(x11 ? x11->stacking : nullptr)
    , m_panels(x11 ? x11->panels : nullptr)
    , m_display(x11 ? x11->display : nullptr)
{
    // The sled is nested: m_ground carries the floor's height, m_sled the glide along x and this
    // layer the scale, so each can change without disturbing the others. The anchor puts the
    // picture's bottom middle on m_sled's position.
    m_sledArt->setBounds(QRectF(QPointF(), SledGlide::pictureSize()));
    m_sledArt->setAnchorPoint(QPointF(0.5, 0));
    m_sledArt->setContentsScale(kArtScale);
    if (!WinterToyArt::sledSprite().isNull())
        m_sledArt->setContents(WinterToyArt::sledSprite());

    QPainterPath circle;
    // The circle is 0.96 of the square wide; on a 33-point ball that leaves 0.66 points free at
    // each edge.
    circle.addEllipse(QRectF(kBallOutlineInset, kBallOutlineInset, 1 - 2 * kBallOutlineInset, 1 - 2 * kBallOutlineInset));
    const QPainterPath tree = hitPolygon(kTreeOutline);
    const QPainterPath plough = hitPolygon(kPloughOutline);

    for (const ToySpec& spec : kToys) {
        auto toy = std::make_unique<Toy>();
        QPainterPath mask;
        QString title;
        switch (spec.kind) {
        case ToySpec::Kind::Tree:
            toy->art = Layer::create();
            if (!WinterToyArt::treeSprite().isNull())
                toy->art->setContents(WinterToyArt::treeSprite());
            mask = tree;
            title = QStringLiteral("Tarvo Toy Tree %1").arg(spec.number);
            break;
        case ToySpec::Kind::Snowball: {
            // A ball comes as ready-made layers, so its picture is taken over here, where the tree
            // and the plough get a new layer and a sprite.
            const WinterToyArt::BallLayers layers = WinterToyArt::ball(spec.size, spec.blue);
            toy->art = layers.ball;
            toy->decoration = layers.trim;
            toy->size = spec.size;
            mask = circle;
            title = QStringLiteral("Tarvo Toy Snowball %1").arg(spec.number);
            break;
        }
        case ToySpec::Kind::Plough:
            toy->art = Layer::create();
            if (!WinterToyArt::ploughSprite().isNull())
                toy->art->setContents(WinterToyArt::ploughSprite());
            mask = plough;
            title = QStringLiteral("Tarvo Toy Plough");
            break;
        }
        toy->art->setBounds(QRectF(0, 0, spec.width, spec.height));
        toy->art->setAnchorPoint(QPointF(spec.kind == ToySpec::Kind::Plough ? kPloughAnchorX : kToyAnchorX, 0));
        toy->art->setContentsScale(kArtScale);
        toy->art->setName(title);
        toy->offset = spec.offset;
        toy->hit = std::make_unique<WinterToyPanel>(mask, m_stacking, m_display);
        toy->hit->setTitle(title);
        // The toy lives on the heap behind its unique_ptr, so this pointer stays good when m_toys
        // grows and moves its elements.
        Toy* raw = toy.get();
        // The panels die with the toys, which die with this object.
        toy->hit->onDown = [this, raw](QPointF p) { beginDrag(*raw, p); };
        toy->hit->onDrag = [this](QPointF p) { moveDrag(p); };
        toy->hit->onUp = [this](QPointF p) { endDrag(p); };
        m_toys.push_back(std::move(toy));
    }
    // Relies on the plough being the last entry of kToys.
    m_plough = m_toys.back().get();

    m_root->setName(QStringLiteral("Winter toys · foreground"));
    m_backgroundRoot->setName(QStringLiteral("Winter toys · background"));
    for (const LayerPtr& r : {m_root, m_backgroundRoot}) {
        // Hidden until the first update() with a usable size, so nothing shows at a place not yet
        // worked out.
        r->setHidden(true);
        r->setMasksToBounds(true);
        r->setZPosition(1);
    }
    m_ground->setAnchorPoint(QPointF(0, 0));
    m_backgroundRoot->addSublayer(m_ground);
    m_sled->addSublayer(m_sledArt);
    m_ground->addSublayer(m_sled);
    for (const auto& toy : m_toys)
        m_backgroundRoot->addSublayer(toy->art);
    if (layer)
        layer->addSublayer(m_root);
    if (backgroundLayer)
        backgroundLayer->addSublayer(m_backgroundRoot);
}

WinterToysHook::Factory WinterToys::factory(const X11Services* x11)
{
    // The application asks for the factory while it starts: the sprites
    // render on the pool while the rest of the desktop is built.
    WinterToyArt::bakeAhead();
    return [x11](WindowSnowView& view) -> std::unique_ptr<WinterToysHook> {
        OverlayWindow* ground = view.wallpaperWindow();
        // Until the pool's pictures have arrived the toys wait (the snow
        // world asks again on its next tick) rather than render their own
        // on the GUI thread.
        if (!ground || WinterToyArt::bakingAhead())
            return nullptr;
        auto toys = std::make_unique<WinterToys>(view.layer(), view.window(), view.groundLayer(), ground, x11);
        // The callbacks below keep this bare pointer, so the view has to outlive the toys or at
        // least their last call.
        WindowSnowView* v = &view;
        toys->onPloughDrop = [v](QPointF p) { return SnowPloughPasses::target(*v, p); };
        toys->groundReachChanged = [v] { v->fitGround(); };
        return toys;
    };
}

WinterToys::~WinterToys()
{
    *m_alive = false;
    // The roots hang in layers handed in from outside, which can live on after this object, so
    // they are taken out by hand.
    m_root->removeFromSuperlayer();
    m_backgroundRoot->removeFromSuperlayer();
}

// --- inspection

LayerPtr WinterToys::toyArt(int index) const
{
    // at() throws for an index past the end, and a negative one turns into a huge size_t and
    // throws as well.
    return m_toys.at(size_t(index))->art;
}

LayerPtr WinterToys::toyDecoration(int index) const
{
    return m_toys.at(size_t(index))->decoration;
}

WinterToyPanel* WinterToys::toyPanel(int index) const
{
    return m_toys.at(size_t(index))->hit.get();
}

// Gives the index of the toy this one rests on, or -1 if it rests on none.
int WinterToys::toySupport(int index) const
{
    return indexOf(m_toys.at(size_t(index))->support);
}

std::optional<std::pair<uint32_t, double>> WinterToys::toyLedge(int index) const
{
    const auto& ledge = m_toys.at(size_t(index))->ledge;
    if (!ledge)
        return std::nullopt;
    return std::make_pair(ledge->id, ledge->offsetX);
}

std::optional<double> WinterToys::toyXFraction(int index) const
{
    return m_toys.at(size_t(index))->xFraction;
}

// A null pointer matches no entry and so gives -1.
int WinterToys::indexOf(const Toy* toy) const
{
    for (size_t i = 0; i < m_toys.size(); ++i)
        if (m_toys[i].get() == toy)
            return int(i);
    return -1;
}

// --- switches and ledges

bool WinterToys::isShown(const Toy& toy) const
{
    // The plough is told by its address and comes first; size is assigned only to snowballs, so
    // whatever is left counts as a tree.
    if (&toy == m_plough)
        return m_visibility.plough;
    if (toy.size)
        return m_visibility.snowballs;
    return m_visibility.trees;
}

void WinterToys::setVisibility(const Visibility& visibility)
{
    setVisibility(visibility.plough, visibility.sled, visibility.trees, visibility.snowballs);
}

void WinterToys::setVisibility(bool plough, bool sled, bool trees, bool snowballs)
{
    const Visibility wanted{plough, sled, trees, snowballs};
    if (wanted == m_visibility)
        return;
    m_visibility = wanted;
    // A toy switched off in mid-drag is let go, or later moves of the pointer would go on dragging
    // a hidden toy.
    if (m_drag && !isShown(*m_drag->toy))
        m_drag.reset();
    if (!plough) {
        m_ploughRun.reset();
        m_plough->art->removeAllAnimations();
    }
    Transaction::Scope transaction;
    m_sled->setHidden(!sled);
    if (sled) {
        // Emptying this makes the next update() miss its early exit and call restartMotion(),
        // which starts the glide. m_motionStart is kept, so a sled that was already under way
        // carries on from where it was.
        m_previousReduceMotion.reset();
    } else {
        m_sled->removeAnimation(QStringLiteral("glide"));
        m_motionStart.reset();
    }
    layoutToys();
    updateHits();
}

void WinterToys::setLedges(const std::vector<Ledge>& ledges)
{
    const bool changed = ledges != m_ledges;
    // Stored even while the toys are hidden; the update() that shows them again lays them out from
    // this list.
    m_ledges = ledges;
    if (m_root->isHidden())
        return;
    // Only toys standing on a ledge can be affected, so a change of ledges with none of them up
    // there costs no new layout.
    const bool anyOnLedge = std::any_of(m_toys.begin(), m_toys.end(), [](const auto& t) { return t->ledge.has_value(); });
    if (anyOnLedge && changed) {
        Transaction::Scope transaction;
        layoutToys();
        updateHits();
    }
}

// --- the tick

void WinterToys::update(double width, double floorY, double now, bool reduceMotion)
{
    Layer* host = m_root->superlayer();
    // Checked before any arithmetic, because a NaN would slip through the comparisons below as a
    // lasting difference. The test of the height is written as !(height > 0) for the same reason:
    // it catches NaN along with 0.
    if (!host || !m_window || !std::isfinite(width) || width <= 0 || !std::isfinite(floorY) || !std::isfinite(now)) {
        stop();
        return;
    }
    const double height = host->bounds().height();
    if (!(height > 0)) {
        stop();
        return;
    }
    const QRectF hostArea(host->bounds().topLeft(), QSizeF(width, height));
    const QRectF safe = freeArea(hostArea);
    // Kept within the host: with a height of 900, a floor of -20 becomes 0 and one of 1000 becomes
    // 900.
    const double floor = std::min(height, std::max(floorY, 0.0));

    // The early exit that most quiet ticks take. After stop(), or after a switch changed with the
    // sled on, m_previousReduceMotion is empty and equals neither value, so the full path runs.
    if (m_root->frame() == hostArea && m_safeArea == safe && m_root->bounds().width() == width &&
        m_previousReduceMotion == reduceMotion && m_ground->position().y() == floor) {
        // Nothing moved. Panels all out while the ground window shows means
        // that window was ordered in again: bring them back.
        if (m_backgroundWindow && m_backgroundWindow->isVisible() &&
            std::none_of(m_toys.begin(), m_toys.end(), [](const auto& t) { return t->hit->isVisible(); }))
            updateHits();
        return;
    }

    Transaction::Scope transaction;
    // Has to be read before setFrame() below gives the root its new width.
    const bool widthChanged = m_root->bounds().width() != width;
    m_root->setFrame(hostArea);
    m_backgroundRoot->setFrame(hostArea);
    m_root->setHidden(false);
    m_backgroundRoot->setHidden(false);
    m_ground->setPosition(QPointF(0, floor));
    m_safeArea = safe;
    // A free width of 408 gives 408 / 510 = 0.8; from 510 up the scale stays at 1.
    m_scale = std::min((safe.isNull() ? width : safe.width()) / kFullSizeWidth, 1.0);

    if (widthChanged)
        m_sledArt->setAffineTransform(uniformScale(SledGlide::scale(width)));
    // Also true after stop() at an unchanged width, because the remembered setting was cleared.
    if (widthChanged || m_previousReduceMotion != reduceMotion)
        restartMotion(width, now, reduceMotion);
    layoutToys();
    updateHits();
}

QRectF WinterToys::freeArea(const QRectF& hostArea) const
{
    // The part of the screen the panels along its edges leave free, in
    // window coordinates: a dock at a side narrows it, a panel along the
    // bottom raises its floor (ground toys stand on its bottom edge); it
    // always reaches the host's top.
    const QRectF windowFrame = m_window->frame();
    // The sources in order: the visibleFrame callback if set, then the panels' insets, then Qt's
    // available geometry. Without a screen the whole window counts as free.
    QRectF visible = windowFrame;
    if (visibleFrame) {
        visible = visibleFrame();
    } else if (QScreen* screen = m_window->screen()) {
        if (m_panels) {
            // y up: the bottom inset raises the frame's minimum y.
            const QMarginsF in = m_panels->insets(screen);
            visible = windowFrame.adjusted(in.left(), in.bottom(), -in.right(), -in.top());
        } else {
            visible = DesktopCoordinates::fromQt(QRectF(screen->availableGeometry()));
        }
    }
    visible.translate(-windowFrame.topLeft());
    // The floor rises to at most half the host's height. In a host 900 high, a bottom panel of 40
    // gives a floor of 40 and a free height of 860, while one of 600 is held at 450. The bounds
    // are in order because update() has already turned away heights of 0 or less.
    const double floor = std::clamp(visible.top(), hostArea.top(), hostArea.top() + hostArea.height() / 2);
    return hostArea.intersected(
        QRectF(visible.left(), floor, visible.width(), hostArea.top() + hostArea.height() - floor));
}

// Tells how high the ground layers reach, in the coordinates the background root is placed in.
// With y up, QRectF's bottom() is the upper edge: a 74-point tree standing at 40 reaches 114.
// Hidden layers don't count, and m_landingReach, when set, is the least it returns.
double WinterToys::groundReach() const
{
    if (m_backgroundRoot->isHidden())
        return 0.0;
    double reach = m_landingReach.value_or(0.0);
    const QPointF origin = m_backgroundRoot->frame().topLeft();
    for (const LayerPtr& layer : m_backgroundRoot->sublayers()) {
        if (!layer->isHidden())
            reach = std::max(reach, origin.y() + layer->frame().bottom());
    }
    return reach;
}

// Adds the window's origin and that of the layer holding the background root; either counts as
// zero when absent.
QPointF WinterToys::groundOrigin() const
{
    QPointF origin = m_backgroundWindow ? m_backgroundWindow->frame().topLeft() : QPointF();
    if (const Layer* space = m_backgroundRoot->superlayer())
        origin += space->frame().topLeft();
    return origin;
}

void WinterToys::restartMotion(double width, double now, bool reduceMotion)
{
    m_sled->removeAnimation(QStringLiteral("glide"));
    if (!reduceMotion) {
        if (m_visibility.sled) {
            // The first start is remembered, so a glide restarted for a new width goes on in time:
            // begun at 100 and restarted at 130, it resumes 30 in. The minimum keeps the elapsed
            // time from going negative if now lies before the stored start.
            m_motionStart = std::min(now, m_motionStart.value_or(now));
            glide(width, now - *m_motionStart);
        }
        m_previousReduceMotion = false;
        return;
    }
    m_motionStart.reset();
    m_sled->setPosition(QPointF(SledGlide::parkedX(width), 0));
    const bool wasReduced = m_previousReduceMotion == true;
    // Set first: the plough's finish and the parking read it, and with
    // motion reduced neither may animate.
    m_previousReduceMotion = true;
    // Done only on the change to reduced motion; a new width with motion already reduced just
    // parks the sled again.
    if (!wasReduced) {
        for (const auto& toy : m_toys)
            toy->art->removeAnimation(QStringLiteral("landing"));
        if (m_ploughRun)
            finishPloughWithoutMotion();
    }
}

// Moves only a plough run in progress; the sled needs no step here, as its glide plays as a layer
// animation.
void WinterToys::advance(double now)
{
    if (m_ploughRun)
        advancePlough(now);
}

void WinterToys::glide(double width, double elapsed)
{
    // The layer itself rests at the off-side position and the animation plays over it, so without
    // the animation the sled stays there. The elapsed time lets it join the glide midway.
    m_sled->setPosition(QPointF(SledGlide::offsideX(), 0));
    m_sled->addAnimation(SledGlide::animation(width, elapsed, m_sled->currentTime()), QStringLiteral("glide"));
}

// May be called again on every tick without usable geometry. Switches, ledges and the toys' own
// places are left as they are, so update() can bring the same scene back.
void WinterToys::stop()
{
    {
        Transaction::Scope transaction;
        m_root->setHidden(true);
        m_backgroundRoot->setHidden(true);
        m_sled->removeAnimation(QStringLiteral("glide"));
        m_plough->art->removeAnimation(QStringLiteral("plough"));
        for (const auto& toy : m_toys) {
            // Panels are windows of their own, so hiding the layers would not stop them from
            // taking clicks.
            toy->hit->orderOut();
            toy->art->removeAnimation(QStringLiteral("landing"));
            // A picture that hangs under another layer is brought back to the background root,
            // where the constructor put it.
            if (toy->art->superlayer() != m_backgroundRoot.get())
                m_backgroundRoot->addSublayer(toy->art);
        }
    }
    m_drag.reset();
    m_ploughRun.reset();
    m_motionStart.reset();
    // Left empty so that the next update() can't take its early exit and sets up motion and layout
    // anew.
    m_previousReduceMotion.reset();
}
