// The status menu's view of the real application model.
#include "Tarvo/App/AppModel.h"
#include "Tarvo/Menu/AppMenuModel.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "platform/defaults/DefaultsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the section of each request; an empty one means the settings were opened without naming a
// section.
struct RecordingWindows final : WindowsDriver
{
    void showSettings(std::optional<SettingsSection> section) override { sections.push_back(section); }
    std::vector<std::optional<SettingsSection>> sections;
};

struct RecordingSound final : SoundDriver
{
    void setVolume(double volume) override { volumes.push_back(volume); }
    std::vector<double> volumes;
};

struct CountingOverlay final : OverlayDriver
{
    void apply(const OverlayState&) override { ++applies; }
    int applies = 0;
};

// Builds an AppModel on recording drivers and a settings file in a temporary directory, with the
// menu model on top. The order of the members matters: each is built from those before it, and
// they are destroyed in reverse, so the menu model goes before the model and the model before the
// store it uses.
class AppMenuModelTest : public ::testing::Test
{
protected:
    AppMenuModelTest()
        : defaults(dir.filePath(QStringLiteral("settings.json")))
        , store(defaults)
    {
        AppModelParts parts;
        auto windowsPart = std::make_unique<RecordingWindows>();
        auto soundPart = std::make_unique<RecordingSound>();
        auto overlayPart = std::make_unique<CountingOverlay>();
        // The plain pointers are taken before the moves, which leave the unique_ptrs empty. The
        // model owns the drivers from then on, so the pointers are good for as long as it lives.
        windows = windowsPart.get();
        sound = soundPart.get();
        overlay = overlayPart.get();
        parts.windows = std::move(windowsPart);
        parts.sound = std::move(soundPart);
        parts.overlay = std::move(overlayPart);
        // The store is lent, not handed over: the fixture owns it, and the tests change it
        // directly.
        parts.settings = &store;
        parts.arguments = {QStringLiteral("tarvo")};
        model = std::make_unique<AppModel>(std::move(parts));
        menuModel = std::make_unique<AppMenuModel>(*model);
    }

    QTemporaryDir dir;
    DefaultsStore defaults;
    SettingsStore store;
    RecordingWindows* windows = nullptr;
    RecordingSound* sound = nullptr;
    CountingOverlay* overlay = nullptr;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppMenuModel> menuModel;
};

} // namespace

TEST_F(AppMenuModelTest, PassesTheModelsValuesAndActionsThrough)
{
    // Addresses are compared, so a copy with equal values would not pass.
    EXPECT_EQ(&menuModel->settings(), &store);
    EXPECT_EQ(menuModel->weatherLine(), model->weatherLine());
    EXPECT_EQ(menuModel->locationLine(), model->locationLine());
    EXPECT_EQ(menuModel->activeEffect(), model->activeEffect());
    EXPECT_FALSE(menuModel->weatherLoading());

    menuModel->openScenes();
    menuModel->openSettings();
    ASSERT_EQ(windows->sections.size(), 2u);
    EXPECT_EQ(windows->sections[0], std::optional<SettingsSection>(SettingsSection::scenes));
    EXPECT_EQ(windows->sections[1], std::nullopt);

    menuModel->setVolume(0.125);
    EXPECT_EQ(sound->volumes.back(), 0.125);

    // Counted from here, so that applies made earlier, while the model was built or by the calls
    // above, do not matter.
    const int before = overlay->applies;
    menuModel->applyNow();
    EXPECT_EQ(overlay->applies, before + 1);

    // The spy has to be there before the start, or it would miss the first signal. Start and stop
    // give at least one each; more are allowed, as the count is a lower bound.
    QSignalSpy running(menuModel.get(), &MenuModel::focusRunningChanged);
    menuModel->startFocus(2);
    EXPECT_TRUE(menuModel->focusRunning());
    EXPECT_EQ(menuModel->focusDisplay(), QStringLiteral("02:00"));
    menuModel->stopFocus();
    EXPECT_FALSE(menuModel->focusRunning());
    EXPECT_GE(running.count(), 2);

    QSignalSpy settings(menuModel.get(), &MenuModel::settingsChanged);
    // The change is made in the store, not through the menu model, and has to arrive as exactly
    // one signal.
    store.update([](SettingsData& d) { d.soundEnabled = false; });
    EXPECT_EQ(settings.count(), 1);
}

TEST_F(AppMenuModelTest, WithoutServicesThereIsNoBannerAndNoUpdate)
{
    menuModel->expirePromotion();
    EXPECT_FALSE(menuModel->bannerText().has_value());
    // No parent is needed, since no button is made.
    EXPECT_EQ(menuModel->makeBannerButton(QSizeF(280, 94), nullptr), nullptr);
    EXPECT_FALSE(menuModel->availableUpdate().has_value());
    menuModel->openPromotion(); // nothing to open, nothing happens
    menuModel->openDownload();

    UpdateChecker checker;
    QSignalSpy updates(menuModel.get(), &MenuModel::updateChanged);
    menuModel->setUpdates(&checker);
    // Attaching a checker is announced even when it has no update to offer, so that listeners ask
    // availableUpdate again.
    EXPECT_EQ(updates.count(), 1);
    EXPECT_FALSE(menuModel->availableUpdate().has_value());
}
