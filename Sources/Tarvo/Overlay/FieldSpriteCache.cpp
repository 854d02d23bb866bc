/*
 * Rounds scale and angle to steps, packs both into one key and draws a variant when its key is
 * first asked for. Variants are never removed and map nodes do not move, so a returned reference
 * holds as long as the cache.
 */
#include "Tarvo/Overlay/FieldSpriteCache.h"

#include "platform/layers/SpriteBlitter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double SizeStep = 1.05;
constexpr int AngleSteps = 360;
const double LogSizeStep = std::log(SizeStep);

} // namespace

FieldSpriteCache::FieldSpriteCache(const QImage& image)
    : m_base(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

const QImage& FieldSpriteCache::sprite(double factor, double angle)
{
    // Written as a negation so that NaN is turned away too.
    if (m_base.isNull() || !(factor > 0.0) || factor * std::max(m_base.width(), m_base.height()) < 0.75)
        return m_none;
    // A factor of 0.5 gives -14.2, so step -14, which make() turns back into about 0.505.
    const int sizeStep = std::clamp(int(std::lround(std::log(factor) / LogSizeStep)), -200, 60);
    const double turns = angle / (2.0 * std::numbers::pi);
    // A quarter turn clockwise is -0.25 turns, which floor brings to 0.75, so step 270. The
    // remainder folds a value rounded up to 360 back to 0.
    const int angleStep = int(std::lround((turns - std::floor(turns)) * AngleSteps)) % AngleSteps;
    // The offset keeps the first part positive, and angleStep stays below 360, so no two pairs
    // share a key.
    const int key = (sizeStep + 256) * AngleSteps + angleStep;
    auto it = m_variants.find(key);
    if (it == m_variants.end())
        it = m_variants.emplace(key, make(sizeStep, angleStep)).first;
    return it->second;
}

QImage FieldSpriteCache::make(int sizeStep, int angleStep) const
{
    const double factor = std::pow(SizeStep, sizeStep);
    const double w = m_base.width() * factor;
    const double h = m_base.height() * factor;
    // Screen y grows down, so a counter-clockwise turn is a negative angle.
    QTransform turn;
    turn.rotate(-360.0 * angleStep / AngleSteps);
    const QRectF box = turn.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
    const int width = std::max(1, int(std::ceil(box.width())) + (angleStep ? 2 : 0));
    const int height = std::max(1, int(std::ceil(box.height())) + (angleStep ? 2 : 0));
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The painter must end before padded() reads the picture, hence the inner block.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width / 2.0, height / 2.0);
        painter.setTransform(turn, true);
        painter.drawImage(QRectF(-w / 2.0, -h / 2.0, w, h), m_base);
    }
    return SpriteBlitter::padded(out);
}
