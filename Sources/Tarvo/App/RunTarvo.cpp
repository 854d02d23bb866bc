#include "Tarvo/App/RunTarvo.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/SingleInstance.h"
#include "Tarvo/App/UnixSignalBridge.h"
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/GuardedFetch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <cstdio>

int runTarvo(int argc, char** argv, AppDelegate::PartsFactory makeParts, AppDelegate::MenuFactory makeMenu)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(AppConfig::version());
    QApplication::setDesktopFileName(QStringLiteral("tarvo"));
    // Closing the settings or onboarding window never ends the process.
    QApplication::setQuitOnLastWindowClosed(false);

    // A Tarvo already running is handed this launch's switches and says what
    // it did with them; this launch then ends.
    SingleInstance instance;
    if (!instance.claim(CommandLine::check(QCoreApplication::arguments()).switches)) {
        if (const std::optional<QString>& answer = instance.answer()) {
            std::fprintf(stdout, "Tarvo is already running: %s\n", qPrintable(*answer));
            return 0;
        }
        std::fprintf(stderr, "Tarvo is already running, but did not answer; it may not have done what was asked.\n");
        return 1;
    }
    // The model's start asks for the forecast, the promotion and the update
    // at once; the TLS library they need loads meanwhile, off this thread.
    GuardedFetch::loadTlsAhead();
    // So does the font database (fontconfig's set-up and the list of the
    // system's fonts), which the first text laid out here would otherwise
    // load; the font database is safe to use from any thread.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });

    // A logout (SIGTERM, SIGHUP) or Ctrl+C ends the event loop like Quit, so
    // the terminate hook still silences the sound.
    UnixSignalBridge signalBridge({SIGTERM, SIGINT, SIGHUP});
    QObject::connect(&signalBridge, &UnixSignalBridge::received, &app, [] { QCoreApplication::quit(); });

    AppDelegate delegate(std::move(makeParts), std::move(makeMenu));
    instance.setHandler([&delegate](const QStringList& switches, SingleInstance::Answer answer) {
        delegate.handleSecondLaunch(switches, std::move(answer));
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);

    const int status = app.exec();
    // Work still on the pool (a scene card's decode, a toy's bake) ends
    // before the windows and the application it may report to are taken
    // down; work that has not begun is dropped.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
