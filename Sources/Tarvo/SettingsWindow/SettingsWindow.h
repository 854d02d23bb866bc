#pragma once

#include <QWidget>

// The settings window's top-level widget. Qt keeps a hidden window's native
// window and its backing store, a shared-memory image of the whole window,
// for as long as the widget lives; this window can give both back while it
// is hidden, and showing it again makes them anew.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    SettingsWindow();

    // Gives back the native window and its backing store; does nothing
    // while the window is shown.
    void releaseNativeWindow();
};
