#pragma once

// One visitor of the desktop (the yeti, the sleigh or the shooting stars) as
// the application model drives it. The defaults do nothing.
class VisitorDriver
{
public:
    virtual ~VisitorDriver() = default;

    // Starts the visitor's schedule when enabled without reduced motion,
    // stops it otherwise.
    virtual void update(bool /*enabled*/, bool /*reduceMotion*/) {}
    // The yeti: leave the screen at once.
    virtual void hide() {}
    // The sleigh: end its schedule and any flight.
    virtual void stop() {}
    // The sleigh: begin a fresh schedule when one runs (screens changed).
    virtual void restartIfRunning() {}
    // The shooting stars: drop the star window now showing, if any.
    virtual void closeWindow() {}
};
