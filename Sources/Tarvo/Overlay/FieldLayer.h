#pragma once

#include "platform/layers/Layer.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <vector>

// The root of a snow or rain field. It draws nothing itself; before its
// particles are drawn it finds out, once per frame, whether they can be put
// straight into the target's pixels (a plain 32-bit image under at most a
// rectangular clip), so that a few hundred particles cost a few hundred small
// blits instead of as many scaled, turned QPainter draws. The particles
// hand their blits in; the last one of the frame puts them all down, top to
// bottom, fetching the target rows a few blits ahead: scattered sprites miss
// the caches, and that wait, not the blending, is most of a frame's cost.
class FieldLayer final : public Layer
{
public:
    // What the particles of one frame draw into.
    struct Frame
    {
        struct Blit
        {
            const QImage* sprite;
            QPoint topLeft;
            double opacity;
        };

        double mediaTime = -1.0;
        QImage* target = nullptr;   // null: draw through the painter
        QRect clip;                 // device pixels
        size_t expected = 0;        // particles that draw this frame
        std::vector<Blit> blits;

        // Adds a blit; puts the whole frame down with the last one.
        void add(const QImage& sprite, QPoint topLeft, double opacity);
        void flush();
    };

    FieldLayer();

    static std::shared_ptr<FieldLayer> create() { return std::make_shared<FieldLayer>(); }

    const std::shared_ptr<Frame>& frame() const { return m_frame; }

    bool isParticleGroup() const override { return true; }

    void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                     LayerPaintContext& context) const override;

private:
    std::shared_ptr<Frame> m_frame;
};
