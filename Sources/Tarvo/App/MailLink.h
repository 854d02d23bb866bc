#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QMessageBox;

// Opens a mail link with the desktop's mail program (xdg-open). A small
// window says at once that the mail program is being opened (that can take
// many seconds), and goes once it has opened. Where none takes the link (no
// mail program set up, no xdg-open at all), the window says so and shows the
// address, selectable and with a button that copies it, so the user can
// write from wherever they read mail.
class MailLink : public QObject
{
    Q_OBJECT

public:
    static const QString title; // "Report a Bug"

    // Opens `url`; `address` is what is shown when that fails.
    static void open(const QUrl& url, const QString& address);
    // The window on screen, if any; for tests.
    static QMessageBox* shown();
    // The text the window shows while the mail program opens, and once it
    // failed to.
    static QString openingText(const QString& address);
    static QString text(const QString& address);

private:
    static void show(const QString& text, const QString& address);
};
