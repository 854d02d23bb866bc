/*
 * Blends 32-bit premultiplied sprites straight into a QImage's pixels, source-over or additively,
 * at a given opacity. padded can first widen a sprite to a multiple of four pixels, and topLeftFor
 * allows for that padding when it places the sprite by its centre. blit clips the sprite and hands
 * each visible row to blendRow, which goes from wide steps to narrow ones: eight pixels with AVX2,
 * four with SSE2, then single pixels.
 */
#include "platform/layers/SpriteBlitter.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TARVO_HAVE_AVX2_PATH 1
#endif

namespace {

// Multiplies all four 8-bit channels of x by a (0..256), two at a time.
inline quint32 byteMul(quint32 x, quint32 a)
{
    // The two channels sit 16 bits apart, so a product has 16 bits of room: 255 * 256 = 0xff00
    // still fits and cannot carry into its neighbour. A channel of 200 with a = 128 gives 25600 >>
    // 8 = 100.
    quint32 t = (x & 0xff00ff) * a;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x & 0xff00ff00;
    return x | t;
}

// x * a / 255 for a in 0..255, rounded, channel-wise.
inline quint32 byteMul255(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    // Adding the product's own high byte and 128 before the shift gives a rounded division by 255
    // without dividing: 200 * 128 becomes (25600 + 100 + 128) >> 8 = 100. The largest sum, 65025 +
    // 254 + 128, still fits in 16 bits.
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

inline quint32 addSaturate(quint32 a, quint32 b)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Channels are summed apart and capped, alpha included, so 200 + 100 gives 255 and does
        // not spill into the next channel.
        const quint32 s = ((a >> shift) & 0xff) + ((b >> shift) & 0xff);
        out |= std::min<quint32>(s, 255) << shift;
    }
    return out;
}

#if defined(TARVO_HAVE_AVX2_PATH)
// Eight pixels at a time where the processor has AVX2 (chosen at run time);
// returns how many pixels of the row it did.
__attribute__((target("avx2"))) int blendRowAvx2(quint32* dst, const quint32* src, int n, quint32 alpha,
                                                 bool additive, quint32 opaqueBits)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaLanes = _mm256_set1_epi16(short(alpha));
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i opaque = _mm256_set1_epi32(int(opaqueBits));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        // Eight all-zero pixels change nothing in either mode, so the destination is not even
        // read.
        if (_mm256_testz_si256(s8, s8))
            continue;
        const __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
        // Unpacking works within each 128-bit half, and so does the later packus, so the pixels
        // come back in their order without a permute.
        __m256i sLo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s8, zero), alphaLanes), 8);
        __m256i sHi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s8, zero), alphaLanes), 8);
        if (additive) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                                _mm256_or_si256(_mm256_adds_epu8(_mm256_packus_epi16(sLo, sHi), d8), opaque));
            continue;
        }
        // Lane 3 of each pixel is its alpha. The shuffles copy it over all four lanes, so every
        // channel is weighted by 255 minus the source alpha after scaling by the opacity.
        const __m256i invLo = _mm256_sub_epi16(
            full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
        const __m256i invHi = _mm256_sub_epi16(
            full, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
        __m256i dLo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d8, zero), invLo), half);
        __m256i dHi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d8, zero), invHi), half);
        dLo = _mm256_srli_epi16(_mm256_add_epi16(dLo, _mm256_srli_epi16(dLo, 8)), 8);
        dHi = _mm256_srli_epi16(_mm256_add_epi16(dHi, _mm256_srli_epi16(dHi, 8)), 8);
        sLo = _mm256_add_epi16(sLo, dLo);
        sHi = _mm256_add_epi16(sHi, dHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x),
                            _mm256_or_si256(_mm256_packus_epi16(sLo, sHi), opaque));
    }
    return x;
}

bool hasAvx2()
{
    // The processor is asked once; later blitters reuse the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

QImage SpriteBlitter::padded(const QImage& sprite)
{
    // A width of 30 gives pad 2, a width of 29 gives pad 3, and a multiple of four gives 0.
    const int pad = (4 - sprite.width() % 4) % 4;
    if (pad == 0 || sprite.isNull()) {
        QImage same = sprite;
        // topLeftFor reads the offset as padding, so an offset the sprite already had must be
        // cleared.
        same.setOffset(QPoint(0, 0));
        return same;
    }
    QImage out(sprite.width() + pad, sprite.height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; the padding columns must be zero so that blending
    // them changes nothing.
    out.fill(Qt::transparent);
    const int left = pad / 2;
    for (int y = 0; y < sprite.height(); ++y) {
        const auto* src = reinterpret_cast<const quint32*>(sprite.constScanLine(y));
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y)) + left;
        std::copy(src, src + sprite.width(), dst);
    }
    // Remembers the left padding (x) and the whole padding (y).
    out.setOffset(QPoint(left, pad));
    return out;
}

// Condenses what decides a drawn sprite's appearance into one number. Opacities that alphaFor maps
// to the same alpha count as equal.
quint64 SpriteBlitter::look(qint64 pictureKey, const QPoint& topLeft, double opacity, bool additive)
{
    // The low bits keep the blending and make the number nonzero.
    const quint64 hash = quint64(qHashMulti(0, pictureKey, topLeft.x(), topLeft.y(), alphaFor(opacity)));
    // The shift drops the hash's top two bits to make room: the low bits are 2 for normal and 3
    // for additive blending, even when the hash is 0.
    return (hash << 2) | 2u | (additive ? 1u : 0u);
}

bool SpriteBlitter::supports(const QImage& target)
{
    // Both formats store a pixel in 32 bits, which the quint32 row access relies on.
    return target.format() == QImage::Format_ARGB32_Premultiplied || target.format() == QImage::Format_RGB32;
}

