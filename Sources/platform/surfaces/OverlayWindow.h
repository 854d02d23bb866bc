#pragma once

#include "platform/surfaces/ContentShape.h"
#include "platform/surfaces/DamageBands.h"
#include "platform/surfaces/LayerCoverage.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerHost.h"
#include "platform/layers/StillBackdrop.h"
#include "platform/x11/X11Fence.h"
#include "platform/x11/X11Services.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

class QBackingStore;
class QScreen;

// The one window class of every overlay surface (the scene, the weather, the
// visitors, the ground and dock snow): borderless, transparent, click-through,
// never focused, on every workspace, out of the taskbar and pager, at a window
// level. Its content is a layer tree (the root layer's space is the window's
// own, in y-up points from its lower-left corner); its frame clock asks for
// frames only while something moves and the window is on screen. Before a
// frame only what the previous frame drew is cleared (see LayerCoverage), so
// falling snow does not wipe a whole screen 60 times a second.
//
// The backing store shares its memory with the X server, which reads a frame
// out of it some time after it is sent. A frame is drawn only once the server
// has done so (see X11Fence); until then the frame waits (the GUI thread does
// not), as on a display that is not ready for the next frame yet.
//
// A transparent surface needs a compositor. Without one, a window that would
// sit over the desktop picture or over the user's windows is held back
// (isHeldBack()) instead of covering them with black; it appears by itself
// once a compositor starts. The scene window (the desktop band) is opaque and
// always shows. Callers that find translucencyAvailable() false draw their
// effects into the scene window instead.
class OverlayWindow : public QWindow
{
    Q_OBJECT

public:
    // contentRect in global y-up points. With a screen, the window covers
    // that screen's full frame instead. `x11`: the window layer's objects,
    // which keep the window at its level and tell when a compositor runs;
    // null off X11 (then the window is a plain one).
    OverlayWindow(const QRectF& contentRect, QScreen* screen, int level, const X11Services* x11);
    ~OverlayWindow() override;

    int level() const { return m_level; }
    void setLevel(int level);

    // The size of the content in points: the window's, or at a fractional
    // scale that of the device pixels it covers (a monitor 920 pixels wide
    // at 1.5 is 613.33 points, of which Qt's 613 would leave its last
    // column half painted).
    QSizeF contentSize() const;

    // Global y-up points.
    QRectF frame() const;
    void setFrame(const QRectF& frame);

    // The content: the hosted layer tree's root. The window makes an empty
    // root of its own size; replace it to host another tree.
    LayerPtr rootLayer() const { return m_host.rootLayer(); }
    void setRootLayer(const LayerPtr& root);
    LayerHost& layerHost() { return m_host; }

    // Shows the window in front of its level without taking the focus.
    void orderFront();
    void orderOut();
    // Ordered in by the caller (it may still be held back).
    bool isOrderedIn() const { return m_orderedIn; }
    // Ordered in but kept off screen because nothing would blend it.
    bool isHeldBack() const { return m_orderedIn && !mayShow(); }

    // With `onlyWithContent`, the window stays unmapped while its layer tree
    // draws nothing, ordered in or not, and is mapped as soon as the tree
    // draws something again (a full-screen surface that shows nothing still
    // costs a compositor a copy of it on every frame).
    void setMappedOnlyWithContent(bool onlyWithContent);
    bool isMappedOnlyWithContent() const { return m_onlyWithContent; }
    // Whether the layer tree draws anything at this moment.
    bool hasContent() const;

    // With `shaped`, a compositor copies and blends no more of the window
    // than coarse rectangles around what its layer tree draws (see
    // ContentShape): the window's bounding shape holds only those where the
    // compositor blends no more than a window's shape; where it blends every
    // shaped window whole (mutter), the native window itself is cut down to
    // the box round them, while frame() and the layer tree keep the whole
    // area. Off, the window is whole.
    void setShapedToContent(bool shaped);
    bool isShapedToContent() const { return m_shaped; }

    // Pointer input. By default every click falls through; with a region
    // (window coordinates, y-up points) clicks on it reach mouseDown and
    // clicks beside it still fall through.
    bool ignoresMouseEvents() const { return !m_inputRegion.has_value(); }
    void setIgnoresMouseEvents(bool ignores);
    void setInputRegion(const std::optional<QRegion>& yUpRegion);

    // Other windows hide this one completely: it stops painting (its layer
    // time runs on) until they move away, whatever exposures arrive
    // meanwhile, and then repaints in full at once.
    void setObscured(bool obscured);
    bool isObscured() const { return m_obscured; }

