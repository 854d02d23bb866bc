// tarvo-effects-demo: the overlay controller with one weather effect over a
// scene on the current display, for looking at the effects.
//
//   --effect ID        snow, rain, storm, mist, leaves, petals, fireflies,
//                      clouds or clear (snow)
//   --scene ID         a scene identifier (winter-cabin)
//   --intensity X      0.05 ... 1 (0.6)
//   --wind X           metres per second (2)
//   --night X          night amount 0 ... 1 (0)
//   --desktop-only     keep the effect behind the windows
//   --desktop          the user's own desktop picture behind the effect
//   --reduce-motion
//   --warm S           start S seconds into the effect (emitters fill up)
//   --seconds S        quit after S seconds (0: run until killed)
#include "Tarvo/Overlay/OverlayController.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "Tarvo/Overlay/SystemOverlayPlatform.h"

#include "core/Clock.h"
#include "platform/layers/MediaClock.h"
#include "platform/x11/X11Services.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace {

// The system's clock, moved ahead by a fixed amount.
class AheadClock final : public Clock
{
public:
    QDateTime now() const override { return Clock::system().now(); }
    double monotonicSeconds() const override { return Clock::system().monotonicSeconds() + ahead; }
    double ahead = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tarvo-effects-demo"));

    QCommandLineParser parser;
    parser.addHelpOption();
    auto option = [&parser](const char* name, const char* help, const char* value, const char* fallback) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help), QString::fromLatin1(value),
            QString::fromLatin1(fallback));
        parser.addOption(o);
        return o;
    };
    const auto effectOption = option("effect", "Weather effect.", "id", "snow");
    const auto sceneOption = option("scene", "Scene.", "id", "winter-cabin");
    const auto intensityOption = option("intensity", "Intensity.", "x", "0.6");
    const auto windOption = option("wind", "Wind, m/s.", "x", "2");
    const auto nightOption = option("night", "Night amount.", "x", "0");
    const auto warmOption = option("warm", "Start this far into the effect.", "s", "0");
    const auto secondsOption = option("seconds", "Quit after this long.", "s", "0");
    const QCommandLineOption desktopOnlyOption(QStringLiteral("desktop-only"), QStringLiteral("Behind the windows."));
    const QCommandLineOption desktopOption(QStringLiteral("desktop"), QStringLiteral("No scene."));
    const QCommandLineOption reduceOption(QStringLiteral("reduce-motion"), QStringLiteral("Reduced motion."));
    parser.addOptions({desktopOnlyOption, desktopOption, reduceOption});
    parser.process(app);

    AheadClock clock;
    MediaClock::setClock(&clock);

    OverlayState state;
    state.enabled = true;
    state.effect = EffectID::fromRawValue(parser.value(effectOption)).value_or(EffectID::snow);
    state.scene = SceneID::fromRawValue(parser.value(sceneOption)).value_or(SceneID::winterCabin);
    state.intensity = parser.value(intensityOption).toDouble();
    state.wind = parser.value(windOption).toDouble();
    state.nightAmount = parser.value(nightOption).toDouble();
    state.desktopOnly = parser.isSet(desktopOnlyOption);
    state.backgroundMode = parser.isSet(desktopOption) ? BackgroundMode::desktop : BackgroundMode::scene;
    state.reduceMotion = parser.isSet(reduceOption);

    // The window layer's objects, built for this process as the application does.
    const std::optional<X11Services> services = X11Services::open(Clock::system());
    SystemOverlayPlatform platform(services ? &*services : nullptr);
    SceneLibrary scenes;
    OverlayController controller(platform, scenes, Scheduler::system());
    controller.setOnThunder([] { std::fprintf(stderr, "thunder\n"); });
    controller.rebuildWindows();
    controller.apply(state);
    if (controller.drawsWeatherInSceneWindows())
        std::fprintf(stderr, "No compositor: the effect is drawn in the scene window.\n");

    const double warm = parser.value(warmOption).toDouble();
    if (warm > 0)
        QTimer::singleShot(50, &app, [&clock, warm] { clock.ahead = warm; });
    const double seconds = parser.value(secondsOption).toDouble();
    if (seconds > 0)
        QTimer::singleShot(int(seconds * 1000), &app, &QGuiApplication::quit);
    const int result = app.exec();
    controller.shutdown();
    MediaClock::setClock(nullptr);
    return result;
}