// Keeps a raw pointer to the target's pixels, so the image must outlive the blitter and keep its
// buffer meanwhile. Intersecting the clip with the image's rectangle is what keeps blit's writes
// in bounds.
SpriteBlitter::SpriteBlitter(QImage& target, const QRect& clip)
    : m_bits(target.bits()),
      m_stride(target.bytesPerLine()),
      m_clip(clip.intersected(target.rect())),
      m_opaque(target.format() == QImage::Format_RGB32)
{
#if defined(TARVO_HAVE_AVX2_PATH)
    m_avx2 = hasAvx2();
#endif
}

QPoint SpriteBlitter::topLeftFor(const QImage& sprite, const QPointF& centre)
{
    // Expects a sprite from padded. One 30 wide, padded to 32, has offset (1, 2): centred at x =
    // 100 its content starts at 85, so the padded image starts at 84.
    const QPoint pad = sprite.offset();
    const double contentWidth = sprite.width() - pad.y();
    return QPoint(int(std::lround(centre.x() - contentWidth / 2.0)) - pad.x(),
                  int(std::lround(centre.y() - sprite.height() / 2.0)));
}

void SpriteBlitter::blit(const QImage& sprite, const QPoint& topLeft, double opacity, bool additive)
{
    blit(sprite.constBits(), sprite.bytesPerLine(), sprite.size(), topLeft, opacity, additive);
}

// Returns the target rectangle it blended over, or an empty one when the sprite lies outside the
// clip or its alpha is 0.
QRect SpriteBlitter::blit(const uchar* spriteBits, qsizetype spriteStride, const QSize& spriteSize,
                          const QPoint& topLeft, double opacity, bool additive)
{
    const QRect area = QRect(topLeft, spriteSize).intersected(m_clip);
    if (area.isEmpty())
        return {};
    const quint32 alpha = alphaFor(opacity);
    if (alpha == 0)
        return {};
    // Skips the clipped part of the sprite: with topLeft.x() = -3 and a clip starting at 0,
    // reading starts at sprite column 3.
    const int sx0 = area.x() - topLeft.x();
    const int sy0 = area.y() - topLeft.y();
    for (int row = 0; row < area.height(); ++row) {
        const auto* src = reinterpret_cast<const quint32*>(spriteBits + (sy0 + row) * spriteStride) + sx0;
        auto* dst = reinterpret_cast<quint32*>(m_bits + (area.y() + row) * m_stride) + area.x();
        blendRow(dst, src, area.width(), alpha, additive);
    }
    return area;
}

void SpriteBlitter::blendRow(quint32* dst, const quint32* src, int n, quint32 alpha, bool additive) const
{
    int x = 0;
#if defined(TARVO_HAVE_AVX2_PATH)
    // Each stage resumes at the x where the last one stopped: a row of 15 is done as 8, then 4,
    // then 3 single pixels.
    if (m_avx2)
        x = blendRowAvx2(dst, src, n, alpha, additive, m_opaque ? 0xff000000u : 0u);
#endif
#if defined(__SSE2__)
    if (!additive) {
        // Four pixels at a time in 16-bit lanes:
        //   s = src * alpha / 256;  d = s + d * (255 - s.a) / 255
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaLanes = _mm_set1_epi16(short(alpha));
        const __m128i full = _mm_set1_epi16(255);
        const __m128i half = _mm_set1_epi16(128);
        const __m128i opaqueBits = _mm_set1_epi32(m_opaque ? int(0xff000000) : 0);
        for (; x + 4 <= n; x += 4) {
            const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(s8, zero)) == 0xffff)
                continue;
            const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            __m128i sLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s8, zero), alphaLanes), 8);
            __m128i sHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s8, zero), alphaLanes), 8);
            const __m128i invLo = _mm_sub_epi16(
                full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
            const __m128i invHi = _mm_sub_epi16(
                full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3)));
            __m128i dLo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d8, zero), invLo), half);
            __m128i dHi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d8, zero), invHi), half);
            dLo = _mm_srli_epi16(_mm_add_epi16(dLo, _mm_srli_epi16(dLo, 8)), 8);
            dHi = _mm_srli_epi16(_mm_add_epi16(dHi, _mm_srli_epi16(dHi, 8)), 8);
            sLo = _mm_add_epi16(sLo, dLo);
            sHi = _mm_add_epi16(sHi, dHi);
            const __m128i out = _mm_or_si128(_mm_packus_epi16(sLo, sHi), opaqueBits);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
        }
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alphaLanes = _mm_set1_epi16(short(alpha));
        const __m128i opaqueBits = _mm_set1_epi32(m_opaque ? int(0xff000000) : 0);
        for (; x + 4 <= n; x += 4) {
            const __m128i s8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i d8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            const __m128i sLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s8, zero), alphaLanes), 8);
            const __m128i sHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s8, zero), alphaLanes), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                             _mm_or_si128(_mm_adds_epu8(_mm_packus_epi16(sLo, sHi), d8), opaqueBits));
        }
    }
#endif
    for (; x < n; ++x) {
        quint32 s = src[x];
        if (s == 0)
            continue;
        // An alpha of 256 means full opacity, for which byteMul would return s unchanged.
        if (alpha < 256)
            s = byteMul(s, alpha);
        if (additive) {
            dst[x] = addSaturate(s, dst[x]);
        } else {
            const quint32 inverse = 255 - (s >> 24);
            // The plain addition cannot carry between channels as long as the sprite is
            // premultiplied: no source channel exceeds its alpha, and the scaled destination is at
            // most 255 minus that alpha.
            dst[x] = s + byteMul255(dst[x], inverse);
        }
        if (m_opaque)
            dst[x] |= 0xff000000;
    }
}
