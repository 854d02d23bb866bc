/*
 * Turns a list of values into one animated property. The setters store values already converted
 * for the key path, with optional key times and easings; apply asks progressAt for the iteration
 * progress, finds the stretch that holds it, eases within that stretch and writes the blend into
 * the presentation.
 */
#include "platform/layers/KeyframeAnimation.h"

#include <algorithm>

KeyframeAnimation::KeyframeAnimation(const QString& keyPath)
    : PropertyAnimation(keyPath)
{
}

std::unique_ptr<Animation> KeyframeAnimation::clone() const
{
    return std::make_unique<KeyframeAnimation>(*this);
}

void KeyframeAnimation::setValues(const QList<QVariant>& values)
{
    m_rawValues = values;
    m_values.clear();
    m_values.reserve(size_t(values.size()));
    for (const QVariant& v : values)
        m_values.push_back(toValue(property(), v));
}

void KeyframeAnimation::setKeyTimes(const QList<double>& keyTimes)
{
    m_keyTimes.assign(keyTimes.begin(), keyTimes.end());
}

void KeyframeAnimation::setTimingFunctions(const QList<TimingFunction>& functions)
{
    m_functions.assign(functions.begin(), functions.end());
}

PropertyAnimation::Value KeyframeAnimation::valueAtProgress(double u) const
{
    const size_t n = m_values.size();
    if (n == 0)
        return {};
    if (n == 1)
        return m_values.front();
    // Key times count only when there is one per value; with another number the spacing is even.
    const bool explicitTimes = m_keyTimes.size() == n;
    auto keyTime = [&](size_t i) { return explicitTimes ? m_keyTimes[i] : double(i) / double(n - 1); };

    if (u <= keyTime(0))
        return m_values.front();
    if (u >= keyTime(n - 1))
        return m_values.back();
    size_t i = 0;
    if (explicitTimes) {
        while (i + 2 < n && u >= keyTime(i + 1))
            ++i;
    } else {
        // With 5 values, u = 0.6 gives 2.4, so stretch 2 from 0.5 to 0.75, and f becomes 0.4.
        i = std::min(size_t(u * double(n - 1)), n - 2);
    }
    const double t0 = keyTime(i);
    const double t1 = keyTime(i + 1);
    double f = t1 > t0 ? (u - t0) / (t1 - t0) : 1.0;
    // A stretch without its own function stays linear.
    if (i < m_functions.size())
        f = m_functions[i].valueAt(f);
    const Value& a = m_values[i];
    const Value& b = m_values[i + 1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

void KeyframeAnimation::apply(LayerPresentation& p, double sinceBegin) const
{
    double u = 0.0;
    if (property() == Property::None || m_values.empty() || !progressAt(sinceBegin, &u))
        return;
    write(property(), p, valueAtProgress(u));
}
