/*
 * Sends a yeti across the first screen from left to right once per period, leaving footprints that
 * fade. The work is a chain of timer steps: update() starts it, wake() tries a walk, tick() moves
 * it and walkEnded() books the next. m_timer holds the pending step, and m_walk decides whether
 * that step is a tick or a wake. A hidden screen breaks the chain until resumeIfSeen() picks it
 * up, so whatever ends a paused walk has to schedule again or stop the schedule.
 */
#include "Tarvo/Visitors/YetiController.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Visitors/VisitorSheet.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/x11/WindowLevel.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// About 30 ticks a second, a little faster than the 24 frames a second of the animation.
constexpr double kTick = 0.033;

QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace

YetiController::YetiController(VisitorEnvironment environment)
    : m_env(std::move(environment))
    , m_frames([](double ratio) { return loadFrames(ratio); }, [](double ratio) { return loadFramesLater(ratio); })
{
    // m_context belongs to the controller, so the callback ends with it and does not reach a
    // destroyed `this`.
    if (m_env.onScreenHiddenChanged)
        m_env.onScreenHiddenChanged(m_context, [this] { resumeIfSeen(); });
}

YetiController::~YetiController()
{
    // The pending task captures `this` and must not outlive it.
    if (m_timer)
        m_env.scheduler->cancel(m_timer);
}

namespace {

QSize keptCell(std::optional<double> devicePixelRatio)
{
    const QSize cell(160, 128);
    // The cell's 160 pixels span the yeti's width in points, which gives the art's scale. Without
    // a ratio the full cell is kept.
    return devicePixelRatio ? VisitorSheet::keptSize(cell, 160.0 / YetiController::width, *devicePixelRatio) : cell;
}

} // namespace

QList<QImage> YetiController::loadFrames(std::optional<double> devicePixelRatio)
{
    return VisitorSheet::cut(QStringLiteral("Yeti/walk.png"), QSize(1600, 1024), QSize(160, 128), 10, frameCount,
                             keptCell(devicePixelRatio));
}

QFuture<QList<QImage>> YetiController::loadFramesLater(std::optional<double> devicePixelRatio)
{
    return VisitorSheet::cutLater(QStringLiteral("Yeti/walk.png"), QSize(1600, 1024), QSize(160, 128), 10,
                                  frameCount, keptCell(devicePixelRatio));
}

void YetiController::update(bool enabled, bool reduceMotion)
{
    if (!enabled || reduceMotion) {
        if (m_timer) {
            m_env.scheduler->cancel(m_timer);
            m_timer = 0;
        }
        m_running = false;
        m_loadWake = false;
        m_walk.reset();
        // Cleared before hide(), which would otherwise take this for a paused walk and schedule
        // the next one.
        m_pausedAt.reset();
        hide();
        return;
    }
    if (m_running)
        return;
    m_running = true;
    m_next = m_env.scheduler->now() + period;
    // The frames are read on the pool shortly before the first walk, not
    // kept from the start for a yeti that is minutes away.
    if (!m_frames.isPrepared()) {
        m_loadWake = true;
        schedule(period - loadAhead);
    } else {
        schedule(period);
    }
}

// A walk still ticking keeps m_walk here: its next tick finds the window gone and ends it. The
// same holds for a pending linger timer, so the schedule goes on in both cases.
void YetiController::hide()
{
    // A walk stopped on a hidden screen has no tick left to end it.
    if (m_pausedAt) {
        m_pausedAt.reset();
        m_walk.reset();
        walkEnded();
    }
    if (m_trail) {
        m_trail->orderOut();
        m_trail.reset();
    }
    if (m_panel) {
        m_panel->orderOut();
        m_panel.reset();
    }
}

