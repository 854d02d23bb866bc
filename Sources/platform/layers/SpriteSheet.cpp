/*
 * Turns an emitter cell's picture into tinted copies at fixed size and angle steps, so that a
 * particle costs a lookup and a blit. The constructor tints the base picture once; a lookup rounds
 * the factor and angle to their steps and makes that copy the first time it is asked for. The
 * tables get their full length at the first lookup that passes the size checks and are not resized
 * again, so a returned Variant pointer stays good while the sheet lives. Lookups write to these
 * tables without a lock, so a sheet must not be used from two threads at once.
 */
#include "platform/layers/SpriteSheet.h"

#include "platform/layers/SpriteBlitter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double SizeStep = 1.05;
constexpr int AngleSteps = 48;
// The steps span factors from about 0.00006 (1.05 to the power -200) to about 18.7 (1.05 to the
// power 60); a larger factor gets the picture of step 60.
constexpr int MinSizeStep = -200;
constexpr int MaxSizeStep = 60;
const double LogSizeStep = std::log(SizeStep);

} // namespace

SpriteSheet::SpriteSheet(const EmitterCell& cell)
    : m_spins(cell.spin != 0.0 || cell.spinRange != 0.0)
{
    if (cell.contents.isNull())
        return;
    m_base = cell.contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The cell's colour multiplies the picture; its alpha is applied per
    // particle, as it changes over the particle's life.
    const double r = std::clamp(cell.red, 0.0, 1.0);
    const double g = std::clamp(cell.green, 0.0, 1.0);
    const double b = std::clamp(cell.blue, 0.0, 1.0);
    if (r < 1.0 || g < 1.0 || b < 1.0) {
        for (int y = 0; y < m_base.height(); ++y) {
            // scanLine() detaches shared pixels first, so the cell's own picture keeps its
            // colours.
            auto* line = reinterpret_cast<QRgb*>(m_base.scanLine(y));
            for (int x = 0; x < m_base.width(); ++x) {
                const QRgb px = line[x];
                // The pixels are premultiplied: with factors of at most 1 no channel rounds above
                // its old value, so it still fits under the unchanged alpha.
                line[x] = qRgba(int(qRed(px) * r + 0.5), int(qGreen(px) * g + 0.5), int(qBlue(px) * b + 0.5),
                                qAlpha(px));
            }
        }
    }
}

const QImage& SpriteSheet::sprite(double factor, double angle)
{
    const Variant* found = variant(factor, angle);
    return found ? found->image : m_none;
}

const SpriteSheet::Variant* SpriteSheet::variant(double factor, double angle)
{
    // Written as a negation so that NaN is turned away along with zero and negative factors.
    if (m_base.isNull() || !(factor > 0.0))
        return nullptr;
    if (factor * std::max(m_base.width(), m_base.height()) < 0.75)
        return nullptr;
    // The size step is round(log(factor) / log(1.05)), clamped. Every
    // particle asks for one every frame, so instead of a logarithm: a close
    // guess from the float's exponent, settled against the steps' bounds.
    if (m_stepStarts.empty()) {
        m_stepStarts.resize(MaxSizeStep - MinSizeStep + 2);
        // Step n starts at 1.05 to the power n - 0.5, half a step below its own size.
        for (int n = MinSizeStep; n <= MaxSizeStep + 1; ++n)
            m_stepStarts[size_t(n - MinSizeStep)] = std::exp((n - 0.5) * LogSizeStep);
        m_variants.resize(size_t(MaxSizeStep - MinSizeStep + 1));
    }
    int exponent = 0;
    const double mantissa = std::frexp(factor, &exponent);
    // The logarithm of the mantissa as the first two terms of its atanh series. For factor 0.5, t
    // is -1/3 and the guess -0.6914 (exactly -0.6931); divided by 0.0488 that is -14.17, so step
    // -14.
    const double t = (mantissa - 1.0) / (mantissa + 1.0);
    const double approxLog = exponent * std::numbers::ln2 + 2.0 * t * (1.0 + t * t / 3.0);
    int sizeStep = std::clamp(int(std::floor(approxLog / LogSizeStep + 0.5)), MinSizeStep, MaxSizeStep);
    while (sizeStep < MaxSizeStep && factor >= m_stepStarts[size_t(sizeStep + 1 - MinSizeStep)])
        ++sizeStep;
    while (sizeStep > MinSizeStep && factor < m_stepStarts[size_t(sizeStep - MinSizeStep)])
        --sizeStep;
    int angleStep = 0;
    if (m_spins) {
        const double turns = angle / (2.0 * std::numbers::pi);
        // floor() also brings negative angles into 0 to 1: a quarter turn backwards is 0.75, step
        // 36. A fraction of 0.995 rounds to 48, which the modulo wraps to step 0.
        const double frac = turns - std::floor(turns);
        angleStep = int(frac * AngleSteps + 0.5) % AngleSteps;
    }
    auto& angles = m_variants[size_t(sizeStep - MinSizeStep)];
    if (!angles)
        angles = std::make_unique<Variant[]>(size_t(m_spins ? AngleSteps : 1));
    Variant& slot = angles[size_t(angleStep)];
    if (!slot.bits) {
        slot.image = make(sizeStep, angleStep);
        slot.bits = slot.image.constBits();
        slot.stride = slot.image.bytesPerLine();
        slot.bytes = slot.image.sizeInBytes();
        slot.size = slot.image.size();
        // The padding travels in the image's offset: x is the columns on the left, y the total of
        // both sides.
        slot.padLeft = slot.image.offset().x();
        slot.contentWidth = slot.image.width() - slot.image.offset().y();
    }
    return &slot;
}

QImage SpriteSheet::make(int sizeStep, int angleStep) const
{
    const double factor = std::pow(SizeStep, sizeStep);
    const int w = std::max(1, int(std::lround(m_base.width() * factor)));
    const int h = std::max(1, int(std::lround(m_base.height() * factor)));
    QImage scaled = (w == m_base.width() && h == m_base.height())
        ? m_base
        : m_base.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (angleStep == 0)
        return SpriteBlitter::padded(scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const double degrees = 360.0 * angleStep / AngleSteps;
    // Screen y grows down, so a counter-clockwise turn is a negative angle.
    QTransform turn;
    turn.rotate(-degrees);
    const QRectF box = turn.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
    // Room for the turned box and a pixel on each side for smoothed edges: 32 by 32 at 45° spans
    // 45.25, so 46 + 2 = 48.
    const int side = int(std::ceil(std::max(box.width(), box.height()))) + 2;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(side / 2.0, side / 2.0);
    p.rotate(-degrees);
    p.drawImage(QPointF(-w / 2.0, -h / 2.0), scaled);
    p.end();
    return SpriteBlitter::padded(out);
}
