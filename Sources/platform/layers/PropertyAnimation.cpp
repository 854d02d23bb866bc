/*
 * Turns key paths and QVariant values into pairs of numbers that can be read from and written to a
 * LayerPresentation. The constructor resolves the key path once, so later work switches on an enum
 * and not on strings. toValue converts a given value, modelValue reads the presentation's current
 * one, and write puts one back. Single-number properties are written from x alone.
 */
#include "platform/layers/PropertyAnimation.h"

#include "platform/layers/LayerPresentation.h"

#include <QPointF>
#include <QSizeF>

#include <cmath>

PropertyAnimation::PropertyAnimation(const QString& keyPath)
    : m_keyPath(keyPath), m_property(propertyForKeyPath(keyPath))
{
}

PropertyAnimation::Property PropertyAnimation::propertyForKeyPath(const QString& keyPath)
{
    static const struct
    {
        const char* path;
        Property property;
    } table[] = {
        {"position", Property::Position},
        {"position.x", Property::PositionX},
        {"position.y", Property::PositionY},
        {"opacity", Property::Opacity},
        {"transform.translation.x", Property::TranslationX},
        {"transform.translation.y", Property::TranslationY},
        {"transform.rotation.z", Property::RotationZ},
        {"transform.rotation", Property::RotationZ},
        {"transform.scale", Property::Scale},
        {"bounds.size", Property::BoundsSize},
    };
    for (const auto& row : table) {
        if (keyPath == QLatin1String(row.path))
            return row.property;
    }
    // Matching is exact, including case. For None, modelValue gives zeros and write changes
    // nothing.
    return Property::None;
}

PropertyAnimation::Value PropertyAnimation::toValue(Property property, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QPointF: {
        const QPointF pt = v.toPointF();
        return {pt.x(), pt.y()};
    }
    case QMetaType::QPoint: {
        const QPoint pt = v.toPoint();
        return {double(pt.x()), double(pt.y())};
    }
    case QMetaType::QSizeF: {
        const QSizeF s = v.toSizeF();
        return {s.width(), s.height()};
    }
    default:
        break;
    }
    const double d = v.toDouble();
    if (property == Property::Scale)
        return {d, d};
    return {d, 0.0};
}

namespace {

// The transform's rotation and uniform scale, as "transform.rotation.z" and
// "transform.scale" see them.
double rotationOf(const QTransform& t)
{
    // Reads back the first matrix row that setRotationScale writes: m11 = 0 and m12 = 2 give pi/2
    // here and 2 in scaleOf. The angle lies in -pi..pi, so whole turns are not recovered.
    return std::atan2(t.m12(), t.m11());
}

double scaleOf(const QTransform& t)
{
    return std::hypot(t.m11(), t.m12());
}

void setRotationScale(QTransform& t, double angle, double scale)
{
    const double c = std::cos(angle) * scale;
    const double s = std::sin(angle) * scale;
    // Replaces the whole 2x2 part, so shear or unequal axis scales do not survive; only the
    // translation is kept.
    t.setMatrix(c, s, 0.0, -s, c, 0.0, t.dx(), t.dy(), 1.0);
}

} // namespace

PropertyAnimation::Value PropertyAnimation::modelValue(Property property, const LayerPresentation& p)
{
    switch (property) {
    case Property::Position:
        return {p.position.x(), p.position.y()};
    case Property::PositionX:
        return {p.position.x(), 0.0};
    case Property::PositionY:
        return {p.position.y(), 0.0};
    case Property::Opacity:
        return {p.opacity, 0.0};
    case Property::TranslationX:
        return {p.transform.dx(), 0.0};
    case Property::TranslationY:
        return {p.transform.dy(), 0.0};
    case Property::RotationZ:
        return {rotationOf(p.transform), 0.0};
    case Property::Scale:
        return {scaleOf(p.transform), 0.0};
    case Property::BoundsSize:
        return {p.boundsSize.width(), p.boundsSize.height()};
    case Property::None:
        break;
    }
    return {};
}

void PropertyAnimation::write(Property property, LayerPresentation& p, Value v)
{
    switch (property) {
    case Property::Position:
        p.position = QPointF(v.x, v.y);
        break;
    case Property::PositionX:
        p.position.setX(v.x);
        break;
    case Property::PositionY:
        // The scalar arrives in x even for the vertical coordinate, as modelValue returns it.
        p.position.setY(v.x);
        break;
    case Property::Opacity:
        p.opacity = v.x;
        break;
    case Property::TranslationX:
        // Sets the dx element directly; QTransform::translate would add to it, through the current
        // rotation and scale.
        p.transform.setMatrix(p.transform.m11(), p.transform.m12(), 0.0, p.transform.m21(),
                              p.transform.m22(), 0.0, v.x, p.transform.dy(), 1.0);
        break;
    case Property::TranslationY:
        p.transform.setMatrix(p.transform.m11(), p.transform.m12(), 0.0, p.transform.m21(),
                              p.transform.m22(), 0.0, p.transform.dx(), v.x, 1.0);
        break;
    case Property::RotationZ:
        // Rotation and scale share the same four matrix elements, so the current scale is read
        // first and written again with the new angle.
        setRotationScale(p.transform, v.x, scaleOf(p.transform));
        break;
    case Property::Scale:
        setRotationScale(p.transform, rotationOf(p.transform), v.x);
        break;
    case Property::BoundsSize:
        p.boundsSize = QSizeF(v.x, v.y);
        break;
    case Property::None:
        break;
    }
}
