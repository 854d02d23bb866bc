#include "platform/layers/LayerHost.h"

#include "platform/layers/AnimationCompletions.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/MediaClock.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <cmath>
#include <limits>
#include <utility>

LayerHost::LayerHost(QObject* parent)
    : QObject(parent)
{
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(int(std::lround(m_interval * 1000.0)));
    connect(&m_frameTimer, &QTimer::timeout, this, &LayerHost::tick);
    m_completionTimer.setSingleShot(true);
    m_completionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_completionTimer, &QTimer::timeout, this, &LayerHost::tick);
}

LayerHost::~LayerHost()
{
    if (m_root)
        m_root->m_host = nullptr;
}

void LayerHost::setRootLayer(const LayerPtr& root)
{
    if (m_root == root)
        return;
    if (m_root)
        m_root->m_host = nullptr;
    m_root = root;
    if (m_root) {
        m_root->m_host = this;
        m_root->resolveSubtree(MediaClock::now());
    }
    setNeedsDisplay();
}

void LayerHost::setViewSize(const QSizeF& points)
{
    if (m_viewSize == points)
        return;
    m_viewSize = points;
    setNeedsDisplay();
}

void LayerHost::setHostVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (visible)
        m_dirty = true;
    scheduleTick();
}

void LayerHost::setFrameInterval(double seconds)
{
    m_interval = seconds > 0.0 ? seconds : 1.0 / 60.0;
    m_frameTimer.setInterval(std::max(1, int(std::lround(m_interval * 1000.0))));
}

void LayerHost::setNeedsDisplay()
{
    m_dirty = true;
    m_changed = true;
    scheduleTick();
}

void LayerHost::scheduleTick()
{
    if (m_tickQueued)
        return;
    m_tickQueued = true;
    QMetaObject::invokeMethod(this, &LayerHost::tick, Qt::QueuedConnection);
}

namespace {

// Milliseconds until the next tick of a frame clock with this interval.
// Every host in the process counts its ticks from the same moment, so hosts
// of the same rate (or a multiple of it) tick together and their windows
// reach the compositor in one repaint rather than in one each. Timers count
// whole milliseconds (17 ms for 1/60 s would make 58.8 frames a second), so
// each wait aims at the next whole interval since then; never at one nearer
// than half an interval (a tick a little early must not bring an extra
// frame).
double untilNextTick(double interval)
{
    static const QElapsedTimer epoch = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const double elapsed = double(epoch.nsecsElapsed()) / 1e6;
    double wait = (std::floor(elapsed / interval) + 1.0) * interval - elapsed;
    if (wait < interval / 2.0)
        wait += interval;
    return wait;
}

struct Scan
{
    double now = 0.0;
    bool moving = false;
    double nextEnd = std::numeric_limits<double>::infinity();
};

} // namespace

// Walks the tree once: ends what finished, notes what still moves on screen
// and when the next finite animation ends (in media time).
static void scanTree(Layer& layer, double parentTime, bool shown, bool running, Scan& scan,
                     double (*toMedia)(const Layer&, double))
{
    const double local = layer.localFromParentTime(parentTime);
    running = running && layer.speed() != 0.0;
    shown = shown && !layer.isHidden();
    layer.resolvePendingTimes(local);
    const double end = layer.processAnimations(local);
    if (running && std::isfinite(end))
        scan.nextEnd = std::min(scan.nextEnd, toMedia(layer, end));
    if (running && shown && !scan.moving && layer.isAnimatingAt(local))
        scan.moving = true;
    for (const LayerPtr& child : layer.sublayers())
        scanTree(*child, local, shown, running, scan, toMedia);
}

namespace {

// Whether anything shown in the subtree moves at its current time.
bool movesOnScreen(const Layer& layer, double parentTime, bool running)
{
    if (layer.isHidden())
        return false;
    const double local = layer.localFromParentTime(parentTime);
    running = running && layer.speed() != 0.0;
    if (running && layer.isAnimatingAt(local))
        return true;
    for (const LayerPtr& child : layer.sublayers()) {
        if (movesOnScreen(*child, local, running))
            return true;
    }
    return false;
}

} // namespace

bool LayerHost::needsFrames() const
{
    if (!m_visible || !m_root)
        return false;
    return movesOnScreen(*m_root, MediaClock::now(), true);
}

void LayerHost::tick()
{
    m_tickQueued = false;
    Scan scan;
    scan.now = MediaClock::now();
    if (m_root) {
        AnimationCompletions::beginBatch();
        scanTree(*m_root, scan.now, true, true, scan,
                 [](const Layer& l, double t) { return l.mediaFromLocal(t); });
        AnimationCompletions::endBatch();
    }
    AnimationCompletions::flush();
    const bool changed = std::exchange(m_changed, false);

    const bool animate = m_visible && scan.moving;
    if (animate) {
        const int wait = std::max(1, int(std::lround(untilNextTick(m_interval * 1000.0))));
        if (!m_frameTimer.isActive())
            m_frameTimer.start(wait);
        else
            m_frameTimer.setInterval(wait);
    } else {
        m_frameTimer.stop();
    }
    if (m_visible && (animate || m_dirty)) {
        m_dirty = false;
        Q_EMIT frameRequested();
    }
    if (!animate && std::isfinite(scan.nextEnd)) {
        const double wait = std::max(0.0, scan.nextEnd - scan.now);
        m_completionTimer.start(int(std::ceil(wait * 1000.0)) + 1);
    } else {
        m_completionTimer.stop();
    }
    if (changed)
        Q_EMIT treeChanged();
}

void LayerHost::paint(QPainter& painter)
{
    if (!m_root)
        return;
    LayerPainter::paint(painter, *m_root, m_viewSize, MediaClock::now());
}
