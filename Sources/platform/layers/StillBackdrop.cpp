/*
 * Keeps a painted picture of the still layers under moving particles and repaints it when they
 * change. Each update walks the tree in sublayer order, which both decides whether the tree
 * qualifies and collects a signature of layer addresses and display generations. A signature, size
 * and ratio equal to the last ones mean the picture can be kept; otherwise it is painted anew. A
 * tree that fails the walk, or has no emitter or particle group, loses its picture.
 */
#include "platform/layers/StillBackdrop.h"

#include "platform/layers/EmitterLayer.h"
#include "platform/layers/GradientLayer.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerPainter.h"
#include "platform/layers/LayerPresentation.h"
#include "platform/layers/ShapeLayer.h"

#include <QPainter>

#include <typeinfo>

bool StillBackdrop::update(Layer& root, const QSizeF& viewSize, const QSize& pixels, double ratio, double mediaTime)
{
    m_remade = false;
    m_next.clear();
    bool seenEmitter = false;
    if (!walk(root, mediaTime, seenEmitter, m_next) || !seenEmitter) {
        clear();
        return false;
    }
    if (m_next == m_signature && m_image.size() == pixels && m_image.devicePixelRatio() == ratio)
        return true;
    if (m_image.size() != pixels)
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    // The image may be a reused one, and painting over the old picture would leave it showing
    // through transparent parts.
    m_image.fill(Qt::transparent);
    {
        QPainter painter(&m_image);
        LayerPainter::paint(painter, root, viewSize, mediaTime, nullptr, nullptr, LayerPaintContext::Pass::Still);
    }
    // Swapped rather than copied, so both vectors keep their memory for the next frame's walk.
    std::swap(m_signature, m_next);
    m_remade = true;
    return true;
}

void StillBackdrop::clear()
{
    m_image = QImage();
    m_signature.clear();
}

bool StillBackdrop::walk(const Layer& layer, double parentTime, bool& seenEmitter,
                         std::vector<quint64>& signature) const
{
    // The address makes an added, removed or reordered layer show up in the signature even when no
    // generation differs.
    signature.push_back(quint64(reinterpret_cast<quintptr>(&layer)));
    if (layer.isHidden()) {
        signature.push_back(layer.displayGeneration());
        return true;
    }
    const bool emitter = dynamic_cast<const EmitterLayer*>(&layer) != nullptr;
    if (emitter || layer.isParticleGroup()) {
        // Its own changes only change its particles, drawn every frame; it
        // must draw nothing itself (an emitter has no sublayers either).
        const QColor background = layer.backgroundColor();
        // Set for the whole rest of the walk, across branches: whatever is visited later lies
        // above these particles.
        seenEmitter = true;
        return (!emitter || layer.sublayers().empty()) && layer.contents().isNull() && !layer.mask()
            && !(background.isValid() && background.alpha() > 0) && layer.borderWidth() <= 0.0
            && layer.shadowOpacity() <= 0.0 && layer.zPosition() == 0.0;
    }
    // Other kinds of layer may draw something new every frame from their
    // own state, unseen here.
    const std::type_info& kind = typeid(layer);
    // An exact type match, unlike the cast above: a subclass of Layer could override its drawing,
    // so it is refused.
    if (kind != typeid(Layer) && kind != typeid(GradientLayer) && kind != typeid(ShapeLayer))
        return false;
    if (layer.hasAnimations() || layer.mask() || layer.zPosition() != 0.0)
        return false;
    signature.push_back(layer.displayGeneration());
    const double local = layer.localFromParentTime(parentTime);
    // An invisible layer hides its whole subtree, so emitters in it do not count and its sublayers
    // stay out of the signature.
    if (layer.presentationAtLocalTime(local).opacity <= 0.0)
        return true;
    if (seenEmitter) {
        // Above the particles, a still layer must draw nothing.
        const QColor background = layer.backgroundColor();
        // A plain container may still follow an emitter, since it puts down no pixels; its
        // sublayers are held to the same test.
        if (kind != typeid(Layer) || !layer.contents().isNull() || (background.isValid() && background.alpha() > 0)
            || layer.borderWidth() > 0.0 || layer.shadowOpacity() > 0.0)
            return false;
    }
    for (const LayerPtr& sublayer : layer.sublayers()) {
        if (!walk(*sublayer, local, seenEmitter, signature))
            return false;
    }
    return true;
}
