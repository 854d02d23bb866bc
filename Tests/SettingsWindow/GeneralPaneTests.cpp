/*
 * Works the general settings pane through its own switches, segments, sliders and buttons, and
 * checks what is stored, what is applied and what the pane then shows. Most tests use the
 * harness's own model; the login item and banner tests build the pane on a model made from altered
 * parts, taken from a second harness called base. In those tests the settings behind the model are
 * base's, so they are changed and read through base. Objects the model depends on are declared
 * before the pane's fixture, so that they are destroyed after it.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/App/ServiceAdapter.h"
#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Model/LaunchAtLogin.h"
#include "Tarvo/Services/PromotionButton.h"
#include "Tarvo/Services/PromotionStore.h"
#include "Tarvo/SettingsWindow/GeneralSettingsPane.h"
#include "core/ReferenceDate.h"
#include "support/CaughtWarnings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct GeneralPane : PaneHarness
{
    // Held by pointer because the second constructor must replace the model before any pane is
    // built on it. As a member of the derived class it is destroyed before the harness and its
    // model.
    std::unique_ptr<GeneralSettingsPane> pane;
    explicit GeneralPane(const SettingsData& data = {})
        : PaneHarness(data)
    {
        build();
    }
    // Replaces the harness's default model with one made from these parts. The int is never read;
    // it only marks this overload.
    GeneralPane(AppModelParts parts, int)
    {
        harness.model = std::make_unique<AppModel>(std::move(parts));
        build();
    }
    void build()
    {
        pane = std::make_unique<GeneralSettingsPane>(model());
        pane->loadViewIfNeeded();
        pass();
    }
    // Returns the first button with exactly this text, or null. Most callers use the result
    // unchecked, so the title must be one the pane shows.
    QPushButton* button(const QString& title) const
    {
        for (QPushButton* b : pane->findChildren<QPushButton*>()) {
            if (b->text() == title)
                return b;
        }
        return nullptr;
    }
    QList<ActionSegmented*> segments() const { return pane->findChildren<ActionSegmented*>(); }
};

// Sends a real mouse click to the middle of the segment, so the control's own hit testing and
// change handling run, which setting the selection from code might not do.
void clickSegment(ActionSegmented* control, int index)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center());
}

TEST(GeneralPane, EachSwitchWritesOnlyItsFieldAndKeepsItsBuildTimeState)
{
    const std::pair<const char*, bool SettingsData::*> rows[] = {
        {"Living desktop", &SettingsData::desktopEnabled},
        {"Follow the time of day", &SettingsData::autoDayNight},
        {"Launch at login", &SettingsData::launchAtLogin},
        {"Temperature in the menu bar", &SettingsData::showTemperatureInMenuBar},
        {"Calmer motion", &SettingsData::reduceMotion},
    };
    GeneralPane p;
    for (const auto& [title, field] : rows) {
        SCOPED_TRACE(title);
        ActionSwitch* toggle = switchTitled(p.pane.get(), QString::fromUtf8(title));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), p.data().*field);
        const SettingsData before = p.data();
        // These switches only store: unlike some of those in the effects pane, none may raise the
        // count of immediate applies.
        const int applies = p.immediateApplies();
        toggle->click();
        EXPECT_EQ(p.data(), flipped(before, field));
        EXPECT_EQ(p.immediateApplies(), applies);

        // The outside change undoes the click in the store alone. A field that began false is true
        // after the click and false again after the change, while the switch goes on showing true.
        const bool shown = toggle->isChecked();
        // The field is copied into a capture of its own because a structured binding cannot be
        // captured directly before C++20.
        p.changeElsewhere([field = field](SettingsData& d) { d.*field = !(d.*field); });
        EXPECT_EQ(toggle->isChecked(), shown) << "not followed";
    }
}

// The model's parts with the real autostart entry (in this test process's
// own config folder) as the login item.
AppModelParts realLoginItemParts(PaneHarness& base)
{
    AppModelParts parts = base.harness.parts();
    parts.loginItem = nullptr;
    return parts;
}

TEST(GeneralPane, LaunchAtLoginRegistersAtOnce)
{
    // Declared first so that it outlives p, whose model works on this harness's settings.
    PaneHarness base;
    GeneralPane p(realLoginItemParts(base), 0);
    ActionSwitch* toggle = switchTitled(p.pane.get(), QStringLiteral("Launch at login"));
    ASSERT_NE(toggle, nullptr);
    // Checked with no pass() in between: the autostart entry must exist as soon as the click
    // returns. The second click removes it again, so later tests in this process start without
    // one.
    toggle->click();
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(p.pane->loginItemError()->isHidden());
}

// A file where the autostart folder belongs stops the registration, for
// root too. The switch goes back to what really holds and the pane says why;
// standard error has it once, however many changes try again; the setting
// keeps the wish, so a later change registers once the folder can be made.
TEST(GeneralPane, LaunchAtLoginThatCannotBeRegisteredShowsOffAndSaysWhyOnce)
{
    const QString autostart =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir(autostart).removeRecursively()); // left by an earlier test of this process
    // The parent folder must exist, or the blocking file below could not be created.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(autostart).path()));
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A destructor, so that it also runs when an ASSERT leaves the test early. Being declared
    // before base and p, it runs after both are gone, when their model can no longer register
    // again. The file goes first; where a folder has taken its place by then, remove() fails and
    // does no harm.
    struct Cleanup
    {
        QString path;
        ~Cleanup()
        {
            QFile::remove(path);
            LaunchAtLogin::set(false);
        }
    } cleanup{autostart};

    // Catching begins before the model is built, so a warning given during construction would
    // count as well.
    CaughtWarnings said(CaughtWarnings::inCategory("tarvo.settings"));
    PaneHarness base;
    GeneralPane p(realLoginItemParts(base), 0);
    ActionSwitch* toggle = switchTitled(p.pane.get(), QStringLiteral("Launch at login"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(p.pane->loginItemError()->isHidden());
    toggle->click();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(base.data().launchAtLogin); // the model's own store
    EXPECT_FALSE(p.pane->loginItemError()->isHidden());
    EXPECT_EQ(p.pane->loginItemError()->text(),
              QStringLiteral("Launch at login could not be switched on: Could not create the folder %1.")
                  .arg(autostart));

    // The volume has nothing to do with the login item; any stored change makes the model try
    // again. The values differ each time so that each is a real change.
    base.changeElsewhere([](SettingsData& d) { d.volume = 0.3; });
    base.changeElsewhere([](SettingsData& d) { d.volume = 0.4; });
    // The click and two later changes have failed by now, yet the list holds a single message, the
    // same text the pane shows.
    EXPECT_EQ(said.seen(), QStringList{p.pane->loginItemError()->text()});

    ASSERT_TRUE(QFile::remove(autostart));
    // With the file out of the way, this change makes the folder and registers. The switch comes
    // back on and the error goes without another click.
    base.changeElsewhere([](SettingsData& d) { d.volume = 0.5; });
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(p.pane->loginItemError()->isHidden());
    // Success adds no warning, so the count stays at the one from the first failure.
    EXPECT_EQ(said.seen().size(), 1);
}

TEST(GeneralPane, BackgroundChoiceStoresTheModeAndExplainsItAtOnce)
{
    GeneralPane p;
    // value(0) gives null for an empty list instead of asserting as at(0) would. The check of the
    // labels then proves that the first segmented control found is the background choice.
    ActionSegmented* background = p.segments().value(0);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->labels(), (QStringList{QStringLiteral("Tarvo scene"), QStringLiteral("My wallpaper")}));
    EXPECT_EQ(p.pane->backgroundDetail()->text(), QStringLiteral("Draw an illustrated scene behind your windows."));
    const SettingsData before = p.data();
    clickSegment(background, 1);
    // Built from the settings before the click with one field changed, so any other field written
    // by the click fails the comparison.
    SettingsData expected = before;
    expected.backgroundMode = BackgroundMode::desktop;
    EXPECT_EQ(p.data(), expected);
    EXPECT_EQ(p.pane->backgroundDetail()->text(),
              QStringLiteral("Keep your own wallpaper and let the weather fall over it."));
}

TEST(GeneralPane, LateNightSegmentsStoreAndFollowTheMode)
{
    GeneralPane p;
    ActionSegmented* modes = p.pane->lateNightSegments();
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->labels(),
              (QStringList{QStringLiteral("Off"), QStringLiteral("23:00–05:00"), QStringLiteral("Always")}));
    EXPECT_EQ(modes->selected(), 0);
    SettingsData before = p.data();
    clickSegment(modes, 2);
    SettingsData expected = before;
    expected.lateNightMode = LateNightMode::always;
    EXPECT_EQ(p.data(), expected);

    // Made after the click, so it counts only the outside update; a control that stored the mode
    // back while following would make it two.
    StoreCounter stores(p.settings());
    p.settings().update([](SettingsData& d) { d.lateNightMode = LateNightMode::scheduled; });
    // Still on Always, the segment clicked above. The update waits for the main loop, and after
    // the pass the scheduled mode selects segment 1.
    EXPECT_EQ(modes->selected(), 2) << "on the main loop";
    PaneHarness::pass();
    EXPECT_EQ(modes->selected(), 1);
    EXPECT_EQ(stores.stores, 1);
}

TEST(GeneralPane, VignetteSlidersApplyEveryStepAndFollowOutsideValues)
{
    const std::pair<const char*, double SettingsData::*> rows[] = {
        {"Size", &SettingsData::vignetteSize},
        {"Opacity", &SettingsData::vignetteOpacity},
        {"Temperature", &SettingsData::vignetteWarmth},
    };
    GeneralPane p;
    for (const auto& [title, field] : rows) {
        SCOPED_TRACE(title);
        ActionSlider* slider = p.pane->vignetteSliderNamed(QString::fromUtf8(title));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->accessibleName(), QString::fromUtf8(title));
        EXPECT_DOUBLE_EQ(slider->doubleValue(), p.data().*field);
        const int applies = p.immediateApplies();
        // Three different positions, so each is a real step: 1000, 1500 and 2000 must store 0.1,
        // 0.15 and 0.2, with one immediate apply each.
        for (int position : {1000, 1500, 2000}) {
            const SettingsData before = p.data();
            slider->setValue(position);
            SettingsData expected = before;
            expected.*field = position / 10000.0;
            EXPECT_EQ(p.data(), expected);
        }
        EXPECT_EQ(p.immediateApplies() - applies, 3);
        PaneHarness::pass();
        // The pass delivers the slider's own changes back to it. An earlier value such as 0.15
        // must not pull it away from the last position.
        EXPECT_EQ(slider->value(), 2000);

        StoreCounter stores(p.settings());
        const int appliesBefore = p.immediateApplies();
        // 0.9 is none of the values stepped through above, so the slider can only show it by
        // following.
        p.changeElsewhere([field = field](SettingsData& d) { d.*field = 0.9; });
        EXPECT_DOUBLE_EQ(slider->doubleValue(), 0.9);
        EXPECT_EQ(stores.stores, 1) << "following does not store back";
        EXPECT_EQ(p.immediateApplies(), appliesBefore);
    }
}

TEST(GeneralPane, WallpaperButtonsShowTheRightStatus)
{
    {
        // The two blocks use separate panes because the first status text depends on the settings
        // the pane starts with.
        GeneralPane p;
        EXPECT_EQ(p.pane->wallpaperStatus()->text(), QStringLiteral("No wallpaper backup yet."));
        p.button(QStringLiteral("Restore previous"))->click();
        EXPECT_EQ(p.pane->wallpaperStatus()->text(), QStringLiteral("There is no saved wallpaper to restore."));
        p.button(QStringLiteral("Back up now"))->click();
        EXPECT_EQ(p.pane->wallpaperStatus()->text(), QStringLiteral("No wallpaper backup yet."))
            << "the backup state, not the model's message";
        p.button(QStringLiteral("Set scene as wallpaper"))->click();
        EXPECT_EQ(p.pane->wallpaperStatus()->text(),
                  QStringLiteral("Wallpaper set. You can restore the previous one from Settings."));
    }
    {
        SettingsData saved;
        // This test writes no file at the path: an entry in the stored map is enough for the pane
        // to report a saved copy.
        saved.wallpaperBackup.insert(QStringLiteral("screen-0"), QStringLiteral("/tmp/backup.png"));
        GeneralPane p(saved);
        EXPECT_EQ(p.pane->wallpaperStatus()->text(), QStringLiteral("A copy of your current wallpaper is saved."));
    }
}

TEST(GeneralPane, PreviewButtonTogglesTheNightPreview)
{
    GeneralPane p;
    StoreCounter stores(p.settings());
    // The button is looked up by its title for both presses, so the title has to stay the same
    // while the preview runs. The second press must end the preview at once, without waiting for
    // its time to run out.
    p.button(QStringLiteral("Toggle 30-second preview"))->click();
    EXPECT_TRUE(p.model().isNightPreviewActive());
    p.button(QStringLiteral("Toggle 30-second preview"))->click();
    EXPECT_FALSE(p.model().isNightPreviewActive());
    // The preview is passing state of the model, so neither starting nor ending it may touch the
    // settings.
    EXPECT_EQ(stores.stores, 0);
}

// A promotion store whose banner comes from its cache file.
struct Promotion
{
    QTemporaryDir folder;
    FakeClock clock;
    // Not owned. make() hands the store to the adapter, so this pointer is good only while the
    // model given that adapter lives.
    PromotionStore* store = nullptr;

    // Call once, and keep this object alive longer than the model: the store goes on using its
    // clock and folder.
    std::unique_ptr<ServiceDriver> make()
    {
        PromotionStore::Config config;
        config.endpoint = QUrl(QStringLiteral("https://127.0.0.1:1/promotion.json"));
        config.cacheFile = folder.filePath(QStringLiteral("promotion.json"));
        config.acceptAddress = [](const QUrl&) { return false; }; // never fetches anything
        auto owned = std::make_unique<PromotionStore>(config, clock);
        // Taken before the move below, which leaves `owned` empty.
        store = owned.get();
        return std::make_unique<ServiceAdapter<PromotionStore>>(std::move(owned));
    }
    // Must run before the store starts, since the banner is read from this file. The expiry is
    // counted from the fake clock, so a test can pass it by advancing that clock.
    void cache(double expiresInSeconds)
    {
        QImage picture(300, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QJsonObject manifest{
            {QStringLiteral("active"), true},
            {QStringLiteral("image"), QStringLiteral("https://example.org/banner.png")},
            {QStringLiteral("link"), QStringLiteral("https://example.org/")},
            {QStringLiteral("alt"), QStringLiteral("A banner")},
            {QStringLiteral("expiresAt"), ReferenceDate::secondsSince(clock.now().addSecs(qint64(expiresInSeconds)))}};
        // The two "image" entries differ: the one in the manifest is an address, while this outer
        // one holds the PNG bytes themselves as base64, so nothing has to be fetched.
        QJsonObject object{{QStringLiteral("manifest"), manifest},
                           {QStringLiteral("image"), QString::fromLatin1(png.toBase64())}};
        QFile file(folder.filePath(QStringLiteral("promotion.json")));
        file.open(QIODevice::WriteOnly);
        // The file is flushed and closed when `file` goes out of scope, so the content is complete
        // once cache() returns.
        file.write(QJsonDocument(object).toJson());
    }
};

TEST(GeneralPane, BannerShowsAboveTheHeaderAndGoesWhenWithdrawn)
{
    Promotion promotion;
    promotion.cache(3600);
    PaneHarness base;
    AppModelParts parts = base.harness.parts();
    // The model gets the driver that owns the store and, on the next line, the plain pointer to
    // that same store. Both must come from one make().
    parts.promotions = promotion.make();
    parts.promotionStore = promotion.store;
    GeneralPane p(std::move(parts), 0);
    EXPECT_EQ(p.pane->bannerHost(), nullptr);

    // Starting alone must bring up the banner: the checks that follow run without a pass().
    promotion.store->start();
    ASSERT_TRUE(promotion.store->banner().has_value());
    QWidget* host = p.pane->bannerHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(p.pane->stack()->indexOf(host), 0);
    auto* button = host->findChild<PromotionButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->width(), GeneralSettingsPane::bannerWidth);
    EXPECT_LE(button->height(), GeneralSettingsPane::bannerHeight);

    // Pressing a banner that has just expired withdraws it from inside its own click.
    promotion.clock.advance(7200);
    // The banner was good for 3600 seconds and the clock has moved 7200. The host must be gone
    // from the pane when click() returns, though the button inside it is still handling that
    // click.
    button->click();
    EXPECT_EQ(p.pane->bannerHost(), nullptr);
    PaneHarness::pass();
    int hosts = 0;
    // The host may have been deleted during the pass, so its address is only compared and never
    // followed.
    for (int i = 0; i < p.pane->stack()->count(); ++i)
        hosts += p.pane->stack()->itemAt(i)->widget() == host;
    EXPECT_EQ(hosts, 0);
}

} // namespace
