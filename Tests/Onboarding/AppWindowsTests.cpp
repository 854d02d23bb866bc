// The application's window driver readying the first window ahead of its
// time: the work is spread over turns of the event loop, the window is made
// and readied off screen by the end of them, and a window shown before they
// are over is made once, by being shown.
#include "Tarvo/AppWindows.h"
#include "Tarvo/Overlay/SceneLibrary.h"

#include "Onboarding/OnboardingHarness.h"
#include "support/Patience.h"

#include <QApplication>
#include <QWidget>

namespace {

// A model over a private settings file that has not onboarded yet, with the
// application's window driver.
struct Application
{
    QTemporaryDir folder;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    QuietLoginItem loginItem;
    SceneLibrary scenes;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsStore> settings;
    AppWindows* windows = nullptr;
    std::unique_ptr<AppModel> model;

    Application()
    {
        defaults = std::make_unique<DefaultsStore>(folder.filePath(QStringLiteral("settings.json")));
        defaults->setData(SettingsStore::storageKey, *Onboarding::storedRecord().encoded());
        settings = std::make_unique<SettingsStore>(*defaults);
        AppModelParts parts;
        auto driver = std::make_unique<AppWindows>(scenes, QList<QMenu*>());
        windows = driver.get();
        parts.windows = std::move(driver);
        parts.settings = settings.get();
        parts.clock = &clock;
        parts.scheduler = &scheduler;
        parts.loginItem = &loginItem;
        parts.forecastCachePath = folder.filePath(QStringLiteral("weather.json"));
        model = std::make_unique<AppModel>(std::move(parts));
    }

    ~Application()
    {
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QList<QWidget*> welcomeWindows()
{
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QLatin1String("Welcome to Tarvo"))
            found.append(widget);
    }
    return found;
}

// Turns of the event loop until the welcome window has been readied (it has
// its native window), or the patience runs out.
bool waitUntilReadied()
{
    return QTest::qWaitFor(
        [] {
            const QList<QWidget*> windows = welcomeWindows();
            return windows.size() == 1 && windows.front()->testAttribute(Qt::WA_WState_Created);
        },
        generousWaitMs);
}

TEST(AppWindows, TheWelcomeWindowIsMadeOnALaterTurnAndReadiedOffScreen)
{
    Application app;
    app.windows->prepareOnboarding();
    EXPECT_TRUE(welcomeWindows().isEmpty()) << "made on the turn that asked for it";

    ASSERT_TRUE(waitUntilReadied());
    QWidget* window = welcomeWindows().front();
    EXPECT_FALSE(window->isVisible());

    // Showing it maps the window readied, and asking again makes no other.
    app.windows->showOnboarding();
    EXPECT_TRUE(window->isVisible());
    app.windows->prepareOnboarding();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(welcomeWindows(), QList<QWidget*>{window});
    app.windows->closeOnboarding();
}

TEST(AppWindows, AWelcomeWindowShownBeforeItsTurnsEndIsMadeOnce)
{
    Application app;
    app.windows->prepareOnboarding();
    app.windows->showOnboarding();
    ASSERT_EQ(welcomeWindows().size(), 1);
    QWidget* window = welcomeWindows().front();
    EXPECT_TRUE(window->isVisible());

    // The turns left over find the window made and shown.
    ASSERT_TRUE(waitUntilReadied());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(welcomeWindows(), QList<QWidget*>{window});
    EXPECT_TRUE(window->isVisible());
    app.windows->closeOnboarding();
}

TEST(AppWindows, TurnsStillDueWhenTheDriverGoesAreDropped)
{
    {
        Application app;
        app.windows->prepareOnboarding();
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(welcomeWindows().isEmpty());
}

} // namespace
