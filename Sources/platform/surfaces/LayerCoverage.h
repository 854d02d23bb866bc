#pragma once

#include "platform/layers/EmitterLayer.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <vector>

class DamageBands;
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
    // What each of those holds (see LayerPaintContext::particleLooks).
    std::vector<quint64>* particleLooks() { return &m_particleLooks; }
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
    // Marks everything covered (or only the recorded particles) in
    // `damage`, in logical pixels.
    void markDamage(DamageBands& damage, double ratio) const;
    void markParticleDamage(DamageBands& damage, double ratio) const;
    // Marks in `damage` only the recorded particles that differ from
    // `before`'s: each one drawn with another look or at another place,
    // come or gone, where it was and where it is. The same look at the
    // same rectangle put down the same pixels. When particles that overlap
    // may have been drawn in another order, all of them count.
    void markParticleChanges(const LayerCoverage& before, DamageBands& damage, double ratio);
    // Marks in `damage` where the layers (not the recorded particles)
    // differ from `before`: those that moved, changed size, opacity or
    // anything else since, where they were and where they are. A tree
    // drawn the same way twice gives the same pixels, so nothing else
    // changed on screen. False when the two cannot be matched layer for
    // layer (a layer came, went or was hidden, or either covers all):
    // then all that is covered counts.
    bool markChanges(const LayerCoverage& before, DamageBands& damage) const;

private:
    // What a layer looked like in this frame, to tell what changed since.
    struct Seen
    {
        const Layer* layer = nullptr;
        quint64 generation = 0;
        QTransform toWindow;
        QSizeF size;
        double opacity = 1.0;
        double fade = -1.0; // the cross-fade's progress; -1 when none
        QRect rect;         // where it draws or clips, window pixels

        bool looksAlike(const Seen& other) const;
    };

    QRect addRect(const QRectF& windowRect, double spill);
    void walk(const Layer& layer, double parentTime, const QTransform& parentToWindow, double parentOpacity);
    void addEmitter(const EmitterLayer& emitter, double localTime, const QTransform& toWindow);

    QRect m_window;
    bool m_all = false;
    bool m_particlesRecorded = false;
    bool m_recordedEmitters = false;
    qint64 m_area = 0;
    std::vector<QRect> m_rects;
    std::vector<Seen> m_seen;
    std::vector<QRect> m_particleRects;
    std::vector<quint64> m_particleLooks;
    // Scratch of markParticleChanges().
    struct Drawn
    {
        quint64 look;
        QRect rect;
        quint32 index;
    };
    std::vector<Drawn> m_drawn;
    std::vector<Drawn> m_drawnBefore;
    std::vector<qint64> m_matched;
    std::vector<QRect> m_order;
    std::vector<EmitterLayer::Particle> m_particles;
};
