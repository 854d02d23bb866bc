#pragma once

#include "platform/surfaces/OverlaySurface.h"
#include "platform/x11/X11Services.h"

#include <QObject>

#include <memory>

class OverlayWindow;
class QScreen;
class QRectF;

// An OverlayWindow as the controller's surface.
class WindowOverlaySurface final : public OverlaySurface
{
public:
    // Covers `screen`, or `frame` (global y-up points) when there is none.
    // `x11`: the window layer's objects; null off X11.
    WindowOverlaySurface(QScreen* screen, const QRectF& frame, int level, const QString& title,
                         const X11Services* x11);
    ~WindowOverlaySurface() override;

    QString title() const override;
    int level() const override;
    void setLevel(int level) override;
    void orderFront() override;
    void orderOut() override;
    bool isOrderedIn() const override;
    void setFrameInterval(double seconds) override;
    LayerPtr rootLayer() const override;
    QSizeF size() const override;
    void setOnResize(std::function<void(QSizeF)> onResize) override;

    OverlayWindow* window() const { return m_window.get(); }

private:
    void updateSceneVisibility();

    X11OcclusionWatch* m_occlusion = nullptr;
    std::unique_ptr<OverlayWindow> m_window;
    std::function<void(QSizeF)> m_onResize;
};
