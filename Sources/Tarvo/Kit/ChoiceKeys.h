#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// The keys of a control that is chosen as a whole (a tile, a card): Space
// and Enter choose it, the arrows move the focus to the previous or next
// control. Returns whether the key was one of these.
class ChoiceKeys
{
public:
    static bool handle(QWidget* control, QKeyEvent* event, const std::function<void()>& choose);
};
