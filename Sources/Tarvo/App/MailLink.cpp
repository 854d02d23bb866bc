/*
 * Hands a link to xdg-open as a child process and reports on it in a single message box. open()
 * shows the opening text first and then starts the process; its exit either closes the box or
 * changes the text to the failure message. show() reuses the box on screen, so repeated calls do
 * not stack windows.
 */
#include "Tarvo/App/MailLink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

// Becomes null by itself when the closed box is deleted, and the next show() then builds a new
// one.
QPointer<QMessageBox> s_shown;

} // namespace

const QString MailLink::title = QStringLiteral("Report a Bug");

QMessageBox* MailLink::shown()
{
    return s_shown;
}

QString MailLink::openingText(const QString& address)
{
    return QStringLiteral("Opening your mail program to write to %1…").arg(address);
}

QString MailLink::text(const QString& address)
{
    return QStringLiteral("No mail program opened the bug report. Please write to %1.").arg(address);
}

void MailLink::open(const QUrl& url, const QString& address)
{
    show(openingText(address), address);
    // xdg-open says by its exit status whether anything took the link; it
    // runs on its own, and the window says how it went.
    QPointer<QMessageBox> opening = s_shown;
    auto* process = new QProcess(qApp);
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({QString::fromUtf8(url.toEncoded())});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process,
                     [process, address, opening](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // A crash counts as failure like a non-zero exit. On success the box is
                         // closed only if it still shows this address's opening text, so a failure
                         // message put there meanwhile stays readable.
                         if (status != QProcess::NormalExit || code != 0)
                             show(text(address), address);
                         else if (opening && opening->text() == openingText(address))
                             opening->close();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, address](QProcess::ProcessError error) {
        // A process that failed to start never emits finished, so it is dealt with here. A crash
        // emits both signals and is left to the handler above, or it would be reported twice.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        show(text(address), address);
    });
    process->start();
}

void MailLink::show(const QString& text, const QString& address)
{
    if (s_shown) {
        s_shown->setText(text);
        s_shown->raise();
        s_shown->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Close,
                                QApplication::activeWindow());
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
    // Copying leaves the window open, so the user sees where it went.
    copy->disconnect();
    // Connected after the disconnect() above, which would otherwise remove this handler too.
    QObject::connect(copy, &QAbstractButton::clicked, box, [box, address] {
        QGuiApplication::clipboard()->setText(address);
        box->setInformativeText(QStringLiteral("The address is on the clipboard."));
    });
    box->setAttribute(Qt::WA_DeleteOnClose);
    s_shown = box;
    box->open();
}
