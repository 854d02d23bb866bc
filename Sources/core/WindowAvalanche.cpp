/*
 * Detects a brisk title-bar drag and plays out the snow it throws. watchDrag() starts a Drag on
 * the first pressed frame and feeds it later ones, each measured against a base that is renewed
 * while nothing fires. launch() turns a cap and such a movement into grains, which fall through a
 * Field from makeField(). Grain::advance() lands them on the first surface met, and isVisible()
 * uses that surface's id and height to show a grain resting in front of a window.
 */
#include "core/WindowAvalanche.h"

#include "core/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The title-bar area a drag must start in, measured down from the top edge.
constexpr double pressBand = 46.0;
// Together these ask for 22 pt at least, and for more once the base is older than about 0.026 s:
// at 0.1 s the window must have moved 85 pt.
constexpr double triggerWindow = 0.13;
constexpr double leastMove = 22.0;
constexpr double leastSpeed = 850.0;
// Shorter than triggerWindow, so with frames at most 0.045 s apart the base is renewed before it
// grows too old to fire.
constexpr double rebaseInterval = 0.085;

constexpr double gravity = 1600.0;
constexpr double grainLife = 2.35;
constexpr double settledRest = 0.29;
constexpr double fadeTime = 0.18;
constexpr double ledgeRest = 0.085;
constexpr double ledgeDropSpeed = -105.0;
constexpr double ledgeDrag = 0.78;
// Grains test window ledges while they have touched at most this many.
constexpr int lastContactTested = 2;

constexpr double ledgeLift = 4.0;
constexpr double blockerGrowth = 4.0;

// Must stay above the 8 pt of margins that launch() takes off a piece, or the grains would have no
// run to spread over.
constexpr double narrowestSegment = 10.0;

// Rect::contains() for the blockers, inline: every grain tests every window
// on every frame. Half-open like it; a null rectangle contains nothing.
bool containsPoint(const Rect& r, Point p)
{
    double x0 = r.origin.x;
    double x1 = x0 + r.size.width;
    double y0 = r.origin.y;
    double y1 = y0 + r.size.height;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

const WindowSnowGeometry::Surface* firstAccepting(std::span<const WindowSnowGeometry::Surface> stack, uint32_t id)
{
    for (const auto& surface : stack) {
        if (surface.id == id && surface.acceptsSnow)
            return &surface;
    }
    return nullptr;
}

} // namespace

// --- Drag

std::optional<WindowAvalanche::Drag> WindowAvalanche::Drag::make(Point pointer, double now,
                                                                 std::span<const WindowSnowGeometry::Surface> stack)
{
    // The stack must run front to back. With y up, maxY() is the top edge, so a press 46 pt below
    // it still counts.
    for (const auto& surface : stack) {
        if (!surface.frame.contains(pointer))
            continue;
        // The frontmost window under the pointer decides, even when it
        // carries no snow and an accepting one lies behind it.
        if (!surface.acceptsSnow || surface.frame.maxY() - pointer.y > pressBand)
            return std::nullopt;
        return Drag(surface.id, surface.frame, pointer, now);
    }
    return std::nullopt;
}

std::optional<WindowAvalanche::Throw> WindowAvalanche::Drag::update(Point pointer, double now,
                                                                    std::span<const WindowSnowGeometry::Surface> stack)
{
    if (m_finished)
        return std::nullopt;
    const WindowSnowGeometry::Surface* surface = firstAccepting(stack, m_id);
    // Dragging the left or bottom edge also shifts the frame's origin, so without the size test a
    // quick resize could pass for a throw.
    if (!surface || surface->frame.size != m_frame.size) {
        m_finished = true;
        return std::nullopt;
    }

    const double dt = now - m_time;
    const Point delta{surface->frame.minX() - m_frame.minX(), surface->frame.minY() - m_frame.minY()};
    const double move = std::hypot(delta.x, delta.y);
    // How far the pointer strayed from the window it drags.
    const double lag = std::hypot(pointer.x - m_pointer.x - delta.x, pointer.y - m_pointer.y - delta.y);
    // The pointer may stray by 30% of the move, kept within 10 to 32 pt: a 22 pt move allows 10, a
    // 60 pt move 18, a 200 pt move 32.
    const double allowedLag = std::min(std::max(0.3 * move, 10.0), 32.0);

    // Tested before the base is renewed, so the current frame is still measured from the old one.
    // The check of dt > 0 comes first because dt divides the distance.
    if (dt > 0.0 && dt <= triggerWindow && move >= leastMove && move / dt >= leastSpeed && lag <= allowedLag) {
        m_finished = true;
        return Throw{m_id, delta};
    }
    if (dt >= rebaseInterval) {
        m_frame = surface->frame;
        m_pointer = pointer;
        m_time = now;
    }
    return std::nullopt;
}

