#pragma once

// The onboarding window over a model with a private settings file, a city
// finder the test answers and a window driver that drops the controller as
// the application's does.
#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/LoginItemSwitch.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/Onboarding/OnboardingViewController.h"
#include "Tarvo/Onboarding/OnboardingWindowController.h"
#include "Tarvo/Overlay/SceneLibrary.h"
#include "platform/defaults/DefaultsStore.h"

#include "support/FakeScheduler.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

const City bergen{QStringLiteral("Bergen"), QStringLiteral("Vestland, Norway"), 60.39, 5.32};
// Names long enough to meet every edge they are shown against.
const City longCity{QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch"),
                    QStringLiteral("Wales, United Kingdom"), 53.22, -4.2};
const City longerCity{QStringLiteral("Santa Cruz de la Sierra, Departamento de Santa Cruz, Bolivia"),
                      QStringLiteral("Departamento de Santa Cruz, Bolivia"), -17.78, -63.18};
const City storedCity{QStringLiteral("Tromsø"), QStringLiteral("Troms, Norway"), 69.65, 18.96};

inline City city(const QString& name, const QString& subtitle = QStringLiteral("Somewhere"))
{
    return City{name, subtitle, 10.0, 20.0};
}

struct QuietLoginItem final : LoginItemSwitch
{
    bool isEnabled() const override { return false; }
    bool set(bool, QString*) override { return true; }
};

// The model's window driver as the application's adapter behaves: closing
// onboarding drops the controller, from inside the button press.
struct ClosingWindows final : WindowsDriver
{
    std::function<void()> onClose;
    int closes = 0;
    void closeOnboarding() override
    {
        ++closes;
        if (onClose)
            onClose();
    }
};

// Searches wait until the test answers them, in any order.
struct FakeFinder final : CityFinder
{
    struct Search
    {
        QString query;
        Callback answer;
    };

    explicit FakeFinder(std::vector<Search>& log) : searches(log) {}
    void find(const QString& query, Callback answer) override
    {
        searches.push_back({query, std::move(answer)});
    }

    std::vector<Search>& searches;
};

// A model over a private settings file holding `stored`, and the onboarding
// window made as the model would make it.
struct Onboarding
{
    QTemporaryDir folder;
    FakeClock clock;
    FakeScheduler scheduler{clock};
    QuietLoginItem loginItem;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsStore> settings;
    ClosingWindows* windows = nullptr;
    std::unique_ptr<AppModel> model;
    std::vector<FakeFinder::Search> searches;
    // The picture files, read as the application reads them.
    SceneLibrary scenes;
    std::unique_ptr<OnboardingWindowController> controller;
    QPointer<QWidget> window;

    static SettingsData storedRecord()
    {
        SettingsData data;
        data.city = storedCity;
        data.scene = SceneID::auroraLake;
        data.useLocation = true;
        data.hasOnboarded = false;
        return data;
    }

    // `pictures`: the scene pictures; empty: the picture files.
    explicit Onboarding(const SettingsData& stored = storedRecord(), SceneImageView::FittedSource pictures = {})
    {
        defaults = std::make_unique<DefaultsStore>(folder.filePath(QStringLiteral("settings.json")));
        defaults->setData(SettingsStore::storageKey, *stored.encoded());
        settings = std::make_unique<SettingsStore>(*defaults);

        AppModelParts parts;
        auto driver = std::make_unique<ClosingWindows>();
        windows = driver.get();
        windows->onClose = [this] { controller.reset(); };
        parts.windows = std::move(driver);
        parts.settings = settings.get();
        parts.clock = &clock;
        parts.scheduler = &scheduler;
        parts.loginItem = &loginItem;
        parts.forecastCachePath = folder.filePath(QStringLiteral("weather.json"));
        model = std::make_unique<AppModel>(std::move(parts));

        if (!pictures) {
            pictures = [this](SceneID scene, const QSize& pixels) { return scenes.fittedImage(scene, pixels); };
        }
        controller = std::make_unique<OnboardingWindowController>(*model, std::move(pictures),
                                                                  std::make_unique<FakeFinder>(searches));
        window = controller->window();
    }

    ~Onboarding()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    OnboardingViewController& view() { return *controller->content(); }

    void type(const QString& text)
    {
        view().cityField()->clear();
        QTest::keyClicks(view().cityField(), text);
    }

    // Types the text, presses Return and answers the search it started.
    void searchAndAnswer(const QString& text, const QList<City>& cities)
    {
        type(text);
        QTest::keyClick(view().cityField(), Qt::Key_Return);
        ASSERT_FALSE(searches.empty());
        searches.back().answer(cities);
    }

    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
