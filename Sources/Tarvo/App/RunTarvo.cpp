#include "Tarvo/App/RunTarvo.h"

#include "Tarvo/App/AppDelegate.h"
#include "Tarvo/App/CommandLine.h"
#include "Tarvo/App/SingleInstance.h"
#include "Tarvo/App/UnixSignalBridge.h"
#include "Tarvo/Model/AppConfig.h"
#include "Tarvo/Services/GuardedFetch.h"
#include "platform/x11/X11DisplayCheck.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// The value of Qt's "-display" option in `arguments`, else $DISPLAY; the
// screen number ".0" left out, as it names the same display.
QString displayOf(const QStringList& arguments)
{
    QString display = qEnvironmentVariable("DISPLAY");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if ((argument == u"-display" || argument == u"--display") && i + 1 < arguments.size())
            display = arguments.at(++i);
        else if (argument.startsWith(u"-display=") || argument.startsWith(u"--display="))
            display = argument.mid(argument.indexOf(u'=') + 1);
    }
    if (display.endsWith(u".0"))
        display.chop(2);
    return display;
}

// Whether Qt will show this process on an X display (not the offscreen or
// another platform a test or the user asked for).
bool showsOnX11(const QStringList& arguments)
{
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == u"-platform" || arguments.at(i) == u"--platform")
            platform = arguments.at(i + 1);
    }
    return platform.isEmpty() || platform.startsWith(u"xcb");
}

} // namespace

int runTarvo(int argc, char** argv, AppDelegate::PartsFactory makeParts, AppDelegate::MenuFactory makeMenu)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString display = displayOf(arguments);

    // A Tarvo already running is handed this launch's switches and says what
    // it did with them; this launch then ends. That needs no display: the
    // socket is a local one, so a launch from ssh or a timer works too.
    SingleInstance instance;
    const auto stillStarting = [] {
        std::fprintf(stderr, "Tarvo is already running and still starting; waiting for it to answer.\n");
    };
    if (!instance.claim(CommandLine::check(arguments).switches, stillStarting)) {
        if (const std::optional<QString>& answer = instance.answer()) {
            const QString& shownOn = instance.shownOn();
            if (!shownOn.isEmpty() && shownOn != display)
                std::fprintf(stdout, "Tarvo is already running on display %s: %s\n", qPrintable(shownOn),
                             qPrintable(*answer));
            else
                std::fprintf(stdout, "Tarvo is already running: %s\n", qPrintable(*answer));
            return 0;
        }
        std::fprintf(stderr, "Tarvo is already running, but did not answer; it may not have done what was asked.\n");
        return 1;
    }
    // The first Tarvo needs a display; without one Qt would end the process
    // with an abort and no word of why.
    QString unreachable;
    if (showsOnX11(arguments) && !X11DisplayCheck::reachable(display, &unreachable)) {
        std::fprintf(stderr,
                     "tarvo: %s. Tarvo shows on an X11 desktop: start it in your desktop session, or set DISPLAY.\n",
                     qPrintable(unreachable));
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(AppConfig::version());
    QApplication::setDesktopFileName(QStringLiteral("tarvo"));
    // Closing the settings or onboarding window never ends the process.
    QApplication::setQuitOnLastWindowClosed(false);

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
    // Later launches are answered once the model runs; until then they wait
    // for the socket to appear, however long starting takes.
    instance.setShownOn(showsOnX11(arguments) ? display : QString());
    QObject::connect(&delegate, &AppDelegate::started, &instance, [&instance] {
        if (!instance.listen())
            std::fprintf(stderr, "tarvo: later launches cannot reach this one (no socket at %s).\n",
                         qPrintable(instance.serverName()));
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
