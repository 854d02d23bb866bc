/*
 * Turns each toy's recorded state into a root, a position and a hidden flag, then lays the hit
 * panels over the pictures. layoutToys() places the toys that stand on a ledge or the ground, and
 * place() passes each position up the stack, so a supported ball gets its place from the one
 * below. updateHits() reads the resulting frames and therefore has to run after the placing.
 * Places on the ground are kept as fractions of the safe area, so they scale with its width.
 */
#include "Tarvo/Toys/WinterToys.h"

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "platform/layers/Transaction.h"

#include <algorithm>

bool WinterToys::hasSegmentAt(const Ledge& ledge, double x)
{
    // A ledge without segments holds no toy anywhere. Both ends of a segment count as part of it.
    if (!ledge.segments)
        return false;
    return std::any_of(ledge.segments->begin(), ledge.segments->end(),
                       [x](const std::pair<double, double>& s) { return s.first <= x && x <= s.second; });
}

void WinterToys::layoutToys()
{
    if (m_safeArea.isEmpty())
        return;
    Transaction::Scope transaction;
    for (const auto& owned : m_toys) {
        Toy& toy = *owned;
        // Skipped before the transform is set, which would otherwise undo the mirrored picture of
        // a plough driving left.
        if (&toy == m_plough && m_ploughRun)
            continue;
        toy.art->setAffineTransform(QTransform::fromScale(m_scale, m_scale));
        if (toy.support)
            continue;
        if (m_drag && m_drag->moved && isInDrag(toy))
            continue;
        if (toy.ledge) {
            const auto ledge = std::find_if(m_ledges.begin(), m_ledges.end(),
                                            [&](const Ledge& l) { return l.id == toy.ledge->id; });
            if (ledge != m_ledges.end()) {
                const double x = ledge->originX + toy.ledge->offsetX;
                // Where the snow under the toy is gone it is only hidden and keeps its ledge, so
                // it shows again when a segment covers its x once more.
                place(toy, m_root, QPointF(x, ledge->y), !hasSegmentAt(*ledge, x));
                continue;
            }
            // The window went away: down to the ground straight below.
            toy.ledge.reset();
            toy.xFraction = floorFraction(toy.art->position().x(), toy);
        }
        double x;
        // A place chosen by dropping beats the home offset. Negative offsets count from the right
        // edge: -100 at scale 0.5 in an area ending at 1920 gives 1870.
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
        // Keeps the whole picture inside: 80 wide with its anchor in the middle, in an area from 0
        // to 1920, x stays within 40 to 1880. In an area narrower than the picture the right limit
        // wins.
        x = std::min(std::max(x, m_safeArea.left() + a), m_safeArea.right() - (w - a));
        place(toy, m_backgroundRoot, QPointF(x, m_safeArea.top()), false);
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
            // Recursion places the whole stack and hides it together with its base. At scale 0.5,
            // a ball 40 high puts the next one 37 * 0.5 = 18.5 above its own position.
            place(*other, parent, QPointF(at.x(), at.y() + (toy.art->bounds().height() - sink) * m_scale), hidden);
            break;
        }
    }
}

// The reverse of the ground placing in layoutToys(): x 480 in an area from 0 to 1920 gives 0.25.
// The clamp comes first, so a toy dropped past the edge stores a place it can really take.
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
        // The held toy's own panel is left untouched until the drag is over.
        if (m_drag && m_drag->toy == &toy)
            continue;
        const bool inRoot = toy.art->superlayer() == m_root.get();
        OverlayWindow* host = inRoot ? m_window.data() : m_backgroundWindow.data();
        const Layer* parent = toy.art->superlayer();
        // Shown, or about to be: the snow-cap window is mapped only once
        // something on it draws, which a toy put on a ledge just did.
        const bool hostShows = host && host->isOrderedIn() && !host->isHeldBack();
        const bool placeable = hostShows && parent && !parent->isHidden() && !toy.art->isHidden() &&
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
        const QPointF origin = inRoot ? host->frame().topLeft() : groundOrigin();
        // The panel covers just the part inside the safe area, and the picture's frame is given
        // relative to that part. A picture from -10 to 50 in an area starting at 0 gets a panel 50
        // wide, with the picture beginning at -10.
        toy.hit->place(visible.translated(origin), artFrame.translated(-visible.topLeft()), host);
    }
}

