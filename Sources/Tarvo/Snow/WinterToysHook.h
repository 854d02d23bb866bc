#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class WindowSnowView;

// What the snow world asks of one screen's winter toys. Each snow view makes
// its toys with the factory handed to WindowSnowController::setToysFactory,
// on an accumulating tick that finds the view in its windows, though not the
// one in the turn that made them, and one screen's toys a tick; without a
// factory there are no toys.
class WinterToysHook
{
public:
    // A window's top edge as a place for toys, in screen-local points.
    struct Ledge
    {
        uint32_t id = 0;
        double originX = 0.0;
        double y = 0.0;
        // The x ranges [from, to) of the cap's visible pieces; none when this
        // screen shows no cap for the window.
        std::optional<std::vector<std::pair<double, double>>> segments;

        friend bool operator==(const Ledge&, const Ledge&) = default;
    };

    struct Visibility
    {
        bool plough = true;
        bool sled = true;
        bool trees = true;
        bool snowballs = true;

        friend bool operator==(const Visibility&, const Visibility&) = default;
    };

    virtual ~WinterToysHook() = default;

    virtual void setVisibility(const Visibility& visibility) = 0;
    virtual void setLedges(const std::vector<Ledge>& ledges) = 0;
    // On every accumulating tick: the view's width, the floor height, the
    // time (monotonic seconds) and reduced motion.
    virtual void update(double width, double floorY, double now, bool reduceMotion) = 0;
    // On every frame of the snow world, for what moves frame by frame (the
    // plough clearing as it drives); `now` as in update().
    virtual void advance(double now) = 0;
    virtual void stop() = 0;
    // How high (screen-local points) the toys on the ground reach, a toy
    // falling to the ground included: the ground window holds at least that.
    virtual double groundReach() const { return 0.0; }

    // Makes the toys of a view that is ready to host them: its layer, its
    // window and its ground window exist. May return null.
    using Factory = std::function<std::unique_ptr<WinterToysHook>(WindowSnowView& view)>;
};
