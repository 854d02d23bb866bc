#include "core/Clock.h"
#include "platform/surfaces/OverlayWindow.h"
#include "Tarvo/Toys/WinterToyPanel.h"
#include "Tarvo/Toys/WinterToys.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    // The window layer's objects, built for this process as the application does.
    const std::optional<X11Services> services = X11Services::open(Clock::system());
    const X11Services* x11 = services ? &*services : nullptr;

    // A plain backdrop stands in for the desktop so the toys show.
    OverlayWindow backdrop(QRectF(), screen, WindowLevel::desktop() + 1, x11);
    backdrop.rootLayer()->setBackgroundColor(QColor(0x3a, 0x4d, 0x66));
    OverlayWindow ground(QRectF(), screen, WindowLevel::desktopIcon() - 1, x11);
    OverlayWindow snow(QRectF(), screen, WindowLevel::floating(), x11);
    backdrop.orderFront();
    ground.orderFront();
    snow.orderFront();

    QElapsedTimer made;
    made.start();
    WinterToys toys(snow.rootLayer(), &snow, ground.rootLayer(), &ground, x11);
    qInfo("toys made in %lld ms (pictures included)", qint64(made.elapsed()));
    toys.setLedges({{42, 300, 500, std::vector<std::pair<double, double>>{{300, 700}}}});

    // Builds the first snowman by hand, as a user would with the mouse.
    toys.update(snow.rootLayer()->bounds().width(), 14, MediaClock::now(), false);
    const auto stack = [&](int ball, int onto) {
        const QPointF origin = snow.frame().topLeft();
        const QPointF from = origin + toys.toyArt(ball)->position() + QPointF(0, 4);
        const LayerPtr below = toys.toyArt(onto);
        const QPointF to = origin + below->position() +
            QPointF(0, (below->bounds().height() - 3) * toys.scale() + 4);
        WinterToyPanel* panel = toys.toyPanel(ball);
        panel->onDown(from);
        panel->onDrag(from + QPointF(5, 40));
        panel->onUp(to);
    };
    stack(4, 3);
    stack(5, 4);

    // With "plough": the plough is dropped at the ledge's left end and drives
    // along it, as it would over a window's snow.
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("plough")) {
        toys.onPloughDrop = [](QPointF) {
            WinterToys::PloughTarget pass;
            pass.start = QPointF(320, 500);
            pass.end = QPointF(680, 500);
            return std::optional<WinterToys::PloughTarget>(pass);
        };
        const QPointF origin = snow.frame().topLeft();
        const QPointF from = origin + toys.toyArt(WinterToys::toyCount - 1)->position() + QPointF(-8, 4);
        WinterToyPanel* panel = toys.toyPanel(WinterToys::toyCount - 1);
        panel->onDown(from);
        panel->onDrag(from + QPointF(-5, 40));
        panel->onUp(origin + QPointF(330, 510));
    }

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        toys.update(snow.rootLayer()->bounds().width(), 14, MediaClock::now(), false);
    });
    tick.start(120);
    // The snow world's frames, which drive the plough.
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] { toys.advance(MediaClock::now()); });
    frames.start(16);
    QTimer::singleShot(int(seconds * 1000), &app, &QGuiApplication::quit);
    return app.exec();
}
