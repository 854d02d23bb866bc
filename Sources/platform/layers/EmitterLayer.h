#pragma once

#include "platform/layers/EmitterCell.h"
#include "platform/layers/Layer.h"
#include "platform/layers/SpriteSheet.h"

#include <QPointF>
#include <QSizeF>

#include <deque>
#include <memory>
#include <vector>


// Particles born from a point, a line or a rectangle. The simulation is a
// closed form of (seed, cell, birth index, time): the particles shown at a
// local time are the same whenever that time is drawn, whatever frames came
// before, and a frame costs only the live particles.
//
// Emission starts when the layer joins a hosted tree (or is first drawn);
// changing the layer's birthRate later takes effect from that moment on, so
// setting it to 0 stops births while the particles already born live on.
class EmitterLayer final : public Layer
{
public:
    enum class Shape { Point, Line, Rectangle };
    // Line: on the line whatever the mode. Rectangle: Outline on its edges,
    // Surface or Volume anywhere inside, Points on its corners.
    enum class Mode { Points, Outline, Surface, Volume };
    // Additive adds light (for glows); Unordered draws source-over.
    enum class RenderMode { Unordered, Additive };

    struct Particle
    {
        int cell = 0;
        quint64 index = 0;       // birth index within its cell
        double birthTime = 0.0;  // local time
        QPointF position;        // in the layer's bounds space
        double scale = 1.0;
        double angle = 0.0;      // radians, counter-clockwise
        double alpha = 1.0;
    };

    EmitterLayer();
    ~EmitterLayer() override;

    static std::shared_ptr<EmitterLayer> create() { return std::make_shared<EmitterLayer>(); }

    Shape emitterShape() const { return m_shape; }
    void setEmitterShape(Shape shape);
    Mode emitterMode() const { return m_mode; }
    void setEmitterMode(Mode mode);
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode);
    QPointF emitterPosition() const { return m_emitterPosition; }
    void setEmitterPosition(const QPointF& position);
    QSizeF emitterSize() const { return m_emitterSize; }
    void setEmitterSize(const QSizeF& size);
    quint32 seed() const { return m_seed; }
    void setSeed(quint32 seed);

    // Multiplier of every cell's birth rate (1 by default).
    double birthRate() const { return m_birthRate; }
    void setBirthRate(double rate);

    const std::vector<EmitterCell>& cells() const { return m_cells; }
    // Replacing the cells restarts the emission.
    void setCells(const std::vector<EmitterCell>& cells);

    // The live particles at local time `localTime`, oldest first per cell.
    std::vector<Particle> particlesAt(double localTime) const;
    // Same, into a reused buffer (no allocation once it is large enough).
    void particlesAt(double localTime, std::vector<Particle>& out) const;
    int particleCountAt(double localTime) const;
    // Local time emission started at, or NaN while not started.
    double emissionStart() const { return m_start; }

    bool isAnimatingAt(double localTime) const override;
    void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                     LayerPaintContext& context) const override;
    void resolvePendingTimes(double localTime) override;

private:
    struct RateSegment
    {
        double start = 0.0;       // local time
        double rate = 0.0;        // layer multiplier from here on
        double integral = 0.0;    // ∫ rate from emission start to `start`
    };

    // What a particle is at its birth.
    struct Birth
    {
        quint64 index = 0;
        double time = 0.0;
        double life = 0.0;
        double x = 0.0, y = 0.0;
        double vx = 0.0, vy = 0.0;
        double scale = 1.0;
        double spin = 0.0;
    };

    Birth birthOf(size_t cell, quint64 index, double phase, quint64 cellBase) const;
    double integralAt(double t) const;
    double timeForIntegral(double integral) const;
    double maxLifetime(const EmitterCell& cell) const;
    void restart();

    Shape m_shape = Shape::Point;
    Mode m_mode = Mode::Volume;
    RenderMode m_renderMode = RenderMode::Unordered;
    QPointF m_emitterPosition;
    QSizeF m_emitterSize;
    quint32 m_seed = 0;
    double m_birthRate = 1.0;
    std::vector<EmitterCell> m_cells;
    double m_start;                         // NaN until started
    std::vector<RateSegment> m_segments;    // from m_start on
    mutable std::vector<std::unique_ptr<SpriteSheet>> m_sprites;   // per cell
    mutable std::vector<std::deque<Birth>> m_births;   // per cell, the live window
    mutable std::vector<Particle> m_scratch;
    struct Blit
    {
        const SpriteSheet::Variant* sprite;
        // Copied from the variant: the blits read them far from the lookup.
        const uchar* bits;
        qsizetype stride;
        qsizetype bytes;
        QSize size;
        QPoint topLeft;
        double opacity;
        bool turns;
    };
    mutable std::vector<int> m_rowStarts;
    mutable std::vector<int> m_rowOf;
    mutable std::vector<quint32> m_order;
    mutable std::vector<Blit> m_blits;
};
