#pragma once

#include <QString>

class QLabel;

// One-line labels that may hold a long name (a city, a place line): shown
// with an ellipsis where the name does not fit, never cut mid-letter at the
// label's edge. text() keeps the whole name.
class TextElision
{
public:
    // From now on the label paints its text elided to its current width.
    static void install(QLabel* label);
    // The text the label shows at its current width.
    static QString shown(const QLabel* label);
};
