#include "Tarvo/SettingsWindow/SettingsWindow.h"

#include <QBackingStore>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

SettingsWindow::SettingsWindow()
    : QWidget(nullptr, Qt::Window)
{
}

void SettingsWindow::releaseNativeWindow()
{
    // Closed by the window manager, the native window is already gone, but
    // not the backing store.
    if (isVisible() || (!windowHandle() && !backingStore()))
        return;
    // The geometry, the state and every child stay; the next show() creates
    // the native window again at the same place.
    destroy(true, true);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* field = qobject_cast<QLineEdit*>(focusWidget()); field && !field->text().isEmpty()) {
            field->clear();
            return;
        }
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