    // Whether translucent surfaces show what lies below (a compositor runs,
    // or this is no X11 desktop). Without one an ARGB window is black where
    // it is transparent.
    bool translucencyAvailable() const;

Q_SIGNALS:
    // A press on the input region: window coordinates, y-up points.
    void mouseDown(QPointF position, Qt::MouseButton button);
    void heldBackChanged(bool heldBack);

protected:
    // Paints a frame now (after an exposure, or when the frame clock asks).
    virtual void renderFrame();
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool mayShow() const;
    // Runs the frame clock only while the window is exposed and not
    // obscured; when it is, repaints all of it now.
    void updateSeen();
    void updateVisibility();
    void applyInput();
    // Asks again for the window's place when the window manager put it
    // elsewhere.
    void keepPlace();
    // Puts the native window on the device pixels m_place stands for.
    void placeDevicePixels();
    // Sizes the hosted tree to contentSize().
    void layoutContent();
    // Paints a frame of a tree that holds still under particles; false
    // (nothing drawn) when it does not.
    bool renderStillFrame(Layer& root, double now);
    // Begins writing into the store's memory. The store would wait for
    // the server (a round trip) before letting us write over pixels it was
    // sent; we know the server has read them already (m_serverRead), so it
    // is told of no region and the caller clears what it needs itself.
    void beginPaint();
    // Sends the marked damage to the server, and the mark that tells when
    // the server has read it.
    void flushDamage();
    // Sends the window whole again, a moment and then a few seconds after a
    // frame changed all of it. A compositor may miss a window's damage now and then (mutter
    // under load kept the scene's first picture for good, though the window
    // held the next): a small change is repaired by the next frames that
    // touch it, but a new picture under particles or still layers would
    // stay missing.
    void sendUnsettled();
    // Grows the shape to what this frame draws (m_current) before it is
    // sent; what the shape gained is sent along.
    void growShape();
    void applyShape();
    // Takes the window's own bounding shape off (the panels stay cut out).
    void dropShape();
    // How a window shaped to its content is cut down on this desktop.
    enum class Fit
    {
        Whole,
        Shape,
        Box,
    };
    Fit fit() const;
    // Cuts the native window down to the box round the shape, or makes it
    // the whole area again; either way sends what the window now shows.
    void fitBox();
    void unbox();
    void resendBox();
    // The area the layer tree covers (logical pixels): the window's own
    // size, or the whole area while the window is cut down to a box.
    QSize areaSize() const;
    // Where the native window belongs (Qt's coordinates).
    QRect nativePlace() const;
    // Sends what the store holds of `areaRegion` (area pixels) to the
    // server, as far as the native window covers it.
    void sendToServer(const QRegion& areaRegion);

    int m_level;
    X11Services m_x11;
    // Where the window belongs (Qt's coordinates), and how often it asked
    // for that place again since it was last placed or shown.
    QRect m_place;
    // While cut down to a box (see setShapedToContent), the part of the
    // area the native window covers, area pixels (logical, y down).
    bool m_boxed = false;
    QRect m_box;
    // The size in device pixels the window was put on by placeDevicePixels();
    // empty when Qt placed it.
    QSize m_deviceSize;
    int m_placeRequests = 0;
    bool m_orderedIn = false;
    bool m_wasHeldBack = false;
    bool m_onlyWithContent = false;
    bool m_shaped = false;
    ContentShape m_shape;
    // A bounding shape was set on the server and not taken off since.
    bool m_shapeSent = false;
    // Gives back, a moment after the shape grew, what no longer shows.
    QTimer m_shrink;
    std::optional<QRegion> m_inputRegion;
    LayerHost m_host;
    std::unique_ptr<QBackingStore> m_store;
    LayerCoverage m_previous;
    LayerCoverage m_current;
    DamageBands m_damage;
    // Passed once the server has read the last frame sent.
    X11Fence m_serverRead{m_x11.display};
    // Asks again for a frame that had to wait for the server.
    QTimer m_retry;
    // The last frame that changed the whole window, sent again a moment
    // later (see sendUnsettled()), and how often it was.
    QRect m_unsettled;
    int m_repeats = 0;
    QTimer m_settle;
    bool m_repaintAll = true;
    bool m_obscured = false;
    // Under moving particles, layers that hold still are kept as a picture
    // (see StillBackdrop); the last frame used it.
    StillBackdrop m_backdrop;
    bool m_previousStill = false;
    // Where the backdrop is put back in a still frame.
    std::vector<QRect> m_restore;
};
