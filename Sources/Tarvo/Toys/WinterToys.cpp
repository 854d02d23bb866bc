#include "Tarvo/Toys/WinterToys.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Snow/SnowCapWindow.h"
#include "Tarvo/Snow/WindowSnowView.h"
#include "Tarvo/Toys/SnowPloughPasses.h"
#include "Tarvo/Toys/WinterToyArt.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/MediaClock.h"
#include "platform/layers/Transaction.h"
#include "platform/x11/DesktopCoordinates.h"

#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A toy as first made: kind, title, picture size, home offset.
struct ToySpec
{
    enum class Kind { Tree, Snowball, Plough };
    Kind kind;
    int number; // 0: none
    double width;
    double height;
    double offset;
    int size;   // snowballs only
    bool blue;  // snowballs only
};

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

const std::vector<std::pair<double, double>> kTreeOutline = {
    {0.03, 0.12}, {0.18, 0.28}, {0.12, 0.30}, {0.31, 0.53}, {0.22, 0.54}, {0.50, 0.99}, {0.78, 0.54}, {0.69, 0.53},
    {0.88, 0.30}, {0.82, 0.28}, {0.97, 0.12}, {0.57, 0.12}, {0.57, 0.03}, {0.43, 0.03}, {0.43, 0.12}};
const std::vector<std::pair<double, double>> kPloughOutline = {
    {0.05, 0.12}, {0.05, 0.47}, {0.18, 0.55}, {0.25, 0.90}, {0.52, 0.90}, {0.62, 0.57},
    {0.72, 0.57}, {0.75, 0.12}, {0.89, 0.28}, {0.98, 0.60}, {0.98, 0.08}, {0.69, 0.08}};

constexpr double kFullSizeWidth = 510;
constexpr double kSink = 3;
constexpr double kSledOffside = 56;
// Toy pictures are rendered at four pixels a point, sharp at any scale.
constexpr double kArtScale = 4;

// The sled: its picture's size, the screen width it is drawn full size on,
// and where it stands when motion is reduced (a share of the width, at
// least its full-size distance from the left, at most past the middle).
constexpr QSizeF kSledSize(86, 46);
constexpr double kSledFullSizeScreen = 350;
constexpr double kSledParkedX = 186;
constexpr double kSledParkedMinShare = 0.22;
constexpr double kSledParkedMaxShare = 0.54;
// Its glide across: a pause, the crossing (seconds per 185 pt of screen,
// 112 pt of run-up, 4 to 14 s), and a rest before the next one.
constexpr double kSledStartPause = 1.7;
constexpr double kSledRestAfter = 6;
constexpr double kSledRunUp = 112;
constexpr double kSledPointsPerSecond = 185;
constexpr double kSledShortestCrossing = 4;
constexpr double kSledLongestCrossing = 14;

// Stacking: a snowball lands on another whose top is this close (points at
// full size), and on a ledge this close below the release point.
constexpr double kStackCatchX = 19;
constexpr double kStackCatchY = 17;
constexpr double kLedgeCatch = 24;

// Landing: a fall as long as from this height takes a second (0.13 to
// 0.53 s), a bounce of 8 % of the drop (5 to 11 pt) and a second one a
// quarter as high, the bounces over in 0.28 s.
constexpr double kFallHeightPerSecondSquared = 1200;
constexpr double kShortestFall = 0.13;
constexpr double kLongestFall = 0.53;
constexpr double kBounceShare = 0.08;
constexpr double kSmallestBounce = 5;
constexpr double kLargestBounce = 11;
constexpr double kSecondBounceShare = 0.24;
constexpr double kFirstBounceUp = 0.09;
constexpr double kFirstBounceDown = 0.18;
constexpr double kSecondBounceUp = 0.23;
constexpr double kBouncesLength = 0.28;

// The plough: a step every 33 ms while it clears, driving at 195 pt a second
// (0.6 to 8 s), hopping to its start at 680 pt a second (0.21 to 0.64 s)
// over an arc 0.28 of the way along, 10 % of the distance high plus 5 pt, at
// most 17 pt.
constexpr int kPloughStepMs = 33;
constexpr double kPloughPointsPerSecond = 195;
constexpr double kPloughShortestDrive = 0.6;
constexpr double kPloughLongestDrive = 8;
constexpr double kHopPointsPerSecond = 680;
constexpr double kShortestHop = 0.21;
constexpr double kLongestHop = 0.64;
constexpr double kHopArcAt = 0.28;
constexpr double kHopArcShare = 0.1;
constexpr double kHopArcBase = 5;
constexpr double kHopArcHighest = 17;

