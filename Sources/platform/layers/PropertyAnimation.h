#pragma once

#include "platform/layers/Animation.h"

#include <QVariant>

// An animation of one layer property, named by key path:
//   "position", "position.x", "position.y"      (QPointF / double)
//   "opacity"                                    (double)
//   "transform.translation.x", ".y"             (double, replaces the
//        transform's translation component)
//   "transform.rotation.z" (radians), "transform.scale" (double)
//   "bounds.size" (QSizeF)
// Values are given as QVariant (QPointF, QSizeF or a number); an unknown key
// path animates nothing.
class PropertyAnimation : public Animation
{
public:
    enum class Property : unsigned char {
        None,
        Position,
        PositionX,
        PositionY,
        Opacity,
        TranslationX,
        TranslationY,
        RotationZ,
        Scale,
        BoundsSize,
    };

    // A two-component value: scalar properties use x only.
    struct Value
    {
        double x = 0.0;
        double y = 0.0;
    };

    const QString& keyPath() const { return m_keyPath; }
    Property property() const { return m_property; }

    static Property propertyForKeyPath(const QString& keyPath);
    static Value toValue(Property property, const QVariant& v);
    static Value modelValue(Property property, const LayerPresentation& p);
    static void write(Property property, LayerPresentation& p, Value v);

protected:
    explicit PropertyAnimation(const QString& keyPath);
    PropertyAnimation(const PropertyAnimation&) = default;
    PropertyAnimation& operator=(const PropertyAnimation&) = default;

private:
    QString m_keyPath;
    Property m_property = Property::None;
};