std::optional<WindowAvalanche::Throw> WindowAvalanche::watchDrag(std::optional<Drag>& drag, bool allowed,
                                                                  std::optional<Point> pointer, bool firstPress,
                                                                  double now,
                                                                  std::span<const WindowSnowGeometry::Surface> stack,
                                                                  bool avalancheRunning)
{
    if (!allowed || !pointer)
        return std::nullopt;
    if (firstPress) {
        drag = Drag::make(*pointer, now, stack);
        return std::nullopt;
    }
    if (!drag)
        return std::nullopt;
    const std::optional<Throw> fired = drag->update(*pointer, now, stack);
    if (!fired || avalancheRunning)
        return std::nullopt;
    return fired;
}

// --- Field

WindowAvalanche::Field::Field(double width)
    : floor{floorID, Range{0.0, std::max(width, 0.0)}, 5.0}
{
}

bool WindowAvalanche::Field::isVisible(Point p, std::optional<uint32_t> support) const
{
    if (!floor.x.contains(p.x))
        return false;
    const bool covered =
        std::any_of(blockers.begin(), blockers.end(), [&](const Rect& r) { return containsPoint(r, p); });
    if (!covered)
        return true;
    // Behind a window only a grain resting on a ledge shows: the ledge lies
    // on the top edge of that window or of one in front of it.
    if (!support || *support == floor.id)
        return false;
    // Comparing heights exactly works because advance() copies the ledge's y into the landing
    // point and a resting grain does not move.
    if (dock && *support == dock->id && p.y == dock->y && dock->x.contains(p.x))
        return true;
    // A window has one ledge per cap segment, all with its id, so the height and x range must
    // match too.
    return std::any_of(ledges.begin(), ledges.end(), [&](const Ledge& ledge) {
        return ledge.id == *support && ledge.y == p.y && ledge.x.contains(p.x);
    });
}

WindowAvalanche::Field WindowAvalanche::makeField(std::span<const SnowCap> caps,
                                                  std::span<const WindowSnowGeometry::Surface> tracked,
                                                  const Rect& screen, std::optional<Rect> dock, double floorY)
{
    Field field(screen.width());
    field.floor = Ledge{floorID, Range{0.0, screen.width()}, floorY};

    for (const SnowCap& cap : caps) {
        // isVisible() takes floorID as the floor, so a cap under that id must not become a window
        // ledge.
        if (cap.id == floorID)
            continue;
        for (const Rect& segment : cap.segments)
            field.ledges.push_back(Ledge{cap.id, Range{segment.minX(), segment.maxX()}, cap.edgeY + ledgeLift});
    }

    const double ox = screen.minX();
    const double oy = screen.minY();
    for (const auto& surface : tracked) {
        if (!surface.frame.intersects(screen))
            continue;
        field.blockers.push_back(surface.frame.offsetBy(-ox, -oy).insetBy(-blockerGrowth, -blockerGrowth));
    }

    if (dock) {
        const Rect shown = dock->intersection(screen);
        if (!shown.isEmpty()) {
            const Rect r = shown.offsetBy(-ox, -oy);
            // A dock showing 50 pt loses 9 pt at each end; from about 78 pt on the inset stays at
            // 14.
            const double inset = std::min(0.18 * r.width(), 14.0);
            field.dock = Ledge{dockID, Range{r.minX() + inset, r.maxX() - inset}, r.maxY() + ledgeLift};
        }
    }
    return field;
}

// --- Grain

WindowAvalanche::Grain::Grain(Point p, uint32_t source, double drift, double lift)
    : point(p), vx(drift), vy(lift), m_source(source)
{
}

double WindowAvalanche::Grain::opacity() const
{
    if (!settled)
        return 1.0;
    // m_pause counts down, so a grain with 0.09 s left is half opaque.
    return std::clamp(m_pause / fadeTime, 0.0, 1.0);
}

