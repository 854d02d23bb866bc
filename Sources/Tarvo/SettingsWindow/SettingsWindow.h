#pragma once

#include <QWidget>

// The settings window's top-level widget. Escape that no control took
// clears the search field that has the focus, or else closes the window: an
// open pop-up takes the first Escape itself, a field with text the next.
//
// Qt keeps a hidden window's native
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
