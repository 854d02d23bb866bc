/*
 * Turns the snow of one cap into loose grains and carries them until they are gone. A throw adds
 * grains and their hidden layers, a field update replaces what they can land on, and each advance
 * steps the grains against that field, then copies their state to the layers. Grains and layers
 * sit in two parallel vectors, so whatever adds or removes an entry must do it in both.
 */
#include "Tarvo/Snow/WindowAvalancheGrains.h"

#include "core/RandomSource.h"

#include "platform/layers/Transaction.h"

#include <algorithm>

namespace {

// Two advances this far apart (a stall, a sleep) end the avalanche.
constexpr double stallGap = 0.15;

// The shape scales with the grain: size 10 gives a layer 12.8 wide and 10 high with a corner
// radius of 3.4.
LayerPtr makeGrainLayer(double size, Point at)
{
    LayerPtr layer = Layer::create();
    layer->setName(QStringLiteral("avalanche grain"));
    layer->setBounds(QRectF(0.0, 0.0, 1.28 * size, size));
    layer->setCornerRadius(0.34 * size);
    layer->setBackgroundColor(QColor::fromRgbF(0.96f, 0.98f, 1.0f, 1.0f));
    layer->setBorderColor(QColor::fromRgbF(0.57f, 0.69f, 0.87f, 0.55f));
    layer->setBorderWidth(0.6);
    layer->setPosition(QPointF(at.x, at.y));
    // Shown from the first step on, once its visibility is known.
    layer->setHidden(true);
    return layer;
}

} // namespace

// The source is held by reference, so one that is passed in must outlive this object.
WindowAvalancheGrains::WindowAvalancheGrains(RandomSource* random)
    : m_random(random ? *random : RandomSource::system())
{
}

WindowAvalancheGrains::~WindowAvalancheGrains()
{
    // The host was given these layers too, so they are taken out of it explicitly.
    clear();
}

bool WindowAvalancheGrains::start(Layer* host, std::optional<Rect> windowFrame, std::span<const SnowCap> geometry,
                                  uint32_t id, Point delta, Point pointer, double now)
{
    if (!host || !windowFrame)
        return false;
    const auto cap = std::find_if(geometry.begin(), geometry.end(), [id](const SnowCap& c) { return c.id == id; });
    if (cap == geometry.end())
        return false;

    // Caps use view coordinates: with the window at x 1920, a global pointer at 2000 becomes 80.
    const double pointerX = pointer.x - windowFrame->minX();
    const std::vector<WindowAvalanche::Launch> launches = WindowAvalanche::launch(*cap, delta, pointerX, m_random);
    if (launches.empty())
        return false;

    // Without this reset the next advance would measure from an older step, and a gap of 0.15 s or
    // more would clear the new grains at once.
    m_time = now;
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    m_grains.reserve(m_grains.size() + launches.size());
    m_layers.reserve(m_layers.size() + launches.size());
    for (const WindowAvalanche::Launch& launch : launches) {
        LayerPtr layer = makeGrainLayer(launch.size, launch.grain.point);
        host->addSublayer(layer);
        m_grains.push_back(launch.grain);
        m_layers.push_back(std::move(layer));
    }
    return true;
}

void WindowAvalancheGrains::updateField(std::span<const SnowCap> geometry,
                                        std::span<const WindowSnowGeometry::Surface> tracked, const Rect& screen,
                                        std::optional<Rect> dock, double floorY)
{
    m_field = WindowAvalanche::makeField(geometry, tracked, screen, dock, floorY);
}

bool WindowAvalancheGrains::advance(double now)
{
    const double elapsed = now - m_time;
    m_time = now;
    if (elapsed >= stallGap) {
        clear();
        return false;
    }

    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    // The callback's index is applied to the layers as they stand after earlier removals, so it
    // must match the grain's place at that moment.
    WindowAvalanche::step(m_grains, m_field, elapsed, [this](size_t index) {
        m_layers[index]->removeFromSuperlayer();
        m_layers.erase(m_layers.begin() + std::ptrdiff_t(index));
    });

    for (size_t i = 0; i < m_grains.size(); ++i) {
        const WindowAvalanche::Grain& grain = m_grains[i];
        Layer& layer = *m_layers[i];
        const QPointF position(grain.point.x, grain.point.y);
        // A resting grain costs no repaint.
        if (layer.position() != position)
            layer.setPosition(position);
        // Tested after the step, so it goes by the grain's new point and support.
        layer.setHidden(!m_field.isVisible(grain.point, grain.support));
        const double opacity = grain.opacity();
        if (layer.opacity() != opacity)
            layer.setOpacity(opacity);
    }
    return !m_grains.empty();
}

void WindowAvalancheGrains::clear()
{
    for (const LayerPtr& layer : m_layers)
        layer->removeFromSuperlayer();
    m_layers.clear();
    m_grains.clear();
}
