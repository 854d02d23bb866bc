#pragma once

#include "Tarvo/Snow/WindowSnowPlatform.h"
#include "core/Clock.h"
#include "platform/x11/X11PointerWatch.h"
#include "platform/x11/X11Services.h"

#include <QObject>

#include <memory>
#include <optional>

class WindowTracker;

// The desktop as X11 and Qt report it: screens from Qt, the pointer and its
// buttons from the X server (our windows let every event through, so Qt sees
// none), the user's windows from WindowTracker, and the dock or panel from
// the EWMH window types and struts. Off X11 there are screens and a pointer
// but no windows and no dock.
class SystemSnowPlatform final : public WindowSnowPlatform
{
public:
    // `x11`: the window layer's objects; null off X11. `clock`: the
    // application's, which the snow's time and the pointer's reads go by.
    SystemSnowPlatform(const X11Services* x11, const Clock& clock);
    ~SystemSnowPlatform() override;

    std::vector<Screen> screens() const override;
    double now() const override;
    Pointer pointer() const override;
    std::vector<WindowSnowGeometry::Surface> windows(uint32_t belowWindow) override;
    std::optional<Rect> dockFrame(const std::vector<Rect>& screens) override;
    bool isKeptOffScreen(const QWindow* window) const override;
    void onKeptOffScreenChanged(std::function<void()> changed) override;
    const X11Services* windowLayer() const override { return m_x11.display ? &m_x11 : nullptr; }

private:
    X11Services m_x11;
    const Clock& m_clock;
    // The user's windows, read through the objects above; null off X11.
    std::unique_ptr<WindowTracker> m_tracker;
    // Ends the occlusion connection with the platform.
    QObject m_context;
    // Asks the server for the pointer, or Qt off X11.
    Pointer queryPointer() const;
    // The pointer moved or a button changed since it was last looked at.
    void pointerActive() const;

    // Read while the pointer moves: never waits for the server.
    mutable X11PointerWatch m_pointer{m_x11.display, m_clock};
    // The pointer is followed from the server's motion events: while it is
    // still, nothing is asked, and the last answer stands; the first
    // movement or button makes the samples ask again, until the pointer has
    // held still for quietSeconds. Without XInput every sample asks.
    static constexpr double quietSeconds = 0.25;
    bool m_followsMotion = false;
    // Nothing asked while set, but for the one check below.
    mutable bool m_pointerStill = false;
    // The next sample asks once more after the events were asked for.
    mutable bool m_checkStill = false;
    mutable std::optional<Pointer> m_lastPointer;
    mutable double m_stillSince = 0.0;
};
