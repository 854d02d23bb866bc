#pragma once

#include <QColor>

// One colour stop of a gradient, at 0..1 along it.
struct Stop {
    double at;
    QColor color;
};
