#include "platform/layers/SpriteSheet.h"

#include "platform/layers/SpriteBlitter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double SizeStep = 1.05;
constexpr int AngleSteps = 48;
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
            auto* line = reinterpret_cast<QRgb*>(m_base.scanLine(y));
            for (int x = 0; x < m_base.width(); ++x) {
                const QRgb px = line[x];
                line[x] = qRgba(int(qRed(px) * r + 0.5), int(qGreen(px) * g + 0.5), int(qBlue(px) * b + 0.5),
                                qAlpha(px));
            }
        }
    }
}

const QImage& SpriteSheet::sprite(double factor, double angle)
{
    if (m_base.isNull() || !(factor > 0.0))
        return m_none;
    if (factor * std::max(m_base.width(), m_base.height()) < 0.75)
        return m_none;
    const int sizeStep = std::clamp(int(std::lround(std::log(factor) / LogSizeStep)), -200, 60);
    int angleStep = 0;
    if (m_spins) {
        const double turns = angle / (2.0 * std::numbers::pi);
        const double frac = turns - std::floor(turns);
        angleStep = int(std::lround(frac * AngleSteps)) % AngleSteps;
    }
    const int key = (sizeStep + 256) * AngleSteps + angleStep;
    auto it = m_variants.find(key);
    if (it == m_variants.end())
        it = m_variants.emplace(key, make(sizeStep, angleStep)).first;
    return it->second;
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
