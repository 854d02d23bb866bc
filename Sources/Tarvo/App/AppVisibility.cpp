/*
 * Hides and restores the program's ordinary windows as a group. hide() remembers just the windows
 * it took down, so unhide() brings back those and no others, while a filter on the application
 * object watches for one being shown in between.
 */
#include "Tarvo/App/AppVisibility.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

AppVisibility::AppVisibility(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool AppVisibility::eventFilter(QObject* watched, QEvent* event)
{
    if (m_hidden && event->type() == QEvent::Show && watched->isWidgetType()
        && isUserWindow(static_cast<QWidget*>(watched)))
        unhide();
    return QObject::eventFilter(watched, event);
}

bool AppVisibility::isUserWindow(const QWidget* widget)
{
    if (!widget->isWindow() || !widget->isVisible())
        return false;
    const Qt::WindowFlags flags = widget->windowFlags();
    if (flags.testFlag(Qt::WindowDoesNotAcceptFocus) || flags.testFlag(Qt::WindowTransparentForInput)
        || flags.testFlag(Qt::X11BypassWindowManagerHint))
        return false;
    const Qt::WindowType type = widget->windowType();
    // Popups, tool windows, tooltips and splash screens have other types and are left alone.
    return type == Qt::Window || type == Qt::Dialog;
}

void AppVisibility::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    m_hiddenWindows.clear();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isUserWindow(widget)) {
            m_hiddenWindows.append(widget);
            widget->hide();
        }
    }
    Q_EMIT didHide();
}

void AppVisibility::unhide()
{
    if (!m_hidden)
        return;
    // Cleared before the windows are shown, because each show() sends a Show event through
    // eventFilter(), which would otherwise call unhide() again from inside this loop.
    m_hidden = false;
    for (const QPointer<QWidget>& widget : std::as_const(m_hiddenWindows)) {
        if (widget)
            widget->show();
    }
    m_hiddenWindows.clear();
    Q_EMIT didUnhide();
}
