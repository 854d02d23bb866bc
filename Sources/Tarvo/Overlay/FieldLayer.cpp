/*
 * Prepares a shared Frame once per drawing pass; the particles drawn after it add their blits, and
 * the one that reaches the expected count puts them all down. Each early return in drawContent
 * leaves the target null, which sends the particles through the painter instead.
 */
#include "Tarvo/Overlay/FieldLayer.h"

#include "platform/layers/LayerPaintContext.h"
#include "platform/layers/SpriteBlitter.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

FieldLayer::FieldLayer()
    : m_frame(std::make_shared<Frame>())
{
}

void FieldLayer::drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                             LayerPaintContext& context) const
{
    Layer::drawContent(painter, p, localTime, context);
    Frame& frame = *m_frame;
    frame.mediaTime = context.mediaTime;
    frame.target = nullptr;
    frame.blits.clear();
    // The painter skips a hidden or transparent particle before it draws;
    // particles animate no opacity, so their model values tell.
    frame.expected = 0;
    for (const LayerPtr& particle : sublayers()) {
        if (!particle->isHidden() && particle->opacity() > 0.0)
            ++frame.expected;
    }
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    if (!SpriteBlitter::supports(*image))
        return;
    QRect clip = image->rect();
    if (painter.hasClipping()) {
        const QRegion region = painter.deviceTransform().map(painter.clipRegion());
        // The blitter takes one rectangle as its clip, so a region of several cannot be kept to
        // here.
        if (region.rectCount() > 1)
            return;
        clip &= region.boundingRect();
    }
    // The system clip is already in device pixels, unlike the painter's, and an empty one means no
    // limit.
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() > 1)
            return;
        clip &= system.boundingRect();
    }
    frame.target = image;
    frame.clip = clip;
}

void FieldLayer::Frame::add(const QImage& sprite, QPoint topLeft, double opacity)
{
    // Only the sprite's address is kept, so the picture must stay in place until flush().
    blits.push_back({&sprite, topLeft, opacity});
    if (blits.size() >= expected)
        flush();
}

void FieldLayer::Frame::flush()
{
    if (!target || blits.empty())
        return;
    // Stable: particles at one height overlap in the same order every frame.
    std::stable_sort(blits.begin(), blits.end(),
                     [](const Blit& a, const Blit& b) { return a.topLeft.y() < b.topLeft.y(); });
    SpriteBlitter blitter(*target, clip);
    constexpr size_t Ahead = 4;
    for (size_t i = 0; i < blits.size(); ++i) {
        // With ten blits, blit 0 fetches the rows of blit 4, and blits 6 to 9 have nothing left to
        // fetch ahead.
        if (i + Ahead < blits.size())
            blitter.prefetch(*blits[i + Ahead].sprite, blits[i + Ahead].topLeft, false);
        blitter.blit(*blits[i].sprite, blits[i].topLeft, blits[i].opacity, false);
    }
    blits.clear();
}
