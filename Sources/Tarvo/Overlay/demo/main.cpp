// tarvo-overlay-demo: snow over the whole screen in an overlay window that
// lets every click through.
//
//   --particles N   live particles once the fall is under way (1500)
//   --fps F         frame rate (60)
//   --seconds S     quit after S seconds (0: run until killed)
//   --behind        behind the user's windows instead of in front
//   --still         a still picture instead of snow (it should cost nothing)
//
// On quit it prints the frames painted and the mean paint time.
#include "core/Clock.h"
#include "platform/surfaces/OverlayWindow.h"
#include "platform/layers/EmitterLayer.h"
#include "platform/x11/WindowLevel.h"
#include "platform/x11/X11Services.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// Counts frames and the time spent painting them.
class DemoWindow final : public OverlayWindow
{
public:
    using OverlayWindow::OverlayWindow;

    int frames = 0;
    double paintSeconds = 0.0;

protected:
    void renderFrame() override
    {
        QElapsedTimer timer;
        timer.start();
        OverlayWindow::renderFrame();
        paintSeconds += double(timer.nsecsElapsed()) * 1e-9;
        ++frames;
    }
};

QImage flakeImage()
{
    const int size = 16;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(size / 2.0, size / 2.0), size / 2.0);
    glow.setColorAt(0.0, QColor(255, 255, 255, 255));
    glow.setColorAt(0.45, QColor(255, 255, 255, 220));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tarvo-overlay-demo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption particlesOption(QStringLiteral("particles"), QStringLiteral("Live particles."),
        QStringLiteral("count"), QStringLiteral("1500"));
    const QCommandLineOption fpsOption(QStringLiteral("fps"), QStringLiteral("Frames per second."),
        QStringLiteral("rate"), QStringLiteral("60"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Quit after this long."),
        QStringLiteral("seconds"), QStringLiteral("0"));
    const QCommandLineOption behindOption(QStringLiteral("behind"), QStringLiteral("Behind the windows."));
    const QCommandLineOption stillOption(QStringLiteral("still"), QStringLiteral("A still picture, no animation."));
    parser.addOptions({particlesOption, fpsOption, secondsOption, behindOption, stillOption});
    parser.process(app);

    const int particles = std::max(1, parser.value(particlesOption).toInt());
    const double fps = std::max(1.0, parser.value(fpsOption).toDouble());
    const double seconds = parser.value(secondsOption).toDouble();

    QScreen* screen = QGuiApplication::primaryScreen();
    const int level = parser.isSet(behindOption) ? WindowLevel::desktopIcon() - 1 : WindowLevel::floating();
    // The window layer's objects, built for this process as the application does.
    const std::optional<X11Services> services = X11Services::open(Clock::system());
    DemoWindow window(QRectF(), screen, level, services ? &*services : nullptr);
    window.setTitle(QStringLiteral("Tarvo Demo Snow"));
    window.layerHost().setFrameInterval(1.0 / fps);

    const QSizeF size(window.width(), window.height());
    // Flakes fall through the screen in about `lifetime` seconds; the birth
    // rate keeps `particles` of them alive.
    const double lifetime = 12.0;
    EmitterCell flake;
    flake.name = QStringLiteral("flake");
    flake.contents = flakeImage();
    flake.contentsScale = 2.0;
    flake.birthRate = particles / lifetime;
    flake.lifetime = lifetime;
    flake.velocity = size.height() / lifetime * 0.9;
    flake.velocityRange = 25;
    flake.yAcceleration = -4;
    flake.xAcceleration = 3;
    flake.emissionLongitude = -M_PI / 2;
    flake.emissionRange = 0.5;
    flake.scale = 0.7;
    flake.scaleRange = 0.35;
    flake.spinRange = 1.0;
    flake.alpha = 0.9;

    auto emitter = EmitterLayer::create();
    emitter->setFrame(QRectF(QPointF(), size));
    emitter->setEmitterShape(EmitterLayer::Shape::Line);
    emitter->setEmitterPosition(QPointF(size.width() / 2, size.height() + 10));
    emitter->setEmitterSize(QSizeF(size.width() * 1.1, 1));
    emitter->setSeed(2026);
    emitter->setCells({flake});
    if (parser.isSet(stillOption)) {
        // The same flakes, frozen where they are a lifetime in.
        emitter->setSpeed(0.0);
    }
    window.rootLayer()->addSublayer(emitter);
    // Start with the screen already full: run the emitter's time a whole
    // lifetime ahead.
    emitter->setTimeOffset(lifetime);

    QObject::connect(&window, &OverlayWindow::heldBackChanged, [](bool heldBack) {
        std::fprintf(stderr, heldBack ? "No compositor: the overlay waits for one.\n"
                                      : "A compositor runs: the overlay shows.\n");
    });
    window.orderFront();

    QElapsedTimer running;
    running.start();
    if (seconds > 0)
        QTimer::singleShot(int(seconds * 1000), &app, &QGuiApplication::quit);
    const int result = app.exec();
    const double elapsed = double(running.elapsed()) / 1000.0;
    std::printf("frames %d in %.1f s (%.1f fps), mean paint %.3f ms, live particles %d\n", window.frames, elapsed,
        window.frames / std::max(elapsed, 1e-9), window.frames ? window.paintSeconds * 1000.0 / window.frames : 0.0,
        emitter->particleCountAt(emitter->currentTime()));
    return result;
}
