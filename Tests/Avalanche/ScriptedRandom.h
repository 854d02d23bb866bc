#pragma once

#include "core/RandomSource.h"

#include <QRandomGenerator>

#include <vector>

// Hands out the given unit values in turn (repeating the last one), or, when
// none are given, a seeded stream.
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(std::vector<double> values) : m_values(std::move(values)) {}
    explicit ScriptedRandom(quint32 seed) : m_generator(seed) {}

    double unit() override
    {
        if (m_values.empty())
            return m_generator.generateDouble();
        const double value = m_values[std::min(m_next, m_values.size() - 1)];
        ++m_next;
        return value;
    }

    size_t draws() const { return m_next; }

private:
    std::vector<double> m_values;
    size_t m_next = 0;
    QRandomGenerator m_generator;
};
