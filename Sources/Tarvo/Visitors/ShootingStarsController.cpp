/*
 * Shows one short-lived streak at a time, each in a small window of its own, with long random
 * waits between. A single timer alternates between nextStar(), which shows a star, and
 * afterStar(), which removes its window and draws the next wait. planStar() settles the whole path
 * in global y-up points before a window exists, and showStar() turns that into layers with two
 * animations, so no ticks are needed while the star moves.
 */
#include "Tarvo/Visitors/ShootingStarsController.h"

#include "platform/surfaces/OverlayWindow.h"
#include "core/RandomSource.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/x11/WindowLevel.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Both the length of the animations and the life of the window, so the window goes as the star
// reaches its end.
constexpr double kShowFor = 0.9;

QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The smallest rectangle of whole points holding `rect`.
QRectF integral(const QRectF& rect)
{
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    // Both edges round outwards: 10.3 to 20.2 becomes 10 to 21.
    return {left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top};
}

} // namespace

ShootingStarsController::ShootingStarsController(VisitorEnvironment environment)
    : m_env(std::move(environment))
    , m_preview(m_env.arguments.contains(QStringLiteral("--preview-stars")))
{
}

ShootingStarsController::~ShootingStarsController()
{
    // The pending callback holds a bare pointer to this controller.
    if (m_timer)
        m_env.scheduler->cancel(m_timer);
}

void ShootingStarsController::update(bool enabled, bool reduceMotion)
{
    if (!enabled || reduceMotion) {
        if (m_timer) {
            m_env.scheduler->cancel(m_timer);
            m_timer = 0;
        }
        m_running = false;
        closeWindow();
        return;
    }
    // A repeated call keeps the wait already under way instead of drawing a new one.
    if (m_running)
        return;
    m_running = true;
    const double wait = m_preview ? 1.0 : m_env.random->uniform(35.0, 85.0);
    schedule(wait, &ShootingStarsController::nextStar);
}

void ShootingStarsController::closeWindow()
{
    if (!m_window)
        return;
    m_window->orderOut();
    m_window.reset();
}

void ShootingStarsController::schedule(double seconds, void (ShootingStarsController::*step)())
{
    m_timer = m_env.scheduler->after(seconds, [this, step] {
        // Cleared before the step runs, since the step arms the next timer.
        m_timer = 0;
        (this->*step)();
    });
}

void ShootingStarsController::nextStar()
{
    showStar();
    // Armed even when showStar() showed nothing, so the chain goes on when no screen is suitable
    // or visible.
    schedule(kShowFor, &ShootingStarsController::afterStar);
}

void ShootingStarsController::afterStar()
{
    closeWindow();
    const double pause = m_preview ? 2.0 : m_env.random->uniform(100.0, 220.0);
    schedule(pause, &ShootingStarsController::nextStar);
}

std::optional<ShootingStarsController::StarPlan> ShootingStarsController::planStar(
    const QList<QRectF>& visibleFrames, RandomSource& random)
{
    QList<QRectF> large;
    for (const QRectF& frame : visibleFrames) {
        // Smaller frames are left out; if none is left there is no plan.
        if (frame.width() >= 320.0 && frame.height() >= 200.0)
            large.append(frame);
    }
    if (large.isEmpty())
        return std::nullopt;

    StarPlan plan;
    plan.visibleFrame = large.at(std::min<qsizetype>(random.integer(0, int(large.size()) - 1), large.size() - 1));
    const QRectF& vf = plan.visibleFrame;
    plan.rightward = random.coin();
    // A frame 1920 wide draws a span of 249.6 to 384, which is cut to 260.
    plan.span = std::min(vf.width() * random.uniform(0.13, 0.20), 260.0);
    const double dx = plan.rightward ? plan.span : -plan.span;
    // Negative in y-up points, so the star falls in either direction. A span of 260 with 0.3 gives
    // -78, an angle of about -17 degrees to the right or -163 to the left.
    const double dy = -plan.span * random.uniform(0.22, 0.37);
    plan.angle = std::atan2(dy, dx);
    plan.length = std::min(0.45 * plan.span, 88.0);
    // The start lies on the side the star comes from. Rightward it ends at 0.55 + 0.20 = 0.75 of
    // the width at most, leftward at 0.25 at least, so the head stays inside the frame's width.
    const double across = plan.rightward ? random.uniform(0.24, 0.55) : random.uniform(0.45, 0.76);
    const double up = random.uniform(0.76, 0.90);
    plan.start = QPointF(vf.left() + vf.width() * across, vf.top() + vf.height() * up);
    plan.end = plan.start + QPointF(dx, dy);
    // The tail's place at the start, behind the head and above it. With the end point it spans the
    // whole path, so the window never has to move.
    const QPointF tail = plan.start - plan.length * QPointF(std::cos(plan.angle), std::sin(plan.angle));
    const QRectF box(std::min(plan.end.x(), tail.x()), plan.end.y(), std::abs(plan.end.x() - tail.x()),
        tail.y() - plan.end.y());
    // The margin leaves room for the head, which reaches 7 points round its centre, and for the
    // trail's thickness.
    plan.window = integral(box.adjusted(-10, -10, 10, 10)).intersected(vf);
    return plan;
}