bool WindowAvalanche::Grain::advance(double step, const Field& field)
{
    m_age += step;
    if (m_age >= grainLife)
        return false;
    // Looks at the position before this step: a grain that flies out sideways is removed on the
    // next call.
    if (!field.floor.x.contains(point.x))
        return false;

    // A call that ends a rest does not move the grain, which falls from the next call on. With
    // steps of 1/60 s a ledge rest of 0.085 s takes six calls.
    if (m_pause > 0.0) {
        m_pause -= step;
        // A grain on a window ledge waits where it is; one on the floor or
        // the dock is gone once its rest is over.
        return !(settled && m_pause <= 0.0);
    }

    support.reset();
    vy -= gravity * step;
    const Point from = point;
    const Point to{from.x + vx * step, from.y + vy * step};

    const Ledge* best = nullptr;
    Point landing;
    bool hard = false;
    // A surface at height Y is crossed from above when from.y > Y >= to.y.
    auto crossing = [&](const Ledge& ledge) -> std::optional<Point> {
        // The strict test on from.y lets a grain leave a ledge it rested on, since it starts
        // exactly at that height. Passing both tests also means from.y > to.y, so the division
        // below has a positive divisor.
        if (!(from.y > ledge.y && ledge.y >= to.y))
            return std::nullopt;
        const double x = from.x + (to.x - from.x) * (from.y - ledge.y) / (from.y - to.y);
        if (!ledge.x.contains(x))
            return std::nullopt;
        return Point{x, ledge.y};
    };

    if (field.dock) {
        if (auto at = crossing(*field.dock)) {
            best = &*field.dock;
            landing = *at;
            hard = true;
        }
    }
    // When several surfaces are crossed in one step the highest wins, as the grain meets it first.
    if (!best || field.floor.y > best->y) {
        if (auto at = crossing(field.floor)) {
            best = &field.floor;
            landing = *at;
            hard = true;
        }
    }
    // Contacts of 0, 1 and 2 pass, so a grain catches at most three times and then falls through
    // the ledges.
    if (contacts <= lastContactTested) {
        for (const Ledge& ledge : field.ledges) {
            // A grain never catches on the window that threw it.
            if (ledge.id == m_source)
                continue;
            if (best && !(ledge.y > best->y))
                continue;
            if (auto at = crossing(ledge)) {
                best = &ledge;
                landing = *at;
                hard = false;
            }
        }
    }

    if (!best) {
        point = to;
    } else {
        point = landing;
        support = best->id;
        if (hard) {
            settled = true;
            m_pause = settledRest;
        } else {
            m_pause = ledgeRest;
            contacts += 1;
            vy = ledgeDropSpeed;
            vx *= ledgeDrag;
        }
    }
    // A grain that lands on the floor has exactly its height and stays to fade. One that crosses
    // that height beyond the floor's ends is below it and is removed.
    return point.y >= field.floor.y;
}

// --- Throwing

std::vector<WindowAvalanche::Launch> WindowAvalanche::launch(const SnowCap& cap, Point delta, double pointerX,
                                                             RandomSource& random)
{
    const std::vector<Rect>& segments = cap.segments;
    if (segments.empty())
        return {};

    bool fromLeft;
    if (std::fabs(delta.x) >= 0.35 * std::fabs(delta.y)) {
        // Mostly sideways: the snow flies off the trailing end.
        fromLeft = delta.x > 0.0;
    } else {
        // Relies on the pieces running left to right.
        const double middle = (segments.front().minX() + segments.back().maxX()) / 2.0;
        fromLeft = middle > pointerX;
    }

    const Rect* segment = nullptr;
    if (fromLeft) {
        for (const Rect& s : segments) {
            if (s.width() >= narrowestSegment) {
                segment = &s;
                break;
            }
        }
    } else {
        for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
            if (it->width() >= narrowestSegment) {
                segment = &*it;
                break;
            }
        }
    }
    if (!segment)
        return {};

    const double direction = fromLeft ? -1.0 : 1.0;
    // Leaves 4 pt free at each end of the piece: 10 pt wide gives a run of 2, 60 pt and more gives
    // 52.
    const double run = std::min(segment->width() - 8.0, 52.0);
    std::vector<Launch> launches;
    launches.reserve(grainCount);
    for (int i = 0; i < grainCount; ++i) {
        // Each grain takes the middle of one of 16 equal slots; on a run of 52 the offsets go from
        // 5.625 to 54.375.
        const double offset = 4.0 + (i + 0.5) * run / grainCount;
        const double x = fromLeft ? segment->minX() + offset : segment->maxX() - offset;
        // The draws keep the order height, speed, lift, size.
        const double y = cap.edgeY + random.uniform(4.0, 11.0);
        const double speed = random.uniform(24.0, 85.0);
        const double lift = random.uniform(6.0, 77.0);
        const double size = random.uniform(3.5, 7.2);
        launches.push_back(Launch{Grain(Point{x, y}, cap.id, speed * direction, lift), size});
    }
    return launches;
}

// Without a stored depth the throw leaves 0.37, the next one 0.19, then 0.12. A depth already
// below 0.12 is raised to it.
double WindowAvalanche::depthAfterThrow(std::optional<double> depth)
{
    constexpr double taken = 0.18;
    constexpr double least = 0.12;
    constexpr double startDepth = 0.55;
    if (!depth)
        return startDepth - taken;
    return std::max(*depth - taken, least);
}
