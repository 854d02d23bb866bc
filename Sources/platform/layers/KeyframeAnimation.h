#pragma once

#include "platform/layers/PropertyAnimation.h"

#include <QList>

#include <vector>

// Through a list of values. keyTimes (fractions of the duration, one per
// value, rising from 0 to 1) default to even spacing. The animation's own
// timing function eases the whole iteration; timingFunctions (one per
// stretch between two values) ease each stretch.
class KeyframeAnimation final : public PropertyAnimation
{
public:
    explicit KeyframeAnimation(const QString& keyPath);

    std::unique_ptr<Animation> clone() const override;

    void setValues(const QList<QVariant>& values);
    void setKeyTimes(const QList<double>& keyTimes);
    void setTimingFunctions(const QList<TimingFunction>& functions);

    int valueCount() const { return int(m_values.size()); }
    // The value at iteration progress u in [0, 1] (after the whole-animation
    // timing function).
    Value valueAtProgress(double u) const;

    void apply(LayerPresentation& p, double sinceBegin) const override;

private:
    std::vector<Value> m_values;
    std::vector<double> m_keyTimes;
    std::vector<TimingFunction> m_functions;
    QList<QVariant> m_rawValues;
};
