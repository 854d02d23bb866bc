/*
 * Stands in for the window system in tests: the platform hands out surfaces that open no real
 * window and keep level, size and order state in plain fields. It owns the shared log and the live
 * count and gives each surface pointers to both, so it must outlive the surfaces it makes. Callers
 * own those surfaces. Events from outside are played by hand, through a surface's resize() or the
 * stored translucency callback.
 */
#pragma once

#include "Tarvo/Overlay/OverlayPlatform.h"

#include <QStringList>

#include <memory>
#include <vector>

// Windows that only remember (and count themselves in `alive`) what was done to them. Every ordering call is
// logged to a shared list ("front Tarvo Scene #0", "out Tarvo Weather #1").
class FakeSurface final : public OverlaySurface
{
public:
    FakeSurface(QSizeF size, int level, QString title, int serial, QStringList* log, int* alive)
        : m_size(size), m_level(level), m_title(std::move(title)), m_serial(serial), m_log(log), m_alive(alive)
        , m_root(Layer::create())
    {
        m_root->setFrame(QRectF(QPointF(0, 0), size));
        ++*m_alive;
    }
    ~FakeSurface() override { --*m_alive; }

    QString title() const override { return m_title; }
    int level() const override { return m_level; }
    void setLevel(int level) override
    {
        m_level = level;
        // Counts calls, not differences: setting the same level twice adds two. The level given to
        // the constructor adds none.
        ++levelChanges;
    }
    void orderFront() override
    {
        m_in = true;
        record(QStringLiteral("front"));
    }
    void orderOut() override
    {
        m_in = false;
        record(QStringLiteral("out"));
    }
    bool isOrderedIn() const override { return m_in; }
    void setFrameInterval(double seconds) override { frameInterval = seconds; }
    LayerPtr rootLayer() const override { return m_root; }
    QSizeF size() const override { return m_size; }
    void setOnResize(std::function<void(QSizeF)> onResize) override { m_onResize = std::move(onResize); }

    void resize(QSizeF size)
    {
        // Stored before the callback runs, so a handler that asks size() already gets the new
        // value.
        m_size = size;
        if (m_onResize)
            m_onResize(size);
    }

    int serial() const { return m_serial; }
    int levelChanges = 0;
    double frameInterval = 0.0;

private:
    void record(const QString& what)
    {
        if (m_log)
            m_log->append(QStringLiteral("%1 %2 #%3").arg(what, m_title).arg(m_serial));
    }

    QSizeF m_size;
    int m_level;
    QString m_title;
    int m_serial;
    QStringList* m_log;
    int* m_alive;
    LayerPtr m_root;
    bool m_in = false;
    std::function<void(QSizeF)> m_onResize;
};

class FakeOverlayPlatform final : public OverlayPlatform
{
public:
    static constexpr int DesktopLevel = -1000;

    std::vector<OverlayScreen> screenList;
    bool translucent = true;
    QStringList log;
    // Must never shrink, since its length is the next serial. A pointer here dangles once the
    // owner drops the surface.
    std::vector<FakeSurface*> made;   // every surface ever made, in order (may be gone)
    int alive = 0;

    std::vector<OverlayScreen> screens() const override { return screenList; }
    std::unique_ptr<OverlaySurface> makeSurface(const OverlayScreen& screen, int level,
                                                const QString& title) override
    {
        // The serial is read before the push, so the first surface is #0. Numbers run on across
        // rebuilds: after a pair #0 and #1, the next pair is #2 and #3.
        auto surface = std::make_unique<FakeSurface>(screen.frame.size(), level, title, int(made.size()), &log, &alive);
        made.push_back(surface.get());
        return surface;
    }
    int desktopWindowLevel() const override { return DesktopLevel; }
    // Flipping `translucent` notifies nobody; a test must also call onTranslucencyChanged.
    bool translucencyAvailable() const override { return translucent; }
    void setOnTranslucencyChanged(std::function<void()> onChange) override { onTranslucencyChanged = std::move(onChange); }

    std::function<void()> onTranslucencyChanged;

    void addScreen(QRectF frame) { screenList.push_back({frame, 1.0, nullptr}); }
};
