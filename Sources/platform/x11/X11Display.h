#pragma once

#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11Property.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <optional>

class QWindow;

// The X server as the window layer sees it: Qt's own xcb connection, the root
// window, the interned atoms, and the one place where X events are read.
// Every event the rest of the program cares about is decoded here and comes
// out as a typed signal; nobody else installs a native event filter. Errors
// the server sends back for requests on the connection are logged here too,
// with the request they answer. The
// root's property changes and the structure of its children (maps, unmaps,
// moves, restacks of every top-level window) are always listened to; other
// windows' events arrive once somebody asks for them with selectEvents().
// There is one per process, made by X11Services with the rest of the window
// layer and handed down from there; on any other platform (the offscreen one
// in tests) there is none.
class X11Display final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Wraps Qt's connection, owned by the application; null without an
    // application or off X11. Called once, by X11Services: a second one
    // would filter every event twice.
    static X11Display* open();

    ~X11Display() override;

    xcb_connection_t* connection() const { return m_connection; }
    // The name of the display Qt connected to (":1", "host:0.1"), for a
    // connection of one's own to the same server; empty when unknown
    // ($DISPLAY is then the one).
    const QByteArray& name() const { return m_name; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screenNumber; }
    const X11Atoms& atoms() const { return m_atoms; }

    // Interns any other atom once and remembers it.
    xcb_atom_t atom(const QByteArray& name);

    // True while some client owns _NET_WM_CM_S<n>: only then are pixels of
    // an ARGB window blended with what lies below instead of shown as black.
    bool compositorActive() const { return m_compositorOwner != XCB_WINDOW_NONE; }
    // Re-reads the selection owner (one round trip); emits compositorChanged
    // when the answer differs from the last one. A compositor that quits is
    // seen at once (its selection window is destroyed); one that starts
    // announces itself with MANAGER only sometimes, so while none runs the
    // owner is also read every two seconds.
    void refreshCompositor();

    bool hasShapeExtension() const { return m_hasShape; }

    // The root window's size in device pixels.
    QSize rootSize() const;
    // The window owning a selection now, or none (one round trip).
    xcb_window_t selectionOwner(xcb_atom_t selection);
    // Reads one property of a window (one round trip); !exists when the
    // window or the property is not there.
    X11Property property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type = XCB_ATOM_ANY,
                         uint32_t maxLongs = 4096);
    // Where a window's top-left lies in root pixels, while it is viewable.
    std::optional<QPoint> viewableRootPosition(xcb_window_t window);
    // A client message about `window` sent to the root, where the window
    // manager takes requests (EWMH); sent on the next flush().
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data);
    // Sets a window's _NET_WM_WINDOW_TYPE to one type; sent on the next flush().
    void setWindowType(xcb_window_t window, xcb_atom_t type);
    // The screen saver is on or DPMS has switched the monitors off (one or
    // two round trips; false for what the server cannot tell).
    bool screensBlanked();

    // Asks for the events in the mask on a window of another program (its
    // properties, its structure). Replaces what this connection asked for on
    // it before, so it is for windows Qt does not own; a window already gone
    // is no error.
    void selectEvents(xcb_window_t window, uint32_t mask);
    // Asks the MIT screen saver to report when it starts and ends; false when
    // the server has no such extension.
    bool selectScreenSaverEvents();

    // Asks the server (XInput 2) to tell of the pointer moving and of a
    // button pressed or released anywhere on the screen, as pointerActivity(),
    // or to stop telling; false when the server has no XInput. Every
    // movement is one event: a caller that wants the first one only stops
    // the events when it came.
    bool selectPointerActivity(bool on);

    // The X id of a Qt window, creating its native window when needed.
    static xcb_window_t windowId(QWindow* window);
    // Places the window's native window at `device` (root pixels), which
    // Qt cannot ask for when it is no whole number of logical pixels.
    void placeWindow(QWindow* window, const QRect& device);

    void flush();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void compositorChanged(bool active);
    // The window manager changed its stacking (or the active window), so our
    // own surfaces may need to be put back in their places.
    void stackingChanged();
    void rootPropertyChanged(quint32 atom);
    // A property of another window whose property changes were selected.
    void windowPropertyChanged(quint32 window, quint32 atom);
    // The structure of a root's child or of a window whose structure was
    // selected. Qt folds a run of configure events reported on the same
    // window (the root, for all its children) into the last of them, so a
    // burst of moves may come as one.
    void windowConfigured(quint32 window, bool overrideRedirect);
    void windowMapped(quint32 window, bool overrideRedirect);
    void windowUnmapped(quint32 window);
    void windowDestroyed(quint32 window);
    void windowReparented(quint32 window);
    void windowCirculated(quint32 window);
    // The screen saver started or ended (after selectScreenSaverEvents()).
    void screenSaverChanged();
    // A client announced on the root that it now owns a selection (the
    // MANAGER message): a tray, a compositor, a settings daemon.
    void selectionAnnounced(quint32 selection, quint32 owner);
    // The pointer moved or a button changed (after selectPointerActivity()).
    void pointerActivity();

private:
    X11Display(xcb_connection_t* connection, const QByteArray& name, int screenNumber);
    void selectRootEvents();
    void logError(const xcb_generic_error_t& error) const;

    xcb_connection_t* m_connection = nullptr;
    QByteArray m_name;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    X11Atoms m_atoms;
    QHash<QByteArray, xcb_atom_t> m_extraAtoms;
    xcb_window_t m_compositorOwner = XCB_WINDOW_NONE;
    bool m_hasShape = false;
    // First event number of the screen saver extension; 0 while unselected.
    int m_screenSaverEventBase = 0;
    // Major opcode of XInput once its pointer events were selected; 0 before.
    int m_xinputOpcode = 0;
    bool m_pointerActivitySelected = false;
    QTimer m_compositorPoll;
};
