#include "Tarvo/App/RunTarvo.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/SingleInstance.h"
#include "Tarvo/App/UnixSignalBridge.h"
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/GuardedFetch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>

#include <csignal>

int runTarvo(int argc, char** argv, AppDelegate::PartsFactory makeParts, AppDelegate::MenuFactory makeMenu)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(AppConfig::version());
    QApplication::setDesktopFileName(QStringLiteral("tarvo"));
    // Closing the settings or onboarding window never ends the process.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (!instance.claim())
        return 0;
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
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);

    return app.exec();
}