void YetiController::schedule(double seconds)
{
    m_timer = m_env.scheduler->after(seconds, [this] {
        // Cleared first, since the steps below may store a new timer in it.
        m_timer = 0;
        if (m_walk) {
            tick();
        } else if (m_loadWake) {
            m_loadWake = false;
            if (!m_frames.isPrepared())
                m_frames.prepare(m_env.nextScreenRatio());
            // Waits out what is left until m_next, so the early load does not shift the walk.
            schedule(std::max(0.0, m_next - m_env.scheduler->now()));
        } else {
            wake();
        }
    });
}

void YetiController::wake()
{
    // Set before the walk, so periods run from start to start and a walk's length does not add to
    // them. A walk that cannot start waits a full period.
    m_next = m_env.scheduler->now() + period;
    if (!walk()) {
        walkEnded();
        return;
    }
    tick();
}

bool YetiController::walk()
{
    // A walk still on screen or lingering keeps the stage.
    if (m_panel)
        return false;
    const QList<VisitorScreen> screens = m_env.screens ? m_env.screens() : QList<VisitorScreen>();
    if (screens.isEmpty() || m_env.isScreenHidden(screens.first().frame))
        return false;
    const QRectF screen = screens.first().frame;
    // A missing or wrong sheet gives too few frames, so there is no walk. This call must also come
    // before m_frames.at(), which reads the frames it keeps.
    if (m_frames.forRatio(screens.first().devicePixelRatio).size() != frameCount)
        return false;

    const int iconLevel = WindowLevel::desktopIcon();
    // Starts just outside the left edge, two levels below the footprints' window.
    auto panel = std::make_unique<OverlayWindow>(
        QRectF(screen.left() - width, screen.top() + lift, width, height), nullptr, iconLevel - 2, &m_env.x11);
    panel->setTitle(QStringLiteral("Tarvo Yeti"));
    Walk walk;
    walk.strip = makeTrail(screen, iconLevel);
    walk.sprite = panel->rootLayer();
    walk.sprite->setContentsGravity(Layer::ContentsGravity::ResizeAspect);
    // The frames' own width tells their pixels per point (160/135 for the
    // sheet's pixels).
    walk.sprite->setContentsScale(double(m_frames.at(0).width()) / width);
    walk.sprite->setFrame(QRectF(0, 0, width, height));
    m_panel = std::move(panel);
    walk.sprite->setContents(m_frames.at(0));
    m_panel->orderFront();

    // Kept to recognise the window: tick() compares it with m_panel to learn whether hide() has
    // run since.
    walk.window = m_panel.get();
    walk.screen = screen;
    walk.start = m_env.scheduler->now();
    m_walk = walk;
    return true;
}

// One strip along the whole screen holds the footprints, so they stay in place while the yeti's
// own window moves on.
std::shared_ptr<Layer> YetiController::makeTrail(const QRectF& screen, int level)
{
    m_trail = std::make_unique<OverlayWindow>(
        QRectF(screen.left(), screen.top(), screen.width(), stripHeight), nullptr, level, &m_env.x11);
    m_trail->setTitle(QStringLiteral("Tarvo Yeti Footprints"));
    m_trail->orderFront();
    return m_trail->rootLayer();
}

