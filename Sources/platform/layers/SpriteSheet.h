#pragma once

#include "platform/layers/EmitterCell.h"

#include <QImage>

#include <unordered_map>

// One emitter cell's picture, tinted once and kept ready at the sizes and
// angles it is drawn at, so drawing a particle is a plain blit. Sizes step
// by 5 %, angles by 7.5°; each variant is made on first use.
class SpriteSheet
{
public:
    explicit SpriteSheet(const EmitterCell& cell);

    // The picture at `factor` times its pixel size, turned by `angle`
    // radians counter-clockwise as seen on screen; null when too small to
    // show.
    const QImage& sprite(double factor, double angle);

    bool spins() const { return m_spins; }
    bool isEmpty() const { return m_base.isNull(); }

private:
    QImage make(int sizeStep, int angleStep) const;

    QImage m_base;
    bool m_spins = false;
    std::unordered_map<int, QImage> m_variants;
    QImage m_none;
};
