/*
 * Minimizes other programs' windows that are in sight and later brings back just those, by the X
 * window ids kept in m_minimized between the two calls; without a display both do nothing.
 */
#include "Tarvo/App/OtherWindows.h"

#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Display.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <unistd.h>
#include <vector>

OtherWindows::OtherWindows(X11Display* display)
    : m_display(display)
{
}

void OtherWindows::minimizeOthers()
{
    X11Display* display = m_display;
    if (!display)
        return;
    QList<uint32_t> ours;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle()) // winId() would make a native window for one that has none
            ours.append(uint32_t(window->winId()));
    }
    X11Clients clients(*display);
    m_minimized.clear();
    for (uint32_t window : clients.othersInSight(ours, uint32_t(::getpid()))) {
        clients.minimize(window);
        m_minimized.append(window);
    }
    display->flush();
}

void OtherWindows::restoreMinimized()
{
    X11Display* display = m_display;
    if (!display || m_minimized.isEmpty())
        return;
    X11Clients clients(*display);
    const std::vector<uint32_t> listed = clients.clientList();
    for (uint32_t window : std::as_const(m_minimized)) {
        // A window may have closed since, so an id is activated only while the client list still
        // has it.
        if (std::find(listed.begin(), listed.end(), window) != listed.end())
            clients.activate(window);
    }
    // Forgotten after one use, so a second restore does nothing.
    m_minimized.clear();
    display->flush();
}
