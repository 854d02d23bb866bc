#pragma once

#include "core/Point.h"
#include "core/Rect.h"
#include "core/SnowCap.h"
#include "core/WindowSnowGeometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class RandomSource;

// A brisk drag of a snowy window by its title bar throws the window's snow
// off as a handful of grains that fall, catch briefly on window ledges below
// and settle on the dock or the ground, where they fade out.
//
// The drag detector works in global coordinates, y up (window frames and the
// pointer); the field and the grains work in the coordinates of one screen's
// view (global minus the screen's origin), y up. No state here beyond the
// records themselves, and nothing drawn.
class WindowAvalanche
{
public:
    WindowAvalanche() = delete;

    static constexpr int grainCount = 16;
    // Ledge ids besides window numbers.
    static constexpr uint32_t floorID = 0;
    static constexpr uint32_t dockID = 0xFFFFFFFFu;

    // A closed interval.
    struct Range
    {
        double lower = 0.0;
        double upper = 0.0;

        bool contains(double value) const { return value >= lower && value <= upper; }
        friend bool operator==(const Range&, const Range&) = default;
    };

    // What a fired drag throws: the window and how far it moved.
    struct Throw
    {
        uint32_t id = 0;
        Point delta;
    };

    // A press on a window's title-bar area being watched for a throw.
    class Drag
    {
    public:
        // A drag when the frontmost window under `pointer` accepts snow and
        // the press lies in its top 46 pt; none otherwise.
        static std::optional<Drag> make(Point pointer, double now, std::span<const WindowSnowGeometry::Surface> stack);

        // Fires (once) when the window moved far and fast enough since the
        // base moment with the pointer following it; otherwise moves the
        // base on every 0.085 s. A window that was resized, lost its snow or
        // went away ends the watch.
        std::optional<Throw> update(Point pointer, double now, std::span<const WindowSnowGeometry::Surface> stack);

        uint32_t id() const { return m_id; }
        Rect frame() const { return m_frame; }
        Point pointer() const { return m_pointer; }
        double time() const { return m_time; }
        bool isFinished() const { return m_finished; }

    private:
        Drag(uint32_t id, const Rect& frame, Point pointer, double time)
            : m_id(id), m_frame(frame), m_pointer(pointer), m_time(time)
        {
        }

        uint32_t m_id;
        Rect m_frame;
        Point m_pointer;
        double m_time;
        bool m_finished = false;
    };

    // One tick of the window-snow controller's watch. `allowed` is false
    // while the avalanche is off, motion is reduced or the button must be
    // released first; `pointer` is present only while the left button is
    // down, and `firstPress` is true on the first pressed frame, which only
    // starts (or fails to start) a drag. A drag that fires while
    // `avalancheRunning` is finished all the same and throws nothing: one
    // avalanche at a time.
    static std::optional<Throw> watchDrag(std::optional<Drag>& drag, bool allowed, std::optional<Point> pointer,
                                          bool firstPress, double now,
                                          std::span<const WindowSnowGeometry::Surface> stack, bool avalancheRunning);

    // A horizontal surface grains can land on.
    struct Ledge
    {
        uint32_t id = 0;
        Range x;
        double y = 0.0;

        friend bool operator==(const Ledge&, const Ledge&) = default;
    };

    // Everything grains meet on one screen.
    struct Field
    {
        explicit Field(double width = 0.0);

        // Window ledges.
        std::vector<Ledge> ledges;
        // On-screen windows, front to back: grains inside them are hidden
        // unless they rest on a ledge.
        std::vector<Rect> blockers;
        std::optional<Ledge> dock;
        // The ground; its x range is also the field's horizontal extent.
        Ledge floor;

        bool isVisible(Point p, std::optional<uint32_t> support) const;
    };

    // The landing field of one screen (`screen` is its global frame): the
    // floor at `floorY`, a ledge 4 pt above every piece of every window cap
    // of `caps` (the screen's caps, view coordinates), every tracked window
    // on the screen as a blocker grown by 4 pt, and the dock's top (inset at
    // both ends) when the dock shows on this screen.
    static Field makeField(std::span<const SnowCap> caps, std::span<const WindowSnowGeometry::Surface> tracked,
                           const Rect& screen, std::optional<Rect> dock, double floorY);

    // One flying grain.
    class Grain
    {
    public:
        Grain(Point point, uint32_t source, double drift, double lift);

        Point point;
        // Window ledges touched so far.
        int contacts = 0;
        // Resting on the floor or the dock, fading out.
        bool settled = false;
        // The ledge it rests on, only while it rests.
        std::optional<uint32_t> support;
        double vx = 0.0;
        double vy = 0.0;

        uint32_t source() const { return m_source; }
        double age() const { return m_age; }
        double pause() const { return m_pause; }

        // 1 while it flies or rests on a window; a settled grain fades over
        // the last 0.18 s of its rest.
        double opacity() const;

        // Moves the grain on by `step` seconds. False when it is to be
        // removed: too old, off the field's side, done resting on the floor
        // or the dock, or below the floor.
        bool advance(double step, const Field& field);

    private:
        uint32_t m_source;
        double m_age = 0.0;
        double m_pause = 0.0;
    };

    // A grain about to be thrown and the height of its picture (1.28 times
    // as wide).
    struct Launch
    {
        Grain grain;
        double size = 0.0;
    };

    // The grains thrown off `cap` (view coordinates) by its window moving by
    // `delta`: from its first usable piece (at least 10 pt wide), flying
    // left, when the throw goes right or, for a mostly vertical throw, when
    // the pointer (`pointerX`, view coordinates) is left of the cap's
    // middle; otherwise from the last usable piece, flying right. Empty when
    // no piece is usable.
    static std::vector<Launch> launch(const SnowCap& cap, Point delta, double pointerX, RandomSource& random);

    // What the thrown window keeps of its snow: 0.18 less, at least 0.12;
    // a window without a stored depth had the start depth of 0.55.
    static double depthAfterThrow(std::optional<double> depth);

    // Advances every grain by `elapsed` seconds in sub-steps of at most
    // 1/60 s, so that fast and slow frames give the same paths. Each grain
    // is visited from the last to the first, and `remove(index)` is called
    // for each one that is done, right after it is erased from `grains`.
    template<typename Remove>
    static void step(std::vector<Grain>& grains, const Field& field, double elapsed, Remove&& remove);
};

template<typename Remove>
void WindowAvalanche::step(std::vector<Grain>& grains, const Field& field, double elapsed, Remove&& remove)
{
    constexpr double subStep = 1.0 / 60.0;
    // What rounding leaves over after whole sub-steps (0.05 s is three of
    // them) is not another step: a sliver would let a grain take off at the
    // end of one frame and not the other.
    constexpr double leftover = 1e-9;
    double remaining = elapsed;
    while (remaining > leftover && !grains.empty()) {
        const double dt = remaining < subStep ? remaining : subStep;
        remaining -= dt;
        for (size_t i = grains.size(); i-- > 0;) {
            if (!grains[i].advance(dt, field)) {
                grains.erase(grains.begin() + std::ptrdiff_t(i));
                remove(i);
            }
        }
    }
}
