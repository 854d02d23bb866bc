#pragma once

#include "Tarvo/Snow/WindowSnowPlatform.h"

#include <algorithm>

// A desktop the test sets by hand: screens, the time, the pointer, the
// user's windows (front to back) and the dock.
class FakeSnowPlatform final : public WindowSnowPlatform
{
public:
    std::vector<Screen> screenList{{Rect(0, 0, 1000, 800), 60.0}};
    double time = 100.0;
    Pointer pointerState{Point{500, 400}, false, false};
    std::vector<WindowSnowGeometry::Surface> windowList;
    std::optional<Rect> dock;
    // Our surfaces kept off their screens; with everything, all of them.
    std::vector<const QWindow*> occluded;
    bool everything = false;
    std::function<void()> occlusionChanged;
    int windowReads = 0;
    int dockReads = 0;

    std::vector<Screen> screens() const override { return screenList; }
    double now() const override { return time; }
    Pointer pointer() const override { return pointerState; }
    std::vector<WindowSnowGeometry::Surface> windows(uint32_t) override
    {
        ++windowReads;
        return windowList;
    }
    std::optional<Rect> dockFrame(const std::vector<Rect>&) override
    {
        ++dockReads;
        return dock;
    }
    bool isKeptOffScreen(const QWindow* window) const override
    {
        return everything || std::find(occluded.begin(), occluded.end(), window) != occluded.end();
    }
    void onKeptOffScreenChanged(std::function<void()> changed) override { occlusionChanged = std::move(changed); }

    static WindowSnowGeometry::Surface window(uint32_t id, Rect frame, bool accepts = true)
    {
        WindowSnowGeometry::Surface s;
        s.id = id;
        s.frame = frame;
        s.acceptsSnow = accepts;
        s.ownerPID = int32_t(1000 + id);
        return s;
    }
};
