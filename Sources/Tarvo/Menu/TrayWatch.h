#pragma once

#include <QObject>

#include <cstdint>

// Tells whether a system tray is there to show the status item, and when one
// arrives: a status notifier host behind org.kde.StatusNotifierWatcher on the
// session bus (Plasma's tray and the others speaking that protocol), or an
// X11 tray holding the _NET_SYSTEM_TRAY_S<screen> selection (trayer, i3bar,
// xfce4-panel's tray).
//
// Qt settles on one of the two kinds for good when the first QSystemTrayIcon
// (or isSystemTrayAvailable()) is made, and chooses the X11 kind when no
// status notifier host is registered at that moment. A tray that comes up
// after the application would then never show a status notifier item, so
// the item is made only once this says a tray is present. From then on Qt
// follows a tray that restarts, of either kind.
class X11Display;

class TrayWatch : public QObject
{
    Q_OBJECT

public:
    // `display`: the X server whose tray selection is watched; null (off
    // X11): only the session bus is asked.
    explicit TrayWatch(X11Display* display, QObject* parent = nullptr);
    ~TrayWatch() override;

    // A tray of either kind was seen; stays true once it has been.
    bool present() const { return m_statusNotifierHost || m_x11Tray; }

Q_SIGNALS:
    // Emitted once, when the first tray is seen after construction.
    void arrived();

private Q_SLOTS:
    void askStatusNotifierHost();

private:
    void watchStatusNotifierHost();
    void watchX11Tray();
    void seen(bool& kind);

    X11Display* m_display = nullptr;
    bool m_statusNotifierHost = false;
    bool m_x11Tray = false;
    uint32_t m_trayAtom = 0;
};
