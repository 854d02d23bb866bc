#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// The keys of a control that is chosen as a whole (a tile, a card): Space
// and Enter choose it, Left and Right move the focus to the previous or next
// control. Up and Down do the same, except in a grid (the control's parent
// is laid out by a QGridLayout), where they move to the control above or
// below. Returns whether the key was one of these.
class ChoiceKeys
{
public:
    static bool handle(QWidget* control, QKeyEvent* event, const std::function<void()>& choose);

    // In the grid that lays out `control`, the control in the row above or
    // below that takes the focus: the one in the same column or, where that
    // row is short, the nearest before it. Null at the first or last row,
    // and for a control that is not in a grid.
    static QWidget* inNextRow(const QWidget* control, bool down);
};
