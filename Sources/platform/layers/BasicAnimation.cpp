/*
 * Interpolates linearly between two optional end values and writes the result into the
 * presentation. The setters convert their QVariant once, so apply() works on ready values.
 */
#include "platform/layers/BasicAnimation.h"

BasicAnimation::BasicAnimation(const QString& keyPath)
    : PropertyAnimation(keyPath)
{
}

std::unique_ptr<Animation> BasicAnimation::clone() const
{
    return std::make_unique<BasicAnimation>(*this);
}

void BasicAnimation::setFromValue(const QVariant& v)
{
    m_fromRaw = v;
    // Converted for the current property; an invalid variant removes the end value instead.
    if (v.isValid())
        m_from = PropertyAnimation::toValue(property(), v);
    else
        m_from.reset();
}

void BasicAnimation::setToValue(const QVariant& v)
{
    m_toRaw = v;
    if (v.isValid())
        m_to = PropertyAnimation::toValue(property(), v);
    else
        m_to.reset();
}

void BasicAnimation::apply(LayerPresentation& p, double sinceBegin) const
{
    double u = 0.0;
    if (property() == Property::None || !progressAt(sinceBegin, &u))
        return;
    const Value model = modelValue(property(), p);
    // With both ends missing, the model value is written unchanged. From 10 to 30 at u 0.25 gives
    // 15.
    const Value a = m_from.value_or(model);
    const Value b = m_to.value_or(model);
    write(property(), p, {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u});
}