void YetiController::tick()
{
    Walk& walk = *m_walk;
    const bool ours = m_panel.get() == walk.window;
    if (ours && m_env.isScreenHidden(walk.screen)) {
        // No tick until the screen is seen again (resumeIfSeen).
        m_pausedAt = m_env.scheduler->now();
        return;
    }
    const double elapsed = m_env.scheduler->now() - walk.start;
    // Position comes from the time elapsed, not from counting ticks, so a late tick skips ahead
    // instead of slowing the walk.
    const double x = walk.screen.left() - width + speed * elapsed;
    if (!ours || x >= walk.screen.right()) {
        m_walk.reset();
        if (!ours) {
            walkEnded();
            return;
        }
        // The yeti has left; its footprints stay a moment longer.
        m_panel->orderOut();
        OverlayWindow* window = m_panel.get();
        // Not done through schedule(), which with m_walk reset would start a wake. m_panel stays
        // set meanwhile and keeps walk() from starting another.
        m_timer = m_env.scheduler->after(linger, [this, window] {
            m_timer = 0;
            if (m_panel.get() == window)
                hide();
            walkEnded();
        });
        return;
    }

    m_panel->setFrame(QRectF(x, walk.screen.top() + lift, width, height));
    const int n = int(elapsed * 24.0);
    // A footprint is due every 20 animation frames. At 2.0 s, n is 48 and the step 2, an even one,
    // so the near foot lands 87.75 points from the window's left edge.
    const int step = n / 20;
    if (step != walk.lastStep) {
        const double footX = x - walk.screen.left() + (step % 2 == 0 ? 87.75 : 90.45);
        // A print reaches from 6 points behind footX to 6.8 ahead, so the 8-point margin keeps it
        // whole within the strip.
        if (footX >= 8.0 && footX <= walk.screen.width() - 8.0 && walk.strip)
            leavePrint(walk.strip, footX, step % 2 == 0);
        walk.lastStep = step;
    }
    const int index = n % frameCount;
    if (index != walk.lastFrame) {
        Transaction::Scope transaction;
        Transaction::setDisableActions(true);
        walk.sprite->setContents(m_frames.at(index));
        walk.lastFrame = index;
    }
    schedule(kTick);
}

void YetiController::resumeIfSeen()
{
    if (!m_walk || !m_pausedAt || m_env.isScreenHidden(m_walk->screen))
        return;
    // Moves the start by the length of the pause: paused at 12 s and seen again at 20 s, it moves
    // 8 s later, and the yeti goes on from where it stopped.
    m_walk->start += m_env.scheduler->now() - *m_pausedAt;
    m_pausedAt.reset();
    tick();
}

void YetiController::walkEnded()
{
    const double now = m_env.scheduler->now();
    // When the walk outlasted the period, m_next is already past and the next wake comes at once.
    schedule(std::max(0.0, m_next - now));
}

void YetiController::leavePrint(const std::shared_ptr<Layer>& strip, double x, bool near)
{
    // The near foot prints lower in the strip than the far one. The first ellipse is the sole, the
    // three small ones the toes, pointing the way it walks.
    const double y = near ? 5.5 : 10.0;
    QPainterPath path;
    path.addEllipse(QRectF(x - 6.0, y - 1.7, 10.0, 3.8));
    path.addEllipse(QRectF(x + 3.0, y - 1.5, 2.8, 1.3));
    path.addEllipse(QRectF(x + 4.0, y - 0.1, 2.8, 1.3));
    path.addEllipse(QRectF(x + 3.0, y + 1.3, 2.8, 1.3));
    auto print = ShapeLayer::create();
    print->setPath(path);
    print->setFillColor(srgb(0.19, 0.31, 0.42, 0.67));
    print->setStrokeColor(srgb(0.87, 0.95, 1.0, 0.73));
    print->setLineWidth(0.55);
    // The layer's own opacity is zero, so the print stays invisible between the end of the fade
    // and its removal.
    print->setOpacity(0.0);
    strip->addSublayer(print);

    Transaction::Scope transaction;
    // Weak, because the strip may be closed before the fade ends and the completion should not
    // keep the print alive.
    std::weak_ptr<Layer> weak = print;
    Transaction::setCompletion([weak] {
        if (std::shared_ptr<Layer> gone = weak.lock())
            gone->removeFromSuperlayer();
    });
    KeyframeAnimation fade(QStringLiteral("opacity"));
    fade.setValues({1.0, 0.9, 0.0});
    // Over 8 s the print dims only to 0.9 in the first 3.84 s, then fades out in the rest.
    fade.setKeyTimes({0.0, 0.48, 1.0});
    fade.setDuration(8.0);
    print->addAnimation(fade, QStringLiteral("fade"));
}