bool hasSegmentAt(const WinterToys::Ledge& ledge, double x)
{
    if (!ledge.segments)
        return false;
    return std::any_of(ledge.segments->begin(), ledge.segments->end(),
                       [x](const std::pair<double, double>& s) { return s.first <= x && x <= s.second; });
}

QTransform uniformScale(double s)
{
    return QTransform::fromScale(s, s);
}

} // namespace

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

WinterToys::WinterToys(const LayerPtr& layer, OverlayWindow* window, const LayerPtr& backgroundLayer,
                       OverlayWindow* backgroundWindow)
    : m_root(Layer::create())
    , m_backgroundRoot(Layer::create())
    , m_ground(Layer::create())
    , m_sled(Layer::create())
    , m_sledArt(Layer::create())
    , m_window(window)
    , m_backgroundWindow(backgroundWindow)
{
    m_sledArt->setBounds(QRectF(QPointF(), kSledSize));
    m_sledArt->setAnchorPoint(QPointF(0.5, 0));
    m_sledArt->setContentsScale(kArtScale);
    if (!WinterToyArt::sledSprite().isNull())
        m_sledArt->setContents(WinterToyArt::sledSprite());

    QPainterPath circle;
    circle.addEllipse(QRectF(0.02, 0.02, 0.96, 0.96));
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
        toy->art->setAnchorPoint(QPointF(spec.kind == ToySpec::Kind::Plough ? 0.97 : 0.5, 0));
        toy->art->setContentsScale(kArtScale);
        toy->art->setName(title);
        toy->offset = spec.offset;
        toy->hit = std::make_unique<WinterToyPanel>(mask);
        toy->hit->setTitle(title);
        Toy* raw = toy.get();
        // The panels die with the toys, which die with this object.
        toy->hit->onDown = [this, raw](QPointF p) { beginDrag(*raw, p); };
        toy->hit->onDrag = [this](QPointF p) { moveDrag(p); };
        toy->hit->onUp = [this](QPointF p) { endDrag(p); };
        m_toys.push_back(std::move(toy));
    }
    m_plough = m_toys.back().get();

    m_root->setName(QStringLiteral("Winter toys · foreground"));
    m_backgroundRoot->setName(QStringLiteral("Winter toys · background"));
    for (const LayerPtr& r : {m_root, m_backgroundRoot}) {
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

WinterToysHook::Factory WinterToys::factory()
{
    // The application asks for the factory while it starts: the sprites
    // render on the pool while the rest of the desktop is built.
    WinterToyArt::bakeAhead();
    return [](WindowSnowView& view) -> std::unique_ptr<WinterToysHook> {
        OverlayWindow* ground = view.wallpaperWindow();
        if (!ground)
            return nullptr;
        auto toys = std::make_unique<WinterToys>(view.layer(), view.window(), ground->rootLayer(), ground);
        WindowSnowView* v = &view;
        toys->onPloughDrop = [v](QPointF p) { return SnowPloughPasses::target(*v, p); };
        return toys;
    };
}

WinterToys::~WinterToys()
{
    *m_alive = false;
    cancelPloughTask();
    m_root->removeFromSuperlayer();
    m_backgroundRoot->removeFromSuperlayer();
}

// --- inspection

LayerPtr WinterToys::toyArt(int index) const
{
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

bool WinterToys::isPloughTimerActive() const
{
    return m_ploughTask && m_ploughTask->isActive();
}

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
    if (m_drag && !isShown(*m_drag->toy))
        m_drag.reset();
    if (!plough) {
        cancelPloughTask();
        m_ploughRun.reset();
        m_plough->art->removeAllAnimations();
    }
    Transaction::Scope transaction;
    m_sled->setHidden(!sled);
    if (sled) {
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
    m_ledges = ledges;
    if (m_root->isHidden())
        return;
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

    // The part of the screen a dock at its side leaves free, in window
    // coordinates; its height is always the whole host's.
    const QRectF windowFrame = m_window->frame();
    QRectF visible = windowFrame;
    if (visibleFrame)
        visible = visibleFrame();
    else if (QScreen* screen = m_window->screen())
        visible = DesktopCoordinates::fromQt(QRectF(screen->availableGeometry()));
    visible.translate(-windowFrame.topLeft());
    const QRectF safe = hostArea.intersected(QRectF(visible.left(), hostArea.top(), visible.width(), height));
    const double floor = std::min(height, std::max(floorY, 0.0));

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
    const bool widthChanged = m_root->bounds().width() != width;
    m_root->setFrame(hostArea);
    m_backgroundRoot->setFrame(hostArea);
    m_root->setHidden(false);
    m_backgroundRoot->setHidden(false);
    m_ground->setPosition(QPointF(0, floor));
    m_safeArea = safe;
    m_scale = std::min((safe.isNull() ? width : safe.width()) / kFullSizeWidth, 1.0);

    bool restartMotion = true;
    if (widthChanged)
        m_sledArt->setAffineTransform(uniformScale(std::min(width / kSledFullSizeScreen, 1.0)));
    else if (m_previousReduceMotion == reduceMotion)
        restartMotion = false;
    if (restartMotion) {
        m_sled->removeAnimation(QStringLiteral("glide"));
        if (reduceMotion) {
            m_motionStart.reset();
            m_sled->setPosition(QPointF(std::min(kSledParkedMaxShare * width,
                                                  std::max(kSledParkedX * std::min(width / kSledFullSizeScreen, 1.0),
                                                           kSledParkedMinShare * width)),
                                         0));
            const bool wasReduced = m_previousReduceMotion == true;
            // Set first: the plough's finish and the parking read it, and
            // with motion reduced neither may animate.
            m_previousReduceMotion = true;
            if (!wasReduced) {
                for (const auto& toy : m_toys)
                    toy->art->removeAnimation(QStringLiteral("landing"));
                if (m_ploughRun)
                    finishPloughWithoutMotion();
            }
        } else {
            if (m_visibility.sled) {
                m_motionStart = std::min(now, m_motionStart.value_or(now));
                glide(width, now - *m_motionStart);
            }
            m_previousReduceMotion = false;
        }
    }
    layoutToys();
    updateHits();
}

void WinterToys::glide(double width, double elapsed)
{
    const double travel =
        std::clamp((width + kSledRunUp) / kSledPointsPerSecond, kSledShortestCrossing, kSledLongestCrossing);
    const double moveEnd = kSledStartPause + travel;
    const double cycle = moveEnd + kSledRestAfter;
    KeyframeAnimation animation(QStringLiteral("position.x"));
    animation.setValues({-kSledOffside, -kSledOffside, width + kSledOffside, width + kSledOffside});
    animation.setKeyTimes({0, kSledStartPause / cycle, moveEnd / cycle, 1});
    animation.setDuration(cycle);
    animation.setRepeatCount(Animation::Forever);
    // Started where the cycle stands, so a relayout does not jump the sled.
    animation.setBeginTime(m_sled->currentTime() - std::fmod(elapsed, cycle));
    m_sled->setPosition(QPointF(-kSledOffside, 0));
    m_sled->addAnimation(animation, QStringLiteral("glide"));
}

void WinterToys::stop()
{
    {
        Transaction::Scope transaction;
        m_root->setHidden(true);
        m_backgroundRoot->setHidden(true);
        m_sled->removeAnimation(QStringLiteral("glide"));
        m_plough->art->removeAnimation(QStringLiteral("plough"));
        for (const auto& toy : m_toys) {
            toy->hit->orderOut();
            toy->art->removeAnimation(QStringLiteral("landing"));
            if (toy->art->superlayer() != m_backgroundRoot.get())
                m_backgroundRoot->addSublayer(toy->art);
        }
    }
    m_drag.reset();
    m_ploughRun.reset();
    cancelPloughTask();
    m_motionStart.reset();
    m_previousReduceMotion.reset();
}

// --- layout

void WinterToys::layoutToys()
{
    if (m_safeArea.isEmpty())
        return;
    Transaction::Scope transaction;
    for (const auto& owned : m_toys) {
        Toy& toy = *owned;
        if (&toy == m_plough && m_ploughRun)
            continue;
        toy.art->setAffineTransform(uniformScale(m_scale));
        if (toy.support)
            continue;
        if (m_drag && m_drag->moved && isInDrag(toy))
            continue;
        if (toy.ledge) {
            const auto ledge = std::find_if(m_ledges.begin(), m_ledges.end(),
                                            [&](const Ledge& l) { return l.id == toy.ledge->id; });
            if (ledge != m_ledges.end()) {
                const double x = ledge->originX + toy.ledge->offsetX;
                place(toy, m_root, QPointF(x, ledge->y), !hasSegmentAt(*ledge, x));
                continue;
            }
            // The window went away: down to the ground straight below.
            toy.ledge.reset();
            toy.xFraction = floorFraction(toy.art->position().x(), toy);
        }
        double x;
        if (toy.xFraction)
            x = m_safeArea.left() + *toy.xFraction * m_safeArea.width();
        else if (toy.offset > 0)
            x = m_safeArea.left() + toy.offset * m_scale;
        else if (toy.offset < 0)
            x = m_safeArea.right() + toy.offset * m_scale;
        else
            x = m_safeArea.center().x();
        const double w = toy.art->bounds().width() * m_scale;
        const double a = toy.art->anchorPoint().x() * w;
        x = std::min(std::max(x, m_safeArea.left() + a), m_safeArea.right() - (w - a));
        place(toy, m_backgroundRoot, QPointF(x, 0), false);
    }
}

void WinterToys::place(Toy& toy, const LayerPtr& parent, QPointF at, bool hidden)
{
    if (toy.art->superlayer() != parent.get())
        parent->addSublayer(toy.art);
    toy.art->setPosition(at);
    toy.art->setHidden(hidden || !isShown(toy));
    for (const auto& other : m_toys) {
        if (other->support == &toy) {
            place(*other, parent, QPointF(at.x(), at.y() + (toy.art->bounds().height() - kSink) * m_scale), hidden);
            break;
        }
    }
}

double WinterToys::floorFraction(double x, const Toy& toy) const
{
    const double w = toy.art->bounds().width() * m_scale;
    const double a = toy.art->anchorPoint().x() * w;
    x = std::min(std::max(x, m_safeArea.left() + a), m_safeArea.right() - (w - a));
    return (x - m_safeArea.left()) / m_safeArea.width();
}

bool WinterToys::isInDrag(const Toy& toy) const
{
    if (!m_drag)
        return false;
    for (const Toy* t = &toy; t; t = t->support)
        if (t == m_drag->toy)
            return true;
    return false;
}

void WinterToys::updateHits()
{
    for (const auto& owned : m_toys) {
        Toy& toy = *owned;
        if (m_drag && m_drag->toy == &toy)
            continue;
        const bool inRoot = toy.art->superlayer() == m_root.get();
        OverlayWindow* host = inRoot ? m_window.data() : m_backgroundWindow.data();
        const Layer* parent = toy.art->superlayer();
        const bool placeable = host && host->isVisible() && parent && !parent->isHidden() && !toy.art->isHidden() &&
            !(m_drag && m_drag->moved && isInDrag(toy)) && !(&toy == m_plough && m_ploughRun) &&
            !toy.art->animation(QStringLiteral("landing"));
        if (!placeable) {
            if (toy.hit->isVisible())
                toy.hit->orderOut();
            continue;
        }
        const QRectF artFrame = toy.art->frame();
        const QRectF visible = artFrame.intersected(m_safeArea);
        if (visible.isEmpty()) {
            toy.hit->orderOut();
            continue;
        }
        const int level = inRoot ? host->level() : WinterToyPanel::groundLevel;
        if (toy.hit->level() != level)
            toy.hit->setLevel(level);
        toy.hit->place(visible.translated(host->frame().topLeft()), artFrame.translated(-visible.topLeft()), host);
    }
}

// --- drag and drop

QPointF WinterToys::toHostWindow(QPointF screenPoint) const
{
    return screenPoint - m_window->frame().topLeft();
}

void WinterToys::beginDrag(Toy& toy, QPointF screenPoint)
{
    if (m_drag || !isShown(toy) || !m_window)
        return;
    const QPointF p = toHostWindow(screenPoint);
    m_drag = Drag{&toy, p - toy.art->position(), false};
}

void WinterToys::moveDrag(QPointF screenPoint)
{
    if (!m_drag || !m_window)
        return;
    const QPointF p = toHostWindow(screenPoint);
    Transaction::Scope transaction;
    Toy& toy = *m_drag->toy;
    if (!m_drag->moved) {
        m_drag->moved = true;
        toy.support = nullptr;
        toy.ledge.reset();
        if (toy.decoration)
            toy.decoration->setHidden(true);
        place(toy, m_root, p - m_drag->offset, false);
        updateHits();
    } else {
        place(toy, m_root, p - m_drag->offset, false);
    }
}

void WinterToys::endDrag(QPointF screenPoint)
{
    if (!m_drag)
        return;
    if (m_drag->moved)
        moveDrag(screenPoint);
    if (!m_drag)
        return;
    std::vector<Toy*> carried;
    for (const auto& t : m_toys)
        if (isInDrag(*t))
            carried.push_back(t.get());
    Toy& toy = *m_drag->toy;
    const bool moved = m_drag->moved;
    m_drag.reset();
    if (!moved)
        return;

    Transaction::Scope transaction;
    if (&toy == m_plough) {
        if (m_window && onPloughDrop) {
            if (const std::optional<PloughTarget> target = onPloughDrop(toHostWindow(screenPoint))) {
                if (startPlough(*target))
                    return;
            }
        }
    } else if (!m_safeArea.isEmpty()) {
        const QPointF pos = toy.art->position();
        if (toy.size) {
            const int wanted = *toy.size + 1;
            Toy* best = nullptr;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (const auto& c : m_toys) {
                if (!c->size || *c->size != wanted || c->art->isHidden())
                    continue;
                const bool carries =
                    std::any_of(m_toys.begin(), m_toys.end(), [&](const auto& t) { return t->support == c.get(); });
                if (carries)
                    continue;
                const QPointF cp = c->art->position();
                const double top = cp.y() + (c->art->bounds().height() - kSink) * m_scale;
                if (std::abs(cp.x() - pos.x()) > kStackCatchX * m_scale || std::abs(top - pos.y()) > kStackCatchY * m_scale)
                    continue;
                const double distance = std::hypot(cp.x() - pos.x(), top - pos.y());
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = c.get();
                }
            }
            toy.support = best;
        }
        const QPointF p = m_window ? toHostWindow(screenPoint) : pos;
        if (!toy.support) {
            std::optional<Ledge> ledge = dropLedge(pos);
            if (!ledge)
                ledge = dropLedge(p);
            if (ledge) {
                const double x = hasSegmentAt(*ledge, pos.x()) ? pos.x() : p.x();
                toy.ledge = ToyLedge{ledge->id, x - ledge->originX};
            }
        }
        toy.xFraction = floorFraction(pos.x(), toy);
    }
    for (Toy* t : carried)
        if (t->decoration)
            t->decoration->setHidden(t->support == nullptr);
    park(carried);
}

std::optional<WinterToys::Ledge> WinterToys::dropLedge(QPointF point) const
{
    const Ledge* best = nullptr;
    double bestDistance = 0;
    for (const Ledge& ledge : m_ledges) {
        const double distance = std::abs(ledge.y - point.y());
        if (!hasSegmentAt(ledge, point.x()) || distance > kLedgeCatch)
            continue;
        if (!best || distance < bestDistance) {
            best = &ledge;
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void WinterToys::park(const std::vector<Toy*>& toys)
{
    std::vector<QPointF> from;
    from.reserve(toys.size());
    for (Toy* t : toys)
        from.push_back(t->art->position());
    layoutToys();
    if (m_previousReduceMotion == true || m_safeArea.isEmpty()) {
        updateHits();
        return;
    }
    Transaction::begin();
    // The panels of the landed toys come back once every landing is over.
    std::weak_ptr<bool> alive = m_alive;
    Transaction::setCompletion([this, alive] {
        QTimer::singleShot(0, [this, alive] {
            if (const auto a = alive.lock(); a && *a)
                updateHits();
        });
    });
    for (size_t i = 0; i < toys.size(); ++i) {
        Toy& toy = *toys[i];
        const QPointF to = toy.art->position();
        if (toy.art->isHidden())
            continue;
        const bool inRoot = toy.art->superlayer() == m_root.get();
        if (!inRoot && std::hypot(to.x() - from[i].x(), to.y() - from[i].y()) <= 1)
            continue;
        const double drop = std::abs(from[i].y() - to.y());
        const double fall = std::clamp(std::sqrt(drop / kFallHeightPerSecondSquared), kShortestFall, kLongestFall);
        const double bounce = std::clamp(kBounceShare * drop, kSmallestBounce, kLargestBounce);
        const double total = fall + kBouncesLength;
        KeyframeAnimation landing(QStringLiteral("position"));
        landing.setValues({from[i], to, QPointF(to.x(), to.y() + bounce), to,
                           QPointF(to.x(), to.y() + kSecondBounceShare * bounce), to});
        landing.setKeyTimes({0, fall / total, (fall + kFirstBounceUp) / total, (fall + kFirstBounceDown) / total,
                             (fall + kSecondBounceUp) / total, 1});
        landing.setTimingFunctions({TimingFunction::easeIn(), TimingFunction::easeOut(), TimingFunction::easeIn(),
                                    TimingFunction::easeOut(), TimingFunction::easeIn()});
        landing.setDuration(total);
        toy.art->addAnimation(landing, QStringLiteral("landing"));
    }
    Transaction::commit();
    updateHits();
}

// --- the plough

void WinterToys::cancelPloughTask()
{
    if (m_ploughTask) {
        // It may be the timer whose tick is running now: let it go later.
        m_ploughTask->stop();
        m_ploughTask.release()->deleteLater();
    }
}

bool WinterToys::startPlough(const PloughTarget& target)
{
    const QPointF from = m_plough->art->position();
    if (!queuePlough(target, from))
        return false;
    updateHits();
    if (m_previousReduceMotion == true) {
        finishPloughWithoutMotion();
        return true;
    }
    cancelPloughTask();
    m_ploughTask = std::make_unique<QTimer>();
    m_ploughTask->setTimerType(Qt::PreciseTimer);
    m_ploughTask->setInterval(kPloughStepMs);
    QTimer* timer = m_ploughTask.get();
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
        if (!advancePlough(MediaClock::now()))
            cancelPloughTask();
    });
    timer->start();
    return true;
}

bool WinterToys::queuePlough(const PloughTarget& target, QPointF from)
{
    const double dx = target.end.x() - target.start.x();
    if (dx == 0 || !std::isfinite(dx) || !std::isfinite(target.start.y()) || !std::isfinite(target.end.y()))
        return false;
    const double drive = std::clamp(std::abs(dx) / kPloughPointsPerSecond, kPloughShortestDrive, kPloughLongestDrive);
    const bool still = m_previousReduceMotion == true;
    const QPointF hopVector = target.start - from;
    const double hop =
        still ? 0.0
              : std::clamp(std::hypot(hopVector.x(), hopVector.y()) / kHopPointsPerSecond, kShortestHop, kLongestHop);
    m_ploughRun = PloughRun{target, target.start.x(), MediaClock::now() + hop, drive};
    if (still)
        return true;

    Transaction::Scope transaction;
    // Facing the way it drives; the anchor at its front stays in front.
    const double facing = target.start.x() < target.end.x() ? m_scale : -m_scale;
    m_plough->art->setAffineTransform(QTransform::fromScale(facing, m_scale));
    m_plough->art->setPosition(target.end);
    const double h = target.start.x() - from.x();
    const double total = hop + drive;
    KeyframeAnimation run(QStringLiteral("position"));
    const QPointF arcTop(from.x() + kHopArcAt * h, from.y() + std::min(kHopArcShare * std::abs(h) + kHopArcBase, kHopArcHighest));
    run.setValues({from, arcTop, target.start, target.end});
    run.setKeyTimes({0, kHopArcAt * hop / total, hop / total, 1});
    run.setTimingFunctions({TimingFunction::easeOut(), TimingFunction::easeIn(), TimingFunction::linear()});
    run.setDuration(total);
    m_plough->art->addAnimation(run, QStringLiteral("plough"));
    return true;
}

bool WinterToys::advancePlough(double now)
{
    if (!m_ploughRun)
        return false;
    PloughRun& run = *m_ploughRun;
    double progress = (now - run.travelStart) / run.duration;
    if (std::isnan(progress) || progress < 0)
        progress = 0;
    const bool finished = progress >= 1;
    const double x = finished ? run.target.end.x()
                              : run.target.start.x() + (run.target.end.x() - run.target.start.x()) * progress;
    const double x0 = run.x;
    run.x = x;
    if (x != x0 && run.target.clear)
        run.target.clear(std::min(x, x0), std::max(x, x0));
    if (!m_ploughRun)
        return false;
    if (!finished)
        return true;

    const PloughTarget done = m_ploughRun->target;
    if (done.next) {
        if (const std::optional<PloughTarget> next = done.next()) {
            if (next->start.y() < done.end.y() && queuePlough(*next, done.end))
                return true;
        }
    }
    m_ploughRun.reset();
    cancelPloughTask();
    m_plough->art->removeAnimation(QStringLiteral("plough"));
    park({m_plough});
    return false;
}

void WinterToys::finishPloughWithoutMotion()
{
    cancelPloughTask();
    // Every pass is lower than the one before, so the chain ends; the bound
    // only guards against a target that breaks that promise.
    for (int guard = 0; m_ploughRun && guard < 10000; ++guard) {
        if (!advancePlough(std::numeric_limits<double>::infinity()))
            break;
    }
    if (m_ploughRun) {
        m_ploughRun.reset();
        m_plough->art->removeAnimation(QStringLiteral("plough"));
        park({m_plough});
    }
}
