#pragma once

#include "platform/layers/EmitterLayer.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <vector>

class Layer;

// The rectangles of a window a layer tree draws into at one moment (a
// superset: whatever the painter touches lies inside them). A window that
// knows what its previous frame covered only has to clear that before
// drawing the next one; everything else is still transparent. Falling snow
// covers a few percent of a screen, so this saves clearing (and the memory
// traffic of) a whole screen every frame.
class LayerCoverage
{
public:
    // Empties the list for a window of `pixels` (logical).
    void reset(const QSize& pixels);
    // Adds what `root` draws at `mediaTime`, with `rootToWindow` the root's
    // superlayer space to window pixels (the y-up flip). With
    // `particlesRecorded`, emitters' particles are left out: the painter
    // records where it drew them into particleRects() instead.
    void addTree(const Layer& root, double mediaTime, const QTransform& rootToWindow,
                 bool particlesRecorded = false);
    void addRect(const QRectF& windowRect);
    void addAll();

    // Where particles were drawn, in device pixels; hand it to
    // LayerPainter::paint. Kept until the next reset().
    std::vector<QRect>* particleRects() { return &m_particleRects; }
    // Whether the tree had an emitter whose particles were left out, which
    // may draw though nothing else is covered.
    bool hasRecordedEmitters() const { return m_recordedEmitters; }

    bool isEmpty() const { return !m_all && m_rects.empty() && m_particleRects.empty(); }
    // True once the rectangles add up to most of the window: then clearing
    // all of it is as cheap and simpler.
    bool coversAll() const { return m_all; }
    const std::vector<QRect>& rects() const { return m_rects; }

    // Sets every covered pixel of a 32-bit image to transparent; `ratio` is
    // the image's device pixels per logical pixel.
    void clear(QImage& image, double ratio);
    // Everything covered in device pixels (unless coversAll()), for a
    // DeferredClear; valid until the next call.
    std::vector<QRect>& deviceRects(double ratio);
    // The bounding box of everything covered, in logical pixels.
    QRect boundingRect(double ratio) const;
    // The same, of the recorded particles alone.
    QRect particleBoundingRect(double ratio) const;

private:
    void addRect(const QRectF& windowRect, double spill);
    void walk(const Layer& layer, double parentTime, const QTransform& parentToWindow, double parentOpacity);
    void addEmitter(const EmitterLayer& emitter, double localTime, const QTransform& toWindow);

    QRect m_window;
    bool m_all = false;
    bool m_particlesRecorded = false;
    bool m_recordedEmitters = false;
    qint64 m_area = 0;
    std::vector<QRect> m_rects;
    std::vector<QRect> m_particleRects;
    std::vector<QRect> m_order;
    std::vector<EmitterLayer::Particle> m_particles;
};