std::shared_ptr<Layer> ShootingStarsController::makeStar(double length)
{
    auto root = Layer::create();
    root->setBounds(QRectF(0, 0, length, 18));
    // Puts the layer's position at the middle of its right end, where the head is centred, so the
    // star is placed and turned by its head.
    root->setAnchorPoint(QPointF(1.0, 0.5));

    const auto addTrail = [&](double width, double alpha) {
        auto gradient = GradientLayer::create();
        gradient->setFrame(root->bounds());
        gradient->setStartPoint(QPointF(0.0, 0.5));
        gradient->setEndPoint(QPointF(1.0, 0.5));
        gradient->setLocations({0.0, 0.56, 1.0});
        gradient->setColors({srgb(0.49, 0.69, 1.0, 0.0), srgb(0.61, 0.81, 1.0, 0.42 * alpha),
            srgb(0.89, 0.96, 1.0, alpha)});
        const QRectF bounds = gradient->bounds();
        const double m = bounds.center().y();
        QPainterPath sliver;
        sliver.moveTo(0.0, m);
        // Widens from a point at the tail to `width` on either side at the head; the control point
        // near the middle line keeps most of the trail thin.
        sliver.quadTo(0.54 * length, m + 0.08 * width, length, m + width);
        sliver.lineTo(length, m - width);
        sliver.quadTo(0.54 * length, m - 0.08 * width, 0.0, m);
        sliver.closeSubpath();
        auto mask = ShapeLayer::create();
        mask->setFrame(bounds);
        mask->setPath(sliver);
        mask->setFillColor(Qt::black);
        gradient->setMask(mask);
        root->addSublayer(gradient);
    };
    // A faint trail 5.8 points thick at the head lies under a bright one of 1.9.
    addTrail(2.9, 0.19);
    addTrail(0.95, 0.93);

    auto head = GradientLayer::create();
    head->setType(GradientLayer::Type::Radial);
    head->setFrame(QRectF(length - 7.0, 2.0, 14.0, 14.0));
    head->setStartPoint(QPointF(0.5, 0.5));
    head->setEndPoint(QPointF(1.0, 1.0));
    head->setLocations({0.0, 0.14, 0.33, 0.7});
    head->setColors({QColor(Qt::white), srgb(0.88, 0.94, 1.0, 0.94), srgb(0.66, 0.81, 1.0, 0.24),
        srgb(0.66, 0.81, 1.0, 0.0)});
    root->addSublayer(head);
    return root;
}

void ShootingStarsController::showStar()
{
    QList<QRectF> frames;
    if (m_env.screens) {
        for (const VisitorScreen& screen : m_env.screens())
            frames.append(screen.visibleFrame);
    }
    const std::optional<StarPlan> plan = planStar(frames, *m_env.random);
    // Nobody would see it: a full-screen window holds that screen, or the
    // user's windows hide all of it.
    if (!plan || m_env.isScreenHidden(plan->visibleFrame))
        return;
    const QPointF origin = plan->window.topLeft();

    auto window = std::make_unique<OverlayWindow>(plan->window, nullptr, WindowLevel::desktop() + 2, &m_env.x11);
    window->setTitle(QStringLiteral("Tarvo Shooting Star"));
    const std::shared_ptr<Layer> star = makeStar(plan->length);
    // The layer rests at the end point, transparent. If the timer comes a little after the
    // animations end, the star neither jumps back nor shows again.
    star->setPosition(plan->end - origin);
    star->setAffineTransform(QTransform().rotateRadians(plan->angle));
    star->setOpacity(0.0);
    window->rootLayer()->addSublayer(star);

    // Lets go of a window that might still be there before the new one takes its place.
    closeWindow();
    m_window = std::move(window);
    m_window->orderFront();

    BasicAnimation flight(QStringLiteral("position"));
    flight.setFromValue(plan->start - origin);
    flight.setToValue(plan->end - origin);
    flight.setDuration(kShowFor);
    flight.setTimingFunction(TimingFunction::linear());
    star->addAnimation(flight, QStringLiteral("flight"));

    KeyframeAnimation twinkle(QStringLiteral("opacity"));
    // Over 0.9 s the star is brightest at about 0.14 s, nearly holds that until 0.48 s and then
    // fades to nothing.
    twinkle.setValues({0.0, 0.9, 0.82, 0.0});
    twinkle.setKeyTimes({0.0, 0.16, 0.53, 1.0});
    twinkle.setDuration(kShowFor);
    twinkle.setTimingFunction(TimingFunction::easeInEaseOut());
    star->addAnimation(twinkle, QStringLiteral("twinkle"));
}
