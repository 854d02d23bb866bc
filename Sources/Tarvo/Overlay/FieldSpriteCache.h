#pragma once

#include <QImage>

#include <unordered_map>

// One particle picture of a field, kept ready at the sizes and turns it is
// drawn at, each in a box just large enough for it (a thin turned rain
// streak stays thin, instead of filling a square). Sizes step by 5 %, turns
// by one degree; each variant is made on first use.
class FieldSpriteCache
{
public:
    explicit FieldSpriteCache(const QImage& image);

    // The picture at `factor` times its pixel size, turned by `angle`
    // radians counter-clockwise as seen on screen, padded for the blitter
    // (place it with SpriteBlitter::topLeftFor); null when too small to show.
    const QImage& sprite(double factor, double angle);

    bool isEmpty() const { return m_base.isNull(); }
    int variantCount() const { return int(m_variants.size()); }

private:
    QImage make(int sizeStep, int angleStep) const;

    QImage m_base;
    std::unordered_map<int, QImage> m_variants;
    QImage m_none;
};
