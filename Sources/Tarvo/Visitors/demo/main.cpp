// tarvo-visitors-demo: the sleigh, the shooting stars and the yeti over a
// night-blue backdrop.
//
//   --preview-santa   the sleigh after 0.45 s, then 7 s after each flight
//   --preview-stars   a star after 1 s, then every 2.9 s
//   --yeti            the yeti
//   --impatient       every wait of more than 5 s lasts 0.5 s instead
//   --assets DIR      the resource root holding Santa/ and Yeti/
//   --seconds S       quit after S seconds (0: run until killed)
#include "core/Clock.h"
#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "Tarvo/Visitors/SantaController.h"
#include "Tarvo/Visitors/ShootingStarsController.h"
#include "core/Scheduler.h"
#include "Tarvo/Visitors/YetiController.h"
#include "platform/layers/GradientLayer.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Cuts long waits short, so that a demo need not wait minutes for a visit.
class ImpatientScheduler final : public Scheduler
{
public:
    using Scheduler::after;
    double now() const override { return system().now(); }
    TimerId after(double seconds, QObject* context, std::function<void()> task) override
    {
        return system().after(seconds > 5.0 ? 0.5 : seconds, context, std::move(task));
    }
    TimerId every(double seconds, QObject* context, std::function<void()> task) override
    {
        return system().every(seconds > 5.0 ? 0.5 : seconds, context, std::move(task));
    }
    void cancel(TimerId id) override { system().cancel(id); }
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("preview-santa"), QStringLiteral("Fly the sleigh soon and often.")});
    parser.addOption({QStringLiteral("preview-stars"), QStringLiteral("Show stars soon and often.")});
    parser.addOption({QStringLiteral("yeti"), QStringLiteral("Let the yeti walk.")});
    parser.addOption({QStringLiteral("impatient"), QStringLiteral("Cut every long wait to 0.5 s.")});
    parser.addOption({QStringLiteral("assets"), QStringLiteral("Resource root."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Quit after this long."), QStringLiteral("s"),
        QStringLiteral("0")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("assets")))
        ResourceLocator::setRootForTesting(parser.value(QStringLiteral("assets")));

    // A backdrop standing in for the scene, so the visitors show against
    // something.
    // The window layer's objects, built for this process as the application does.
    const std::optional<X11Services> services = X11Services::open(Clock::system());
    const X11Services* x11 = services ? &*services : nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    OverlayWindow backdrop(QRectF(), screen, WindowLevel::desktop() + 1, x11);
    backdrop.setTitle(QStringLiteral("Tarvo Scene"));
    auto sky = GradientLayer::create();
    sky->setFrame(QRectF(QPointF(), QSizeF(screen->geometry().size())));
    sky->setStartPoint(QPointF(0.5, 1.0));
    sky->setEndPoint(QPointF(0.5, 0.0));
    sky->setColors({QColor(12, 18, 48), QColor(40, 58, 104), QColor(92, 104, 140)});
    backdrop.rootLayer()->addSublayer(sky);
    backdrop.orderFront();

    ImpatientScheduler impatient;
    VisitorEnvironment environment = VisitorEnvironment::system(x11, Clock::system(), Scheduler::system());
    if (parser.isSet(QStringLiteral("impatient")))
        environment.scheduler = &impatient;

    SantaController santa(environment);
    ShootingStarsController stars(environment);
    YetiController yeti(environment);
    if (santa.isPreview())
        santa.update(true, false);
    if (stars.isPreview())
        stars.update(true, false);
    if (parser.isSet(QStringLiteral("yeti")))
        yeti.update(true, false);

    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    if (seconds > 0.0)
        QTimer::singleShot(int(seconds * 1000.0), &app, &QCoreApplication::quit);
    const int result = app.exec();
    santa.stop();
    stars.update(false, true);
    yeti.update(false, true);
    return result;
}
