#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>

// Draws premultiplied sprites straight into a 32-bit image, for the many
// small, untransformed blits of a particle frame where a QPainter call per
// particle costs more than the pixels. Made for one frame: the target must
// not change or be copied while the blitter lives.
class SpriteBlitter
{
public:
    // Whether `target` can be drawn into directly.
    static bool supports(const QImage& target);

    // `sprite` widened with transparent columns to a multiple of four pixels
    // (as evenly on both sides as can be), which the blit runs fastest on.
    static QImage padded(const QImage& sprite);

    // Where to blit a padded sprite so that what it shows is centred on
    // `centre` (device pixels).
    static QPoint topLeftFor(const QImage& sprite, const QPointF& centre);

    // The alpha (0..256) a blit at `opacity` multiplies the sprite by.
    static quint32 alphaFor(double opacity) { return quint32(std::clamp(opacity, 0.0, 1.0) * 256.0 + 0.5); }
    // A number naming what a blit of the picture with `pictureKey` (its
    // QImage::cacheKey()) at `topLeft` and `opacity` puts down: two blits
    // with the same number into the same rectangle give the same pixels.
    // Never 0; odd for an additive blit (whose order among others does not
    // matter).
    static quint64 look(qint64 pictureKey, const QPoint& topLeft, double opacity, bool additive);

    // Draws into `target` within `clip` (target pixels).
    SpriteBlitter(QImage& target, const QRect& clip);

    // Asks the memory system for the target rows a later blit will touch:
    // particles land at scattered places, so the rows are rarely cached and
    // fetching several sprites' rows at once hides most of the wait.
    // With `source`, the sprite's own pixels too (worth it where sprites come
    // in many variants, as turning ones do).
    void prefetch(const QImage& sprite, const QPoint& topLeft, bool source) const
    {
        prefetch(sprite.constBits(), sprite.sizeInBytes(), sprite.size(), topLeft, source);
    }
    // The same for a sprite given by its pixels (`bytes` of them) and size.
    void prefetch(const uchar* spriteBits, qsizetype bytes, const QSize& spriteSize, const QPoint& topLeft,
                  bool source) const
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (source) {
            for (qsizetype at = 0; at < bytes; at += 64)
                asm volatile("prefetcht0 %0" : : "m"(spriteBits[at]));
        }
        const int top = std::max(topLeft.y(), m_clip.top());
        const int bottom = std::min(topLeft.y() + spriteSize.height() - 1, m_clip.bottom());
        const int left = std::clamp(topLeft.x(), m_clip.left(), m_clip.right());
        const int right = std::clamp(topLeft.x() + spriteSize.width() - 1, m_clip.left(), m_clip.right());
        for (int y = top; y <= bottom; ++y) {
            const uchar* row = m_bits + y * m_stride;
            // As an asm statement: a loop of nothing but prefetch builtins
            // is dropped by the optimiser as having no effect.
            asm volatile("prefetcht0 %0" : : "m"(row[left * 4]));
            asm volatile("prefetcht0 %0" : : "m"(row[right * 4]));
        }
#else
        (void)spriteBits;
        (void)bytes;
        (void)spriteSize;
        (void)topLeft;
        (void)source;
#endif
    }

    // One blit without keeping a blitter.
    static void blit(QImage& target, const QRect& clip, const QImage& sprite, const QPoint& topLeft,
                     double opacity, bool additive)
    {
        SpriteBlitter(target, clip).blit(sprite, topLeft, opacity, additive);
    }

    // Source-over (or additive) blend of `sprite` at `topLeft` with
    // `opacity` (0..1).
    void blit(const QImage& sprite, const QPoint& topLeft, double opacity, bool additive);
    // The same for a premultiplied sprite given by its pixels, row stride
    // (bytes) and size; returns the target pixels drawn into (empty when
    // none).
    QRect blit(const uchar* spriteBits, qsizetype spriteStride, const QSize& spriteSize, const QPoint& topLeft,
               double opacity, bool additive);

private:
    void blendRow(quint32* dst, const quint32* src, int n, quint32 alpha, bool additive) const;

    uchar* m_bits;
    qsizetype m_stride;
    QRect m_clip;
    bool m_opaque;
    bool m_avx2 = false;
};
