#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

// What a layer shows at one moment: its model values with its running
// animations applied.
struct LayerPresentation
{
    QPointF position;
    QSizeF boundsSize;
    double opacity = 1.0;
    QTransform transform;           // affine, about the anchor point
    // Cross-fade of contents: while `fading`, `fadeFrom` is shown at
    // 1 - fadeProgress under the current contents at fadeProgress.
    bool fading = false;
    double fadeProgress = 1.0;
    QImage fadeFrom;
};
