#pragma once

#include "platform/layers/PropertyAnimation.h"

#include <optional>

// From one value to another over the duration. A missing `from` starts at the
// layer's model value, a missing `to` ends at it.
class BasicAnimation final : public PropertyAnimation
{
public:
    explicit BasicAnimation(const QString& keyPath);

    std::unique_ptr<Animation> clone() const override;

    void setFromValue(const QVariant& v);
    void setToValue(const QVariant& v);
    std::optional<Value> fromValue() const { return m_from; }
    std::optional<Value> toValue() const { return m_to; }

    void apply(LayerPresentation& p, double sinceBegin) const override;

private:
    std::optional<Value> m_from;
    std::optional<Value> m_to;
    QVariant m_fromRaw;
    QVariant m_toRaw;
};
