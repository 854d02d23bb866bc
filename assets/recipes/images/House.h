#pragma once

#include "Colors.h"

#include <QColor>
#include <QRectF>

// A house, cabin or shop front as the recipes describe it.
struct House {
    QRectF body;               // the walls
    double roof = 0;           // height of the gable above the walls
    double overhang = 16;      // how far the roof reaches past the walls
    QColor wall;
    QColor roofColor;
    QColor trim = rgb(0x2a2420);
    QColor snow;               // invalid: no snow on the roof
    int windows = 2;           // windows in one row
    int rows = 1;
    bool lit = true;           // warm light in the windows
    bool door = true;
    bool chimney = true;
    bool logs = false;         // draw log courses on the walls
    double glowStrength = 1.0;
};
