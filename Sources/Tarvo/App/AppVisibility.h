#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// "Hide Tarvo" and "Show All" on a desktop that has no notion of hiding an
// application: our own ordinary windows are hidden and shown again, and the
// model pauses and resumes as it does for a hidden application. Overlay
// surfaces (which never take focus) are left to the pause. Whatever shows
// one of our ordinary windows while hidden (the tray's Settings, a second
// launch, the welcome) ends the hiding as "Show All" does.
class AppVisibility : public QObject
{
    Q_OBJECT

public:
    explicit AppVisibility(QObject* parent = nullptr);

    bool isHidden() const { return m_hidden; }

    void hide();
    void unhide();

Q_SIGNALS:
    void didHide();
    void didUnhide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isUserWindow(const QWidget* widget);

    bool m_hidden = false;
    QList<QPointer<QWidget>> m_hiddenWindows;
};
