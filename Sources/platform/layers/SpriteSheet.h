#pragma once

#include "platform/layers/EmitterCell.h"

#include <QImage>

#include <memory>
#include <vector>

// One emitter cell's picture, tinted once and kept ready at the sizes and
// angles it is drawn at, so drawing a particle is a plain blit. Sizes step
// by 5 %, angles by 7.5°; each variant is made on first use.
class SpriteSheet
{
public:
    explicit SpriteSheet(const EmitterCell& cell);

    // One ready variant with what a blit needs read out once, so a frame of
    // particles calls no QImage accessor per particle.
    struct Variant
    {
        QImage image;             // padded (see SpriteBlitter::padded)
        const uchar* bits = nullptr;  // null until made
        qsizetype stride = 0;
        qsizetype bytes = 0;
        QSize size;
        int padLeft = 0;          // transparent columns on the left
        int contentWidth = 0;     // width without the padding
    };

    // The picture at `factor` times its pixel size, turned by `angle`
    // radians counter-clockwise as seen on screen; null when too small to
    // show.
    const QImage& sprite(double factor, double angle);
    // The same picture as a variant; null when too small to show.
    const Variant* variant(double factor, double angle);

    bool spins() const { return m_spins; }
    bool isEmpty() const { return m_base.isNull(); }

private:
    QImage make(int sizeStep, int angleStep) const;

    QImage m_base;
    bool m_spins = false;
    // By size step, then angle step; each made on first use.
    // Angles of one size lie side by side: a frame looks up many of them.
    std::vector<std::unique_ptr<Variant[]>> m_variants;
    // Size steps start where the factor reaches these bounds (see variant()).
    std::vector<double> m_stepStarts;
    QImage m_none;
};
