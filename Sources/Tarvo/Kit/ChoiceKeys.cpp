/*
 * Gives a control that is chosen as a whole its keyboard behaviour. The control passes its key
 * event to handle(), which runs the choice or moves the focus and tells whether the key was used.
 * Sideways moves are sent as Tab keys, while vertical moves in a grid look up the neighbour
 * through inNextRow().
 */
#include "Tarvo/Kit/ChoiceKeys.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Moves on as Tab and Shift+Tab do, so a control inside a scroll area is
// scrolled into view the same way.
void moveFocus(QWidget* control, bool next)
{
    // handle() does not take Tab, so a control that passes this event to it gets false and the
    // usual Tab handling can follow. Sending is synchronous, so the event can live on the stack.
    QKeyEvent tab(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                  next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(control, &tab);
}

QGridLayout* gridOf(const QWidget* control)
{
    // Only the parent's own top layout counts; a grid nested inside another layout gives null.
    const QWidget* parent = control->parentWidget();
    return parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
}

bool takesFocus(const QWidget* widget)
{
    // Visibility is judged relative to the window, so the answer is the same before the window is
    // shown.
    return widget && widget->isVisibleTo(widget->window()) && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

QWidget* ChoiceKeys::inNextRow(const QWidget* control, bool down)
{
    QGridLayout* grid = gridOf(control);
    const int at = grid ? grid->indexOf(control) : -1;
    if (at < 0)
        return nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    // Going down skips all the rows the control spans: from row 1 with a span of 2 the next is row
    // 3.
    const int next = down ? row + rowSpan : row - 1;
    if (next < 0 || next >= grid->rowCount())
        return nullptr;
    // Walks left past empty cells and controls that cannot take the focus. From column 2 into a
    // row with two controls, it lands on column 1.
    for (int c = column; c >= 0; --c) {
        if (QLayoutItem* item = grid->itemAtPosition(next, c); item && takesFocus(item->widget()))
            return item->widget();
    }
    return nullptr;
}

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
    case Qt::Key_Right:
        moveFocus(control, event->key() == Qt::Key_Right);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (gridOf(control)) {
            // Nothing above the first row or below the last. The pane
            // brings the control that takes the focus into view.
            const bool down = event->key() == Qt::Key_Down;
            if (QWidget* next = inNextRow(control, down))
                next->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        } else {
            moveFocus(control, event->key() == Qt::Key_Down);
        }
        // The key counts as used even where there is no neighbour, so it does not go on to scroll
        // the pane.
        return true;
    default:
        return false;
    }
}
