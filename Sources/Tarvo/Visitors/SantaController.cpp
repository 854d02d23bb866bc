/*
 * Flies a sprite across a screen on a timer chain in which one timer at most is pending: a wake
 * loads the frames, a later one begins a flight, and ticks then move it until it ends and the next
 * wake is set. The callback in schedule() picks the step from m_flight and m_loadWake, so both
 * must be right before a timer is armed. Each tick derives position, frame and wobble from the
 * time since the flight's start, through static functions that keep no state. Flight owns the two
 * windows and all that is drawn in them. Global points are y-up, and layers take them less the
 * origin of their window.
 */
#include "Tarvo/Visitors/SantaController.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Visitors/VisitorSheet.h"
#include "core/RandomSource.h"
#include "platform/layers/AnimationGroup.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11InputShape.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Times here are in seconds. A tick of 0.033 advances the 24-a-second animation by about 0.8 of a
// frame, so some ticks show the same frame again.
constexpr double kTick = 0.033;
constexpr double kPeriod = 120.0;
constexpr double kPreviewFirst = 0.45;
constexpr double kPreviewPause = 7.0;
// As long as the longest life tick() draws for a trail sparkle, 1.85. Raise both together, or the
// band goes while its last sparkles still show.
constexpr double kLinger = 1.85;
constexpr double kEmitEvery = 0.075;
constexpr double kWobble = 0.56;
// Counted from the last hit, not from the last throw.
constexpr double kThrowPause = 0.55;
constexpr double kBallFlight = 0.62;
// Counted in pixels of the sheet, two a point, so the clickable part is 67.5 points wide.
constexpr int kSleighColumns = 135;
// Of 255 alpha steps this is 140.25, so 141 is the lowest alpha that counts as sleigh.
constexpr double kOpaqueAlpha = 0.55;
// Used negated as the time of something that has not happened yet: the time since then is infinite
// and passes each "long enough ago" test.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Half-open, as the model's rectangles are: the far edges are outside.
bool containsPoint(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The glows of the two sparkle colourings.
const QColor kSnowGlow(0, 122, 255);
const QColor kWarmGlow(255, 149, 0);

// A four-pointed star round the origin: even corners lie at the full radius, odd ones at 0.28 of
// it, and x is narrowed to 0.75. For r = 4 the tips are (3, 0), (0, 4), (-3, 0) and (0, -4).
QPainterPath starPath(double r)
{
    QPainterPath path;
    for (int k = 0; k < 8; ++k) {
        const double angle = double(k) * std::numbers::pi / 4.0;
        const double distance = k % 2 == 0 ? r : 0.28 * r;
        const QPointF point(0.75 * distance * std::cos(angle), distance * std::sin(angle));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

// The panel's content: the frame now shown, and the test of a point against
// the sleigh's pixels.
class SantaController::SpriteView
{
public:
    explicit SpriteView(OverlayWindow& panel)
        : art(Layer::create())
    {
        panel.rootLayer()->addSublayer(art);
    }

    void show(int index, const QImage& frame)
    {
        // The index alone decides whether the picture is replaced, so an index must stand for the
        // same picture throughout a flight. It starts at -1, which lets frame 0 through.
        if (index == m_index)
            return;
        m_index = index;
        m_image = frame;
        // Frames are kept at the pixels they are drawn with: their width
        // tells how many there are to a point.
        art->setContentsScale(double(frame.width()) / sleighWidth);
        art->setContents(frame);
    }

    int shownIndex() const { return m_index; }

    // The point and the art's frame are both in the panel's own coordinates; before the first
    // frame nothing counts as sleigh.
    bool isSleighAt(const QPointF& point) const
    {
        return m_index >= 0 && SantaController::isSleigh(m_image, art->frame(), point);
    }

    LayerPtr art;

private:
    int m_index = -1;
    QImage m_image;
};

// One flight: its two windows, the sleigh, the sparkles and the snowball.
class SantaController::Flight
{
public:
    // The environment is kept by reference. It belongs to the controller, which declares it before
    // m_flight and so destroys it after the flight.
    Flight(const VisitorScreen& screen, VisitorEnvironment& environment)
        : screenFrame(screen.frame)
        , area(SantaController::flightBand(screen.frame, screen.visibleFrame))
        , m_env(environment)
    {
        effects = std::make_unique<OverlayWindow>(area, nullptr, WindowLevel::desktop() + 2, &m_env.x11);
        effects->setTitle(QStringLiteral("Tarvo Santa Sparkles"));
        trail = effects->rootLayer();
        // Sparkles drift a few points a second: the flight's own tick rate
        // is plenty, and halves the painting of a screen-wide band.
        effects->layerHost().setFrameInterval(kTick);
        effects->orderFront();

        // Not ordered in here: placeSprite() does that once part of the sleigh is inside the band.
        panel = std::make_unique<OverlayWindow>(
            QRectF(area.topLeft(), QSizeF(sleighWidth, sleighHeight)), nullptr, WindowLevel::desktopIcon() + 1,
            &m_env.x11);
        panel->setTitle(QStringLiteral("Tarvo Santa"));
        sprite = std::make_unique<SpriteView>(*panel);
        // The connection ends with the panel, which this flight owns.
        QObject::connect(panel.get(), &OverlayWindow::mouseDown, panel.get(),
            [this](QPointF position, Qt::MouseButton button) { mouseDown(position, button); });
    }

    void placeSprite(const QRectF& rect, int index, const QImage& frame)
    {
        // The panel is cut to the band and the art shifted to make up for it. With the band's left
        // at 0 and the sleigh at x = -200, the panel covers 0 to 30 and the art sits at -200
        // within it. At t = 0 the sleigh just touches the edge, the overlap is empty and nothing
        // is shown yet.
        const QRectF visible = rect.intersected(area);
        if (visible.isEmpty())
            return;
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        panel->setFrame(visible);
        const QRectF artFrame(rect.x() - visible.x(), rect.y() - visible.y(), sleighWidth, sleighHeight);
        if (sprite->art->frame() != artFrame)
            sprite->art->setFrame(artFrame);
        sprite->show(index, frame);
        if (!panel->isOrderedIn())
            panel->orderFront();
        // Comes after the move, because the sleigh can slide under or away from a pointer that
        // rests.
        updateMouseTarget();
    }

    // The target is where the sleigh is on this tick, so the ball homes in on it and meets it
    // however it has moved since the throw.
    void advanceSnowball(double now, const QPointF& target)
    {
        if (!snowball)
            return;
        const double u = (now - snowball->started) / kBallFlight;
        if (u < 1.0) {
            Transaction::Scope transaction;
            Transaction::setDisableActions(true);
            const QPointF origin = snowball->origin;
            // A straight line to the target plus half a sine wave, which lifts the ball 30 points
            // at u = 0.5, 0.31 s after the throw, and nothing at either end.
            const QPointF at = origin + (target - origin) * u + QPointF(0.0, 30.0 * std::sin(std::numbers::pi * u));
            snowball->layer->setPosition(at - area.topLeft());
            return;
        }
        snowball->layer->removeFromSuperlayer();
        snowball.reset();
        // Starts both the wobble and the pause before another throw. The sleigh has already been
        // placed on this tick, so it begins to wobble on the next.
        reactedAt = now;
        RandomSource& random = *m_env.random;
        // Twelve sparks, 30 degrees apart; every third is a star, which makes four stars and eight
        // dots.
        for (int i = 0; i < 12; ++i) {
            const double angle = double(i) * std::numbers::pi / 6.0;
            const double speed = random.uniform(11.0, 28.0);
            const double radius = random.uniform(1.5, 3.2);
            const double life = random.uniform(0.35, 0.62);
            spark(target, QPointF(std::cos(angle) * speed, std::sin(angle) * speed), radius, life, i % 3 == 0, true);
        }
    }

    void spark(const QPointF& at, const QPointF& drift, double radius, double life, bool star, bool snow)
    {
        QPainterPath path;
        if (star)
            path = starPath(radius);
        else
            path.addEllipse(QRectF(-radius, -radius, 2.0 * radius, 2.0 * radius));
        auto layer = ShapeLayer::create();
        layer->setPath(path);
        layer->setFillColor(snow ? srgb(0.84, 0.95, 1.0) : srgb(1.0, 0.94, 0.76));
        layer->setShadowColor(snow ? kSnowGlow : kWarmGlow);
        layer->setShadowOffset(QSizeF(0, 0));
        layer->setShadowOpacity(0.76);
        layer->setShadowRadius(2.4);
        layer->setShadowPath(path);
        const QPointF local = at - area.topLeft();
        layer->setPosition(local);
        // The layer itself stays transparent and only the animation shows it, so it does not flash
        // up again between the animation's end and its removal.
        layer->setOpacity(0.0);
        trail->addSublayer(layer);

        KeyframeAnimation fade(QStringLiteral("opacity"));
        // Rises fast, dips to 0.4, flares to 0.72 and goes out. With a life of 1 s the peak comes
        // at 0.12 s and the second flare at 0.6 s.
        fade.setValues({0.0, 1.0, 0.4, 0.72, 0.0});
        fade.setKeyTimes({0.0, 0.12, 0.43, 0.6, 1.0});
        fade.setDuration(life);
        BasicAnimation drifting(QStringLiteral("position"));
        drifting.setFromValue(local);
        drifting.setToValue(local + drift);
        drifting.setDuration(life);
        drifting.setTimingFunction(TimingFunction::easeOut());
        AnimationGroup group;
        group.addAnimation(fade);
        group.addAnimation(drifting);
        group.setDuration(life);

        Transaction::Scope transaction;
        // The flight may end and take its layers along before the completion runs, so the
        // completion must not keep the layer alive or count on it.
        std::weak_ptr<Layer> weak = layer;
        // Set before the animation is added, so that the completion belongs to the transaction the
        // animation joins.
        Transaction::setCompletion([weak] {
            if (LayerPtr gone = weak.lock())
                gone->removeFromSuperlayer();
        });
        layer->addAnimation(group, QStringLiteral("sparkle"));
    }

    // Final for this flight: nothing sets m_tracking again, so updateMouseTarget() can no longer
    // open the panel to clicks. A flight that runs to its end passes here twice, when the sleigh
    // has left and again in endFlight().
    void hideSprite()
    {
        panel->setIgnoresMouseEvents(true);
        panel->orderOut();
        if (snowball) {
            snowball->layer->removeFromSuperlayer();
            snowball.reset();
        }
        m_tracking = false;
        m_regionKey.reset();
    }

    void throwSnowball(const QPointF& from)
    {
        const double now = m_env.scheduler->now();
        // One ball at a time, and none within 0.55 s of a hit. Before the first hit the difference
        // is infinite, so the first throw is not held back.
        if (snowball || now - reactedAt < kThrowPause)
            return;
        auto ball = Layer::create();
        ball->setBounds(QRectF(0, 0, 8, 8));
        ball->setCornerRadius(4.0);
        ball->setBackgroundColor(srgb(0.9, 0.98, 1.0));
        ball->setBorderColor(Qt::white);
        ball->setBorderWidth(0.8);
        ball->setShadowColor(srgb(0.3, 0.56, 0.81));
        ball->setShadowOpacity(0.85);
        ball->setShadowOffset(QSizeF(0, 0));
        ball->setShadowRadius(4.0);
        // The ball starts to the lower left of the click but stays inside the band, beyond which
        // it could not be drawn. With the band's left at 0, a click at x = 20 would give -23 and
        // is moved to 4.
        const QPointF origin(std::max(area.left() + 4.0, from.x() - 43.0), std::max(area.top() + 6.0, from.y() - 52.0));
        ball->setPosition(origin - area.topLeft());
        trail->addSublayer(ball);
        // The origin stays in global points, since advanceSnowball() blends it with a global
        // target.
        snowball = Snowball{ball, origin, now};
    }

    // Lets clicks reach the panel only while the pointer, with no button
    // held, rests on the sleigh; even then only the sleigh's own pixels take
    // them, so a click that lands a moment late still falls through.
    void updateMouseTarget()
    {
        bool under = false;
        if (m_tracking && panel->isVisible() && m_env.pointer) {
            const std::optional<X11PointerState> pointer = m_env.pointer();
            if (pointer && !pointer->leftButton && !pointer->middleButton && !pointer->rightButton) {
                const QRectF frame = panel->frame();
                if (containsPoint(frame, pointer->position))
                    under = sprite->isSleighAt(pointer->position - frame.topLeft());
            }
        }
        if (!under) {
            if (!panel->ignoresMouseEvents())
                panel->setIgnoresMouseEvents(true);
            // Forgotten so that the region is set again when the pointer comes back, even if frame
            // and place are the same as before.
            m_regionKey.reset();
            return;
        }
        // These three values settle the region, so the scan over the pixels is skipped while they
        // stay the same. In mid-flight the art fills the panel and only a new frame changes the
        // key; at the screen's edges the cut changes it as the sleigh moves.
        const RegionKey key{sprite->shownIndex(), sprite->art->frame(), panel->size()};
        if (m_regionKey && *m_regionKey == key)
            return;
        m_regionKey = key;
        panel->setInputRegion(sleighRegion());
    }

    void mouseDown(const QPointF& position, Qt::MouseButton button)
    {
        // Tested again against the frame now shown, which may have changed since the region was
        // made.
        if (button != Qt::LeftButton || !sprite->isSleighAt(position))
            return;
        throwSnowball(panel->frame().topLeft() + position);
    }

    struct Snowball
    {
        LayerPtr layer;
        QPointF origin;
        double started = 0.0;
    };

    // The flight goes on `by` seconds later than it would have, from where
    // it stopped.
    void postpone(double by)
    {
        // These are times on the scheduler's clock and shift together. lastEmission counts seconds
        // of flight and needs no shift; a reactedAt of minus infinity stays as it is.
        start += by;
        reactedAt += by;
        if (snowball)
            snowball->started += by;
    }

    QRectF screenFrame;
    QRectF area;
    std::unique_ptr<OverlayWindow> effects;
    std::unique_ptr<OverlayWindow> panel;
    std::unique_ptr<SpriteView> sprite;
    LayerPtr trail;
    std::optional<Snowball> snowball;
    double reactedAt = -kInfinity;
    double start = 0.0;
    // In seconds since the flight's start, unlike reactedAt and the snowball's start.
    double lastEmission = -kInfinity;

private:
    struct RegionKey
    {
        int frame;
        QRectF art;
        QSize panelSize;
        bool operator==(const RegionKey&) const = default;
    };

    // The panel's pixels that show the sleigh, as a y-up region of the panel.
    QRegion sleighRegion() const
    {
        const int width = panel->width();
        const int height = panel->height();
        QImage mask(width, height, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        // Ends the scan just past the sleigh's columns: with the art at 0 that is 69 columns, not
        // 230. With the art at -200 the limit is negative and the loop does not run.
        const int lastColumn = std::min(width, int(std::ceil(sprite->art->frame().left() + kSleighColumns / 2.0)) + 1);
        for (int row = 0; row < height; ++row) {
            auto* line = reinterpret_cast<QRgb*>(mask.scanLine(row));
            for (int column = 0; column < lastColumn; ++column) {
                if (sprite->isSleighAt(QPointF(column, height - row)))
                    line[column] = qRgba(0, 0, 0, 255);
            }
        }
        QRegion yUp;
        // Turns rows counted from the top into y-up ones: in a panel 58 high, a rectangle at row
        // 10 with height 3 moves to y = 45.
        for (const QRect& rect : X11InputShape::regionFromAlpha(mask, 255))
            yUp += QRect(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
        return yUp;
    }

    VisitorEnvironment& m_env;
    bool m_tracking = true;
    std::optional<RegionKey> m_regionKey;
};

SantaController::SantaController(VisitorEnvironment environment)
    : m_env(std::move(environment))
    , m_preview(m_env.arguments.contains(QStringLiteral("--preview-santa")))
    , m_frames([](double ratio) { return loadFrames(ratio); }, [](double ratio) { return loadFramesLater(ratio); })
{
    if (m_env.onScreenHiddenChanged)
        m_env.onScreenHiddenChanged(m_context, [this] { resumeIfSeen(); });
}

SantaController::~SantaController()
{
    // The timer's callback holds a bare pointer to this controller, so it must not outlive it.
    if (m_timer)
        m_env.scheduler->cancel(m_timer);
}

namespace {

QSize keptCell(std::optional<double> devicePixelRatio)
{
    const QSize cell(460, 116);
    return devicePixelRatio ? VisitorSheet::keptSize(cell, 2.0, *devicePixelRatio) : cell;
}

} // namespace

QList<QImage> SantaController::loadFrames(std::optional<double> devicePixelRatio)
{
    return VisitorSheet::cut(QStringLiteral("Santa/flight.png"), QSize(3220, 1160), QSize(460, 116), 7, frameCount,
                             keptCell(devicePixelRatio));
}

QFuture<QList<QImage>> SantaController::loadFramesLater(std::optional<double> devicePixelRatio)
{
    return VisitorSheet::cutLater(QStringLiteral("Santa/flight.png"), QSize(3220, 1160), QSize(460, 116), 7,
                                  frameCount, keptCell(devicePixelRatio));
}

double SantaController::flightDuration(double bandWidth)
{
    // A band 1920 wide takes 2150 / 135, about 15.9 s. One of 800 would take 7.6 s and gets 9, so
    // the sleigh flies slower there; above 2065 the limit of 17 s makes it faster than 135 points
    // a second.
    return std::clamp((bandWidth + sleighWidth) / 135.0, 9.0, 17.0);
}

QRectF SantaController::flightBand(const QRectF& screenFrame, const QRectF& visibleFrame)
{
    // In y-up points bottom() is the upper edge. A visible frame from 0 to 1080 gives 777.6; below
    // a height of 300 the 84 points decide, so 200 gives 116, not 144.
    const double centre = std::min(visibleFrame.top() + 0.72 * visibleFrame.height(), visibleFrame.bottom() - 84.0);
    return {screenFrame.left(), centre - bandHeight / 2.0, screenFrame.width(), bandHeight};
}

QRectF SantaController::sleighRect(const QRectF& band, double t, double duration, double sinceHit)
{
    // 0 at the hit and 1 once the wobble is over, which takes its term below to zero; an infinite
    // sinceHit also gives 1.
    const double k = std::clamp(sinceHit / kWobble, 0.0, 1.0);
    // Runs from one sleigh width left of the band at t = 0 to the band's right edge at t =
    // duration, so it is out of sight at both ends.
    const double x = band.left() - sleighWidth + (band.width() + sleighWidth) * t / duration;
    // The band's centre is where the sleigh's lower edge swings, not its middle. Bob and wobble
    // add up to less than 20 points, so with a height of 58 it stays inside the band's 98 points
    // above the centre. The wobble is one shrinking sine turn: 0.14 s after a hit it adds 7 * 0.75
    // = 5.25.
    const double y = band.center().y() + 13.0 * std::sin(0.87 * t)
        + 7.0 * (1.0 - k) * std::sin(2.0 * std::numbers::pi * k);
    return {x, y, sleighWidth, sleighHeight};
}

int SantaController::frameIndex(double t)
{
    // At t = 3 this is 72 % 67 = 5. A negative t would give a negative index.
    return int(std::floor(24.0 * t)) % frameCount;
}

bool SantaController::isSleigh(const QImage& frame, const QRectF& art, const QPointF& point)
{
    if (frame.isNull() || !containsPoint(art, point))
        return false;
    // Rows count from the top of the frame; y grows upwards in the panel.
    const double perPoint = double(frame.width()) / sleighWidth;
    // For art at the origin, the point (10, 20) is pixel (20, 75) of a 460 x 116 frame and pixel
    // (10, 37) of a 230 x 58 one. Both give sheet column 20 below, so the limit holds at either
    // size.
    const int px = int(perPoint * (point.x() - art.left()));
    const int py = (frame.height() - 1) - int(perPoint * (point.y() - art.top()));
    // The sleigh's columns, counted in the sheet's pixels (two a point).
    const bool sleighColumn = double(px) * 2.0 / perPoint < double(kSleighColumns);
    if (px < 0 || !sleighColumn || px >= frame.width() || py < 0 || py >= frame.height())
        return false;
    return double(qAlpha(frame.pixel(px, py))) / 255.0 >= kOpaqueAlpha;
}

OverlayWindow* SantaController::panelWindow() const
{
    return m_flight ? m_flight->panel.get() : nullptr;
}

OverlayWindow* SantaController::sparkleWindow() const
{
    return m_flight ? m_flight->effects.get() : nullptr;
}

std::optional<QRectF> SantaController::bandForTesting() const
{
    if (!m_flight)
        return std::nullopt;
    return m_flight->area;
}

bool SantaController::hasSnowball() const
{
    return m_flight && m_flight->snowball.has_value();
}

void SantaController::update(bool enabled, bool reduceMotion)
{
    if (!enabled || reduceMotion) {
        stop();
        return;
    }
    // Repeated calls while enabled do not push the deadline back.
    if (m_running)
        return;
    m_running = true;
    m_deadline = m_env.scheduler->now() + (m_preview ? kPreviewFirst : kPeriod);
    armFirstWake();
}

void SantaController::armFirstWake()
{
    // The frames are read on the pool shortly before the first flight, not
    // kept from the start for a sleigh that may be minutes away.
    const double now = m_env.scheduler->now();
    // A first wait of 120 s becomes a loading wake at 110 s and a flight at 120 s. The preview's
    // 0.45 s is less than loadAhead, so loading starts at once. After a restart the frames may
    // already be prepared, and one wake is enough.
    const double untilFlight = m_deadline - now;
    if (m_frames.isPrepared()) {
        schedule(untilFlight);
    } else if (untilFlight <= loadAhead) {
        startLoading();
        schedule(untilFlight);
    } else {
        m_loadWake = true;
        schedule(untilFlight - loadAhead);
    }
}

void SantaController::startLoading()
{
    m_frames.prepare(m_env.nextScreenRatio());
}

void SantaController::stop()
{
    // Cancelled before the flight goes, so no tick can find it missing. The frames are not dropped
    // here.
    if (m_timer) {
        m_env.scheduler->cancel(m_timer);
        m_timer = 0;
    }
    m_running = false;
    m_loadWake = false;
    m_pausedAt.reset();
    if (m_flight) {
        m_flight->hideSprite();
        m_flight->effects->orderOut();
        m_flight.reset();
    }
}

void SantaController::restartIfRunning()
{
    if (!m_running)
        return;
    // update() leaves a running schedule alone, so it has to be stopped first.
    stop();
    update(true, false);
}

void SantaController::schedule(double seconds)
{
    m_timer = m_env.scheduler->after(seconds, [this] {
        // Cleared first, because the step below may arm the next timer and its id must not be
        // overwritten.
        m_timer = 0;
        if (m_flight) {
            tick();
        } else if (m_loadWake) {
            m_loadWake = false;
            startLoading();
            // Measured from the deadline rather than as loadAhead, so a late loading wake does not
            // delay the flight.
            schedule(std::max(0.0, m_deadline - m_env.scheduler->now()));
        } else {
            wake();
        }
    });
}

void SantaController::wake()
{
    // Set before the flight, so the period runs from start to start: a flight of 15.9 s and its
    // 1.85 s of lingering leave about 102 s to wait. If no flight can begin, the next try comes a
    // full period later.
    m_deadline = m_env.scheduler->now() + kPeriod;
    if (!beginFlight()) {
        flightFinished();
        return;
    }
    tick();
}

bool SantaController::beginFlight()
{
    const QList<VisitorScreen> screens = m_env.screens ? m_env.screens() : QList<VisitorScreen>();
    if (screens.isEmpty() || m_env.isScreenHidden(screens.first().frame))
        return false;
    // A short list, as when the sheet could not be used, means no flight; tick() relies on each
    // index below frameCount being there.
    if (m_frames.forRatio(screens.first().devicePixelRatio).size() != frameCount)
        return false;
    m_flight = std::make_unique<Flight>(screens.first(), m_env);
    m_flight->start = m_env.scheduler->now();
    return true;
}

void SantaController::tick()
{
    Flight& flight = *m_flight;
    const double now = m_env.scheduler->now();
    if (m_env.isScreenHidden(flight.screenFrame)) {
        // No tick until the screen is seen again (resumeIfSeen).
        m_pausedAt = now;
        return;
    }
    const double t = now - flight.start;
    const double duration = flightDuration(flight.area.width());
    // The flight object lives on through the wait for the last sparkles, so isFlying() stays true.
    // The wait has its own callback because schedule() would tick again while m_flight is set.
    if (t >= duration) {
        flight.hideSprite();
        // The sparkles fade out before the band goes.
        m_timer = m_env.scheduler->after(kLinger, [this] {
            m_timer = 0;
            endFlight();
        });
        return;
    }
    const QRectF rect = sleighRect(flight.area, t, duration, now - flight.reactedAt);
    const int index = frameIndex(t);
    flight.placeSprite(rect, index, m_frames.at(index));
    // The snowball's aim, a point on the sleigh measured from its lower left corner.
    flight.advanceSnowball(now, QPointF(rect.x() + 42.0, rect.y() + 20.0));

    // With ticks of 0.033 s the third one passes 0.075, so a pair of sparkles leaves about every
    // 0.1 s.
    if (t - flight.lastEmission >= kEmitEvery) {
        const QPointF p(rect.x() + 10.0, rect.y() + 21.0);
        // Off the band nothing is emitted and the time is not noted, so the first tick with the
        // point inside emits at once.
        if (containsPoint(flight.area, p)) {
            flight.lastEmission = t;
            RandomSource& random = *m_env.random;
            // Drawn into named values one by one: C++ leaves the order of evaluating arguments
            // open, and the same random sequence should give the same sparkle.
            const int a = random.integer(14, 35);
            const int b = random.integer(4, 19);
            const double radius = random.uniform(2.0, 4.0);
            const double life = random.uniform(1.15, 1.85);
            flight.spark(p, QPointF(-a, -b), radius, life, true, false);
            const int c = random.integer(5, 20);
            const int d = random.integer(-20, 7);
            const double dotRadius = random.uniform(0.8, 1.6);
            const double dotLife = random.uniform(0.65, 1.3);
            flight.spark(QPointF(p.x(), p.y() - 4.0), QPointF(-c, d), dotRadius, dotLife, false, false);
        }
    }
    schedule(kTick);
}

void SantaController::endFlight()
{
    if (m_flight) {
        m_flight->hideSprite();
        m_flight->effects->orderOut();
        m_flight.reset();
    }
    // Unlike stop(), this leaves m_running set and goes on to the next wake.
    flightFinished();
}

void SantaController::resumeIfSeen()
{
    // Without a paused flight a timer is already pending or nothing is flying; ticking here as
    // well would start a second chain.
    if (!m_flight || !m_pausedAt || m_env.isScreenHidden(m_flight->screenFrame))
        return;
    const double now = m_env.scheduler->now();
    // Paused at t = 5 and seen again 30 s later, the flight starts 30 s later on the clock and
    // goes on at t = 5.
    m_flight->postpone(now - *m_pausedAt);
    // Cleared before the tick, which sets it again if the screen is hidden once more.
    m_pausedAt.reset();
    tick();
}

void SantaController::flightFinished()
{
    if (m_preview)
        m_deadline = m_env.scheduler->now() + kPreviewPause;
    // A long pause can carry a flight past the deadline, which postpone() does not move; the wait
    // is then 0 and the next flight is tried at once.
    schedule(std::max(0.0, m_deadline - m_env.scheduler->now()));
}
