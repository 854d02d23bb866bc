#pragma once

#include "platform/layers/LayerPaintContext.h"

#include <QRect>
#include <QSizeF>

#include <vector>

class DeferredClear;
class Layer;
class QPainter;

// Draws a layer tree into a QPainter at a media time. The tree's y-up points
// are flipped to the painter's y-down space once, at the root: the root's
// superlayer space is a view of `viewSize` points whose lower-left corner is
// the painter's (0, viewSize.height). The painter's own transform (device
// pixel ratio, translations) applies on top.
class LayerPainter
{
public:
    // Returns the frame's counters.
    static LayerPaintContext paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                   double mediaTime);
    // The same, appending to `particleRects` where emitters drew their
    // particles, and clearing `pendingClear` as the drawing goes (see
    // LayerPaintContext); either may be null.
    static LayerPaintContext paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                   double mediaTime, std::vector<QRect>* particleRects,
                                   DeferredClear* pendingClear = nullptr);
    // The same, drawing one pass of the tree (see LayerPaintContext::Pass),
    // and appending to `particleLooks` what each particle rectangle holds.
    static LayerPaintContext paint(QPainter& painter, Layer& root, const QSizeF& viewSize,
                                   double mediaTime, std::vector<QRect>* particleRects,
                                   DeferredClear* pendingClear, LayerPaintContext::Pass pass,
                                   std::vector<quint64>* particleLooks = nullptr);

    // The y-up to y-down flip for a view of `viewHeight` points.
    static QTransform flip(double viewHeight);

private:
    struct Painter;
};
