#include "Tarvo/Kit/ChoiceKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Moves on as Tab and Shift+Tab do, so a control inside a scroll area is
// scrolled into view the same way.
void moveFocus(QWidget* control, bool next)
{
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                  next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(control, &tab);
}

} // namespace

bool ChoiceKeys::handle(QWidget* control, QKeyEvent* event, const std::function<void()>& choose)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (choose)
            choose();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocus(control, false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocus(control, true);
        return true;
    default:
        return false;
    }
}
