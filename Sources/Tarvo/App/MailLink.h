#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QMessageBox;

// Opens a mail link with the desktop's mail program (xdg-open). Where none
// takes it (no mail program set up, no xdg-open at all), the address is
// shown in a small window instead, selectable and with a button that copies
// it, so the user can write from wherever they read mail.
class MailLink : public QObject
{
    Q_OBJECT

public:
    static const QString title; // "Report a Bug"

    // Opens `url`; `address` is what is shown when that fails.
    static void open(const QUrl& url, const QString& address);
    // The address window on screen, if any; for tests.
    static QMessageBox* shown();
    // The text the window shows for `address`.
    static QString text(const QString& address);

private:
    static void showAddress(const QString& address);
};
