#pragma once

#include "platform/layers/Animation.h"
#include "platform/layers/LayerPresentation.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class Layer;
class LayerHost;
struct TransactionGroup;
class QPainter;
struct LayerPaintContext;

using LayerPtr = std::shared_ptr<Layer>;

// A retained, drawn rectangle in a tree, in y-up points: a layer's bounds
// have their origin at the lower left and y grows upwards. Its `position`
// (in the superlayer's coordinates) is where its `anchorPoint` (a fraction of
// the bounds) sits; its affine transform turns about that point. Sublayers
// are drawn in order, later ones on top (a higher zPosition draws later).
//
// Nothing animates implicitly: setting a property shows at once. Animation
// is explicit (addAnimation) and runs on the layer's local time, which is
// its superlayer's time re-based by beginTime, speed and timeOffset.
//
// Finished animations are dropped, and their completions run, by the frame
// clock of the LayerHost the tree is shown in (also while it is hidden).
//
// Layers are shared (LayerPtr); a superlayer keeps its sublayers alive.
// Main thread only.
class Layer : public std::enable_shared_from_this<Layer>
{
public:
    enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center };

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static LayerPtr create() { return std::make_shared<Layer>(); }

    // --- tree
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<LayerPtr>& sublayers() const { return m_sublayers; }
    // Adding a layer that has a superlayer moves it; it goes on top.
    void addSublayer(const LayerPtr& layer);
    void insertSublayer(const LayerPtr& layer, int index);
    void removeFromSuperlayer();
    void removeAllSublayers();
    // The host that draws this tree, if its root is hosted.
    LayerHost* host() const;
    const Layer* rootLayer() const;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // --- geometry (y-up points)
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position);
    QPointF anchorPoint() const { return m_anchor; }
    void setAnchorPoint(const QPointF& anchor);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z);
    QTransform affineTransform() const { return m_transform; }
    void setAffineTransform(const QTransform& transform);
    // The bounding box, in the superlayer's coordinates, of the transformed
    // bounds. Setting it sets the position and the size of the bounds.
    QRectF frame() const;
    void setFrame(const QRectF& frame);
    // Maps from the bounds space to the superlayer's space (model values).
    QTransform transformToSuperlayer() const;

    // --- appearance
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

    // The picture drawn into the bounds. Its size in points is its pixel size
    // divided by contentsScale, which matters for every gravity but Resize.
    const QImage& contents() const { return m_contents; }
    void setContents(const QImage& image);
    ContentsGravity contentsGravity() const { return m_gravity; }
    void setContentsGravity(ContentsGravity gravity);
    double contentsScale() const { return m_contentsScale; }
    void setContentsScale(double scale);

    // A blurred, tinted silhouette drawn under the layer: of shadowPath when
    // set, else of the (rounded) bounds when the layer has a background,
    // else of the contents' alpha. shadowRadius is the blur radius in points.
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity);
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QSizeF& offset);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);
    std::optional<QPainterPath> shadowPath() const { return m_shadowPath; }
    void setShadowPath(const std::optional<QPainterPath>& path);

    // Only where the mask layer (in this layer's bounds space) has alpha does
    // this layer show. The mask is not part of the tree.
    LayerPtr mask() const { return m_mask; }
    void setMask(const LayerPtr& mask);

    // --- time
    double speed() const { return m_speed; }
    // Changes the rate of this subtree's time without a jump: beginTime and
    // timeOffset are re-based to the current moment first, so speed 0
    // freezes everything beneath exactly where it is and speed 1 resumes it.
    void setSpeed(double speed);
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double t);
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double t);
    // Converts `t` from `from`'s local time (nullptr: media time) to this
    // layer's local time.
    double convertTime(double t, const Layer* from) const;
    // This layer's local time for its superlayer's time `parentTime`.
    double localFromParentTime(double parentTime) const;
    // This layer's local time for media time `mediaTime`.
    double localTime(double mediaTime) const;
    // The current local time (MediaClock::now() converted).
    double currentTime() const;
    // True when this layer and every ancestor run (speed != 0).
    bool isTimeRunning() const;

    // --- animation
    // Adds a copy of `animation` under `key`, replacing (and completing with
    // finished = false) any animation under the same key. An empty key adds
    // it unkeyed.
    void addAnimation(const Animation& animation, const QString& key = {});
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    const Animation* animation(const QString& key) const;
    QStringList animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }

    // Model values with running animations applied, at media time
    // `mediaTime` (default: now).
    LayerPresentation presentation() const;
    LayerPresentation presentationAt(double mediaTime) const;
    LayerPresentation presentationAtLocalTime(double localTime) const;

    // --- engine hooks (used by the painter and the host)
    // Whether anything in this layer alone still changes with time at local
    // time t: a running animation or live particles.
    virtual bool isAnimatingAt(double localTime) const;
    // Draws this layer's own content (contents image, or a subclass's
    // gradient, shape or particles) into its bounds space.
    virtual void drawContent(QPainter& painter, const LayerPresentation& p, double localTime,
                             LayerPaintContext& context) const;
    // Finishes animations that ended by `localTime` (removing them and
    // queueing their completions) and resolves pending begin times. Returns
    // the earliest later local time at which a finite animation ends, or
    // infinity.
    double processAnimations(double localTime);
    // Called when the layer joins a hosted tree (or is first drawn): pending
    // begin times become `localTime`.
    virtual void resolvePendingTimes(double localTime);

    // Whether this layer is a group of particles: it draws nothing itself and
    // its sublayers are small moving pictures without sublayers of their
    // own, which record where they drew (LayerPaintContext::particleRects)
    // like an emitter's particles. Such a group is left out of a still
    // backdrop and drawn in the particles pass, as an emitter is.
    virtual bool isParticleGroup() const { return false; }

    // Marks the host for a repaint (after a change that shows).
    void setNeedsDisplay();
    // Moves on with every change that shows (every setNeedsDisplay()),
    // hosted or not, and is never the same for two layers: a window that
    // keeps a picture of still layers redraws it when one of theirs moves,
    // and one that compares frames tells a layer made anew at the address
    // of an old one from that one.
    quint64 displayGeneration() const { return m_displayGeneration; }

