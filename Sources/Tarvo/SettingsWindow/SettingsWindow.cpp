#include "Tarvo/SettingsWindow/SettingsWindow.h"

#include <QBackingStore>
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
