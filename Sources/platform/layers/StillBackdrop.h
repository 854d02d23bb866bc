#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <vector>

class Layer;

// A picture of everything in a layer tree but its emitters and particle
// groups (Layer::isParticleGroup()), for a tree that
// holds still under moving particles (a full-screen vignette under snow).
// While it holds, a frame only has to put the backdrop back where the last
// frame's particles were and draw the new ones over it, instead of
// repainting the whole screen.
//
// A tree holds still when no layer but an emitter is animated or changed
// since the picture was made, its emitters are particles only (no
// sublayers, picture, background, border, shadow or mask) and nothing but
// emitters draws above the first emitter. Any change of a still layer (its
// displayGeneration()) makes the picture again.
class StillBackdrop
{
public:
    // Whether `root` holds still at `mediaTime`; if so, the picture is made
    // (again) when the tree changed or `pixels` (device size) or `ratio`
    // did. Layer placement as LayerPainter::paint with `viewSize`.
    bool update(Layer& root, const QSizeF& viewSize, const QSize& pixels, double ratio, double mediaTime);
    // Whether the last update() made the picture afresh.
    bool remade() const { return m_remade; }
    const QImage& image() const { return m_image; }
    // Forgets the picture (its memory too).
    void clear();

private:
    bool walk(const Layer& layer, double parentTime, bool& seenEmitter, std::vector<quint64>& signature) const;

    QImage m_image;
    std::vector<quint64> m_signature;
    std::vector<quint64> m_next;
    bool m_remade = false;
};
