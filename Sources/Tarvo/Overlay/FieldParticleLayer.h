#pragma once

#include "Tarvo/Overlay/FieldLayer.h"

#include "platform/layers/Layer.h"

#include <memory>

class FieldSpriteCache;

// One flake or drop of a field: an ordinary layer (contents, bounds,
// position, transform, animations) that draws its contents as a sprite
// scaled and turned once, ahead, instead of on every frame. Its contents
// must have the aspect of its bounds (the gravity is Resize).
class FieldParticleLayer final : public Layer
{
public:
    FieldParticleLayer(std::shared_ptr<FieldSpriteCache> sprites, std::shared_ptr<FieldLayer::Frame> frame);

    void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                     LayerPaintContext& context) const override;

private:
    std::shared_ptr<FieldSpriteCache> m_sprites;
    std::shared_ptr<FieldLayer::Frame> m_frame;
};
