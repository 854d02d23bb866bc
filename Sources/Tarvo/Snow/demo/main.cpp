/*
 * Runs the snow on the desktop from the command line. It reads the options, opens the X11
 * services, shows a panel window if asked, and hands the platform object to a
 * WindowSnowController, which then lives on the Qt event loop. Screens that come or go are passed
 * on to the controller. After the loop ends, its timer is stopped and its windows closed while the
 * application and the services still exist.
 */
#include "Tarvo/Snow/SystemSnowPlatform.h"
#include "Tarvo/Snow/WindowSnowController.h"
#include "core/Clock.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Services.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

// A stand-in for a desktop panel along the bottom of the primary screen, for
// desktops without one (the test display): a dock-type window that reserves
// its strip.
class Panel : public QRasterWindow
{
public:
    Panel(const QRect& screen, X11Display* display)
    {
        // QRect::bottom() is the last row inside the screen, hence the + 1. A 1920 x 1080 screen
        // at the origin gives x 480, y 1079 + 1 - 48 = 1032 and width 960.
        setGeometry(screen.x() + screen.width() / 4, screen.bottom() + 1 - 48, screen.width() / 2, 48);
        if (display) {
            // Set in the constructor, before main() shows the panel, so that the window manager
            // can read the type when the window is mapped. Without a display it stays an ordinary
            // window.
            display->setWindowType(X11Display::windowId(this), display->atoms().netWmWindowTypeDock);
            display->flush();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(38, 44, 62));
    }
};

} // namespace

// tarvo-snow-demo [--intensity 0..1] [--quit-after seconds] [--reduce-motion] [--panel]
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption intensity(QStringLiteral("intensity"), QStringLiteral("Snowfall intensity, 0 to 1."),
                                 QStringLiteral("value"), QStringLiteral("1"));
    QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit after this many seconds."),
                                 QStringLiteral("seconds"));
    QCommandLineOption reduceMotion(QStringLiteral("reduce-motion"), QStringLiteral("Throw no chips."));
    QCommandLineOption panel(QStringLiteral("panel"), QStringLiteral("Show a panel for the dock snow to lie on."));
    parser.addOptions({intensity, quitAfter, reduceMotion, panel});
    parser.process(app);

    // The window layer's objects, built for this process as the application does.
    const std::optional<X11Services> services = X11Services::open(Clock::system());
    // Points into `services`, which is declared before the controller and so destroyed after it;
    // null when the services could not be opened.
    const X11Services* x11 = services ? &*services : nullptr;
    std::unique_ptr<Panel> fakePanel;
    if (parser.isSet(panel) && QGuiApplication::primaryScreen()) {
        fakePanel = std::make_unique<Panel>(QGuiApplication::primaryScreen()->geometry(), x11 ? x11->display : nullptr);
        fakePanel->show();
    }

    WindowSnowController snow(std::make_unique<SystemSnowPlatform>(x11, Clock::system()));
    snow.setAvalancheEnabled(true);
    snow.update(true, false, EffectID::snow, parser.value(intensity).toDouble(), parser.isSet(reduceMotion));
    QObject::connect(&app, &QGuiApplication::screenAdded, &app, [&snow] { snow.refreshScreens(); });
    QObject::connect(&app, &QGuiApplication::screenRemoved, &app, [&snow] { snow.refreshScreens(); });
    // Fractions count: 2.5 gives 2500 ms. Text that is no number reads as 0 and quits as soon as
    // the loop runs.
    if (parser.isSet(quitAfter))
        QTimer::singleShot(int(parser.value(quitAfter).toDouble() * 1000), &app, &QGuiApplication::quit);
    const int result = app.exec();
    snow.stopTimer();
    snow.closeWindows();
    return result;
}
