/*
 * Builds the fixture the toy tests share: two real windows with the toys between them, driven by a
 * fake clock. A test calls tick() to lay the toys out, drag() to feed a panel's handlers directly
 * without a pointer, and settle() to move time on and finish what is pending. Positions mean
 * little before the first tick(), and drag() starts from them.
 */
#pragma once

#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "Tarvo/Toys/WinterToys.h"
#include "platform/layers/KeyframeAnimation.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"
#include "support/FakeClock.h"
#include "support/ProcessDisplay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// One screen's toys between a floating snow window and a ground window,
// both covering a 1440 x 900 screen, on a clock the test moves.
class ToysTest : public ::testing::Test
{
protected:
    static constexpr double kWidth = 1440;
    static constexpr double kHeight = 900;

    // The order matches the toys' own list, and the plain enum converts to the int index that
    // toyArt() and toyPanel() take.
    enum Index { Tree1, Tree2, Tree3, Ball1, Ball2, Ball3, Ball4, Ball5, Ball6, Plough };

    void SetUp() override
    {
        clock.advance(1000);
        // Installed before the windows and toys are built, so that nothing in them starts on the
        // real clock.
        MediaClock::setClock(&clock);
        window = std::make_unique<OverlayWindow>(QRectF(0, 0, kWidth, kHeight), nullptr, WindowLevel::floating(), processServices());
        ground = std::make_unique<OverlayWindow>(QRectF(0, 0, kWidth, kHeight), nullptr, WindowLevel::desktopIcon() - 1, processServices());
        window->orderFront();
        ground->orderFront();
        toys = std::make_unique<WinterToys>(window->rootLayer(), window.get(), ground->rootLayer(), ground.get(),
                                             processServices());
        // Reads the member at each call, so a test can change `visible` and have the next tick()
        // see it.
        toys->visibleFrame = [this] { return visible; };
    }

    void TearDown() override
    {
        // The toys hold plain pointers to the windows and go first. The clock is a member of the
        // fixture and must be uninstalled before it is destroyed.
        toys.reset();
        MediaClock::setClock(nullptr);
    }

    double now() const { return clock.monotonicSeconds(); }
    void tick(double width = kWidth, double floorY = 12, bool reduceMotion = false)
    {
        toys->update(width, floorY, now(), reduceMotion);
    }
    // Lets finished animations go and queued work run.
    void settle(double seconds)
    {
        // Time moves first, so that the layer ticks find the animations over. The second round of
        // events runs work that the first one queued.
        clock.advance(seconds);
        window->layerHost().tick();
        ground->layerHost().tick();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QPointF position(int i) const { return toys->toyArt(i)->position(); }
    bool inForeground(int i) const { return toys->toyArt(i)->superlayer() == toys->root().get(); }
    bool inBackground(int i) const { return toys->toyArt(i)->superlayer() == toys->backgroundRoot().get(); }

    // Drags toy i by its picture's bottom-centre from where it stands to
    // `to` (view coordinates; the windows start at the screen's origin).
    void drag(int i, QPointF to)
    {
        WinterToyPanel* panel = toys->toyPanel(i);
        // The 5 points are added at both ends and cancel out: from (39, 0) to (600, 300) the
        // pointer goes from (39, 5) to (600, 305), and the foot ends at `to`.
        const QPointF from = position(i) + QPointF(0, 5);
        panel->onDown(from);
        panel->onDrag(from + QPointF(3, 3));
        panel->onDrag(to + QPointF(0, 5));
        panel->onUp(to + QPointF(0, 5));
    }

    const KeyframeAnimation* keyframes(int i, const QString& key) const
    {
        // Null both when nothing runs under the key and when the animation is of another type.
        return dynamic_cast<const KeyframeAnimation*>(toys->toyArt(i)->animation(key));
    }

    FakeClock clock;
    QRectF visible{0, 0, kWidth, kHeight};
    std::unique_ptr<OverlayWindow> window;
    std::unique_ptr<OverlayWindow> ground;
    std::unique_ptr<WinterToys> toys;
};
