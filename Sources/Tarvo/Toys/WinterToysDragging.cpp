/*
 * Carries a toy from press to rest. A press records the held toy, the first move lifts it off its
 * ball or ledge into the foreground root, and the release chooses a new place for it. That choice
 * goes into the toy's state first, and park() then has layoutToys() turn the state into a position
 * and animates the way there. All steps share m_drag, so a move or release without an accepted
 * press does nothing. Balls stacked on the held one travel with it, because place() follows the
 * support links.
 */
#include "Tarvo/Toys/WinterToys.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/ToyLanding.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/layers/Transaction.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stacking: a snowball lands on another whose top is this close (points at
// full size), and on a ledge this close below the release point.
constexpr double kStackCatchX = 19;
constexpr double kStackCatchY = 17;
constexpr double kLedgeCatch = 24;

} // namespace

QPointF WinterToys::toHostWindow(QPointF screenPoint) const
{
    // With y pointing up, topLeft() of a frame holds its smallest x and y, which is the window's
    // lower left corner on the screen.
    return screenPoint - m_window->frame().topLeft();
}

void WinterToys::beginDrag(Toy& toy, QPointF screenPoint)
{
    if (m_drag || !isShown(toy) || !m_window)
        return;
    const QPointF p = toHostWindow(screenPoint);
    // Keeps the grip: pressing at (110, 54) on a toy at (100, 50) stores (10, 4), and subtracting
    // that on every move stops the picture from jumping to the pointer.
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
        // The links go before the toy is placed, so the ball it stood on counts as free again and
        // no longer pulls it along.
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
    // The release point counts as a last move, but only for a real drag; a mere click must not
    // lift the toy off its ball or ledge.
    if (m_drag->moved)
        moveDrag(screenPoint);
    if (!m_drag)
        return;
    // Collected while m_drag is still set, since isInDrag() answers false for every toy once it is
    // cleared.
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
        // A plough on its run is parked when the run ends. Without a run it drops through to
        // park(), and with its ledge already cleared it returns to its earlier ground place.
        if (dropPlough(screenPoint))
            return;
    } else if (!m_safeArea.isEmpty()) {
        settle(toy, screenPoint);
    }
    for (Toy* t : carried)
        if (t->decoration)
            t->decoration->setHidden(t->support == nullptr);
    park(carried);
}

bool WinterToys::dropPlough(QPointF screenPoint)
{
    if (!m_window || !onPloughDrop)
        return false;
    const std::optional<PloughTarget> target = onPloughDrop(toHostWindow(screenPoint));
    return target && startPlough(*target);
}

// Tries a ball first, then a ledge; with neither, the toy belongs to the ground. The safe area
// must not be empty, because floorFraction() divides by its width.
void WinterToys::settle(Toy& toy, QPointF screenPoint)
{
    const QPointF pos = toy.art->position();
    if (toy.size)
        toy.support = ballBelow(toy);
    const QPointF p = m_window ? toHostWindow(screenPoint) : pos;
    if (!toy.support) {
        std::optional<Ledge> ledge = dropLedge(pos);
        if (!ledge)
            ledge = dropLedge(p);
        if (ledge) {
            // The ledge may have been found through the pointer while the toy itself hangs past
            // the snow. With snow from 300 to 700, a toy at 290 and the pointer at 305, the toy
            // stands at 305.
            const double x = hasSegmentAt(*ledge, pos.x()) ? pos.x() : p.x();
            toy.ledge = ToyLedge{ledge->id, x - ledge->originX};
        }
    }
    toy.xFraction = floorFraction(pos.x(), toy);
}

WinterToys::Toy* WinterToys::ballBelow(const Toy& ball) const
{
    // The next larger ball, shown and carrying nothing, whose top is
    // nearest the dropped ball's foot.
    const QPointF pos = ball.art->position();
    // The ball must have a size; settle() checks that before calling.
    const int wanted = *ball.size + 1;
    Toy* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& c : m_toys) {
        if (!c->size || *c->size != wanted || c->art->isHidden())
            continue;
        // One ball carries at most one other, which place() relies on when it stops at the first
        // toy it finds resting on a ball.
        const bool carries = std::any_of(m_toys.begin(), m_toys.end(), [&](const auto& t) { return t->support == c.get(); });
        if (carries)
            continue;
        const QPointF cp = c->art->position();
        // The height at which a ball on top would stand. At scale 1, a ball 40 high at y 14 gives
        // 14 + 37 = 51, so a foot released at 60 is 9 away and is caught.
        const double top = cp.y() + (c->art->bounds().height() - sink) * m_scale;
        if (std::abs(cp.x() - pos.x()) > kStackCatchX * m_scale || std::abs(top - pos.y()) > kStackCatchY * m_scale)
            continue;
        const double distance = std::hypot(cp.x() - pos.x(), top - pos.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c.get();
        }
    }
    return best;
}

std::optional<WinterToys::Ledge> WinterToys::dropLedge(QPointF point) const
{
    const Ledge* best = nullptr;
    double bestDistance = 0;
    for (const Ledge& ledge : m_ledges) {
        // Measured both ways, so a ledge slightly above the point is caught too. Of two equally
        // near ledges the first in the list wins.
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
    // layoutToys() overwrites the positions, so the starting points of the landings are saved
    // before it runs.
    std::vector<QPointF> from;
    from.reserve(toys.size());
    for (Toy* t : toys)
        from.push_back(t->art->position());
    layoutToys();
    if (m_previousReduceMotion == true || m_safeArea.isEmpty()) {
        updateHits();
        return;
    }
    // A toy falling to the ground falls in the ground window: the window
    // takes in the whole fall first, and goes back to its band once every
    // landing is over.
    std::optional<double> landingReach;
    for (size_t i = 0; i < toys.size(); ++i) {
        const Toy& toy = *toys[i];
        if (!toy.art->isHidden() && toy.art->superlayer() == m_backgroundRoot.get())
            landingReach = std::max(landingReach.value_or(0.0), from[i].y() + toy.art->frame().height());
    }
    // An empty reach compares less than any number, so nothing happens when no toy falls to the
    // ground. A lower fall starting during a higher one leaves the larger reach in place.
    if (landingReach > m_landingReach.value_or(0.0)) {
        m_landingReach = landingReach;
        if (groundReachChanged)
            groundReachChanged();
    }
    Transaction::begin();
    // The panels of the landed toys come back once every landing is over.
    std::weak_ptr<bool> alive = m_alive;
    Transaction::setCompletion([this, alive] {
        QTimer::singleShot(0, [this, alive] {
            // The weak pointer is empty once this object is gone, so a landing that outlives it
            // touches none of its members.
            if (const auto a = alive.lock(); a && *a) {
                updateHits();
                if (m_landingReach) {
                    m_landingReach.reset();
                    if (groundReachChanged)
                        groundReachChanged();
                }
            }
        });
    });
    for (size_t i = 0; i < toys.size(); ++i) {
        Toy& toy = *toys[i];
        const QPointF to = toy.art->position();
        if (toy.art->isHidden())
            continue;
        const bool inRoot = toy.art->superlayer() == m_root.get();
        // A toy on the ground that would move a point or less just stays put; one in the
        // foreground root gets its landing however short the way.
        if (!inRoot && std::hypot(to.x() - from[i].x(), to.y() - from[i].y()) <= 1)
            continue;
        toy.art->addAnimation(ToyLanding::animation(from[i], to), QStringLiteral("landing"));
    }
    Transaction::commit();
    // Takes away the panels of toys now landing and lays them again over those that did not need
    // to move.
    updateHits();
}