private:
    friend class LayerHost;
    friend class LayerPainter;

    struct Running
    {
        QString key;
        std::unique_ptr<Animation> animation;
        bool pendingBegin = false;
        std::shared_ptr<TransactionGroup> group;
    };

    void finishRunning(Running& running, bool finished, double endedAt = 0.0);
    double mediaFromLocal(double localTime) const;
    bool isInHostedTree() const;
    void resolveSubtree(double parentTime);
    void updateHasZ();

    Layer* m_superlayer = nullptr;
    LayerHost* m_host = nullptr;   // only on a hosted root
    std::vector<LayerPtr> m_sublayers;
    QString m_name;

    QRectF m_bounds;
    QPointF m_position;
    QPointF m_anchor{0.5, 0.5};
    double m_zPosition = 0.0;
    QTransform m_transform;
    double m_opacity = 1.0;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    QColor m_backgroundColor;        // invalid: none
    double m_cornerRadius = 0.0;
    double m_borderWidth = 0.0;
    QColor m_borderColor{Qt::black};
    QImage m_contents;
    ContentsGravity m_gravity = ContentsGravity::Resize;
    double m_contentsScale = 1.0;
    QColor m_shadowColor{Qt::black};
    double m_shadowOpacity = 0.0;
    QSizeF m_shadowOffset{0.0, -3.0};
    double m_shadowRadius = 3.0;
    std::optional<QPainterPath> m_shadowPath;
    LayerPtr m_mask;

    double m_speed = 1.0;
    double m_beginTime = 0.0;
    double m_timeOffset = 0.0;

    std::vector<Running> m_animations;
    bool m_hasZ = false;
    quint64 m_displayGeneration = 0;

    // Baked shadow, kept by the painter.
    mutable QImage m_shadowCache;
    mutable QRectF m_shadowCacheRect;
    mutable quint64 m_shadowCacheKey = 0;
};
