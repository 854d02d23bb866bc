/*
 * Drives the percent formatter, the sound pane and the about pane through their widgets, and
 * checks what reaches the settings, the harness's journal and the labels. The sound tests share a
 * fixture that builds the pane over the harness's model; the about tests build theirs directly,
 * the second over a model whose update checker talks to a local HTTPS server. Where a test passes
 * the event loop matters: the volume label shows a truncated percentage until the loop runs and a
 * rounded one afterwards. The moc include at the end is needed because a QObject with a slot is
 * declared in this source file.
 */
#include "SettingsWindow/PaneHarness.h"

#include "Services/Wait.h"
#include "support/LocalHttpServer.h"

#include "Tarvo/App/ServiceAdapter.h"
#include "Tarvo/Kit/ActionSlider.h"
#include "Tarvo/Services/GuardedFetch.h"
#include "Tarvo/Services/UpdateChecker.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/SettingsWindow/AboutSettingsPane.h"
#include "Tarvo/SettingsWindow/PercentText.h"
#include "Tarvo/SettingsWindow/SoundSettingsPane.h"

#include <QLabel>
#include <QDesktopServices>
#include <QPushButton>

#include <limits>

namespace {

TEST(PercentText, DropsOrRoundsTheFractionAndNeverFails)
{
    struct Case
    {
        double value;
        const char* truncated;
        const char* rounded;
    };
    // 0.29 and 0.57 catch a plain floor: as doubles, 0.29 * 100 is just under 29 and 0.57 * 100
    // just under 57, so flooring would give 28% and 56%. 0.005 is half a percent and splits the
    // two functions into 0% and 1%. Values outside 0 to 1 are clamped, infinity included, and NaN
    // reads as 0%.
    const Case cases[] = {
        {0.555, "55%", "56%"},
        {0.999, "99%", "100%"},
        {0.29, "29%", "29%"},
        {0.57, "57%", "57%"},
        {0.0, "0%", "0%"},
        {1.0, "100%", "100%"},
        {0.005, "0%", "1%"},
        {1.7, "100%", "100%"},
        {-0.3, "0%", "0%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%", "0%"},
        {std::numeric_limits<double>::infinity(), "100%", "100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentText::truncated(c.value), QString::fromUtf8(c.truncated)) << c.value;
        EXPECT_EQ(PercentText::rounded(c.value), QString::fromUtf8(c.rounded)) << c.value;
    }
}

struct SoundPane : PaneHarness
{
    // The harness is the base class, so its model exists before this initialiser runs and outlives
    // the pane.
    SoundSettingsPane pane{model()};
    explicit SoundPane(const SettingsData& data = {})
        : PaneHarness(data)
    {
        // No pass of the loop here, so that a test can still see the label's first text.
        pane.loadViewIfNeeded();
    }
};

TEST(SoundPane, ShowsTheStoredVolumeRoundedOnceTheLoopRuns)
{
    SettingsData data;
    data.volume = 0.555;
    SoundPane p(data);
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("55%"));
    PaneHarness::pass();
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("56%"));
}

TEST(SoundPane, VolumeSliderStoresSetsTheEngineAtOnceAndFollowsOutsideChanges)
{
    SoundPane p;
    PaneHarness::pass();
    const SettingsData before = p.data();
    p.harness.journal.take();
    // The slider counts in ten-thousandths: 5550 stands for 0.555, and 0.2 set from outside comes
    // back as 2000.
    p.pane.volumeSlider()->setValue(5550);
    SettingsData expected = before;
    expected.volume = 0.555;
    EXPECT_EQ(p.data(), expected);
    EXPECT_DOUBLE_EQ(p.harness.sound->volume, 0.555) << "not after the debounced apply";
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("55%"));
    PaneHarness::pass();
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("56%"));

    // Created after the slider's own store, so it counts from the outside change on. A second
    // store would mean that the pane wrote the value back while moving its slider to follow.
    StoreCounter stores(p.settings());
    p.changeElsewhere([](SettingsData& d) { d.volume = 0.2; });
    EXPECT_EQ(p.pane.volumeSlider()->value(), 2000);
    EXPECT_EQ(p.pane.percentLabel()->text(), QStringLiteral("20%"));
    EXPECT_EQ(stores.stores, 1);
    EXPECT_EQ(p.pane.volumeSlider()->accessibleName(), QStringLiteral("Volume"));
}

TEST(SoundPane, AmbientSwitchStoresOnlyAndChimeAsksForTheCue)
{
    SoundPane p;
    ActionSwitch* ambient = switchTitled(&p.pane, QStringLiteral("Ambient sound"));
    ASSERT_NE(ambient, nullptr);
    const SettingsData before = p.data();
    p.harness.journal.take();
    ambient->click();
    EXPECT_EQ(p.data(), flipped(before, &SettingsData::soundEnabled));
    EXPECT_EQ(p.harness.journal.count(QStringLiteral("sound.setEnabled")), 0) << "the model's debounced apply does it";

    QPushButton* chime = nullptr;
    for (QPushButton* b : p.pane.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Play a chime"))
            chime = b;
    }
    ASSERT_NE(chime, nullptr);
    chime->click();
    // The whole list is compared, so this also shows that the switch click left no entry in the
    // journal.
    EXPECT_EQ(p.harness.journal.take(), QStringList{QStringLiteral("sound.cue cue_chime")});
}

TEST(AboutPane, ShowsTheVersionAndHidesTheUpdateButtonWithoutARelease)
{
    PaneHarness h;
    AboutSettingsPane pane(h.model());
    pane.loadViewIfNeeded();
    EXPECT_TRUE(pane.versionLabel()->text().startsWith(QStringLiteral("Version ")));
    EXPECT_TRUE(pane.versionLabel()->text().endsWith(QLatin1Char(')')));
    ASSERT_NE(pane.updateButton(), nullptr);
    EXPECT_TRUE(pane.updateButton()->isHidden());
    EXPECT_FALSE(pane.iconView()->pixmap().isNull()) << "the icon or its drawn stand-in";

    // Both data sources are credited as their licences ask.
    QStringList texts;
    for (const QLabel* label : pane.findChildren<QLabel*>())
        texts.append(label->text());
    for (const QAbstractButton* button : pane.findChildren<QAbstractButton*>())
        texts.append(button->text());
    // Joined with line breaks, so that a phrase cannot match across the texts of two widgets.
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Forecast data by MET Norway, licensed under CC BY 4.0")));
    EXPECT_TRUE(all.contains(QStringLiteral("GeoNames, licensed under CC BY 4.0"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("geonames.org")));
}

// Receives the URL in place of a browser. QDesktopServices calls the slot by its name, so it has
// to stay a slot named "open" taking a QUrl.
struct DownloadCatcher : QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

TEST(AboutPane, UpdateButtonAppearsWithTheReleaseTheCheckerPublishes)
{
    LocalHttpServer server{LocalHttpServer::Tls::On};
    if (!server.start())
        GTEST_SKIP() << "no openssl to make a test certificate";
    const QUrl download = server.url(QStringLiteral("/get/tarvo-2.0.1.tar.gz"));
    server.setJson(QStringLiteral("/update.json"),
                   QStringLiteral("{\"version\":\"2.0.1\",\"url\":\"%1\"}").arg(download.toString()).toUtf8());
    UpdateChecker::Config config;
    config.feed = server.url(QStringLiteral("/update.json"));
    const int port = server.port();
    // Accepts this server's scheme, host and port together. The port is captured by value, so the
    // check does not refer back to the server.
    config.isOfficial = [port](const QUrl& url) {
        return url.scheme() == QLatin1String("https") && url.host() == QLatin1String("127.0.0.1") && url.port() == port;
    };
    config.runningVersion = QStringLiteral("1.0.0");
    auto owned = std::make_unique<UpdateChecker>(config);
    // Kept before ownership moves into the adapter; the model gets the same plain pointer, and it
    // is good for as long as the adapter keeps the checker alive.
    UpdateChecker* checker = owned.get();
    checker->fetcher().setSslConfiguration(server.clientConfiguration());

    PaneHarness base;
    AppModelParts parts = base.harness.parts();
    parts.updates = std::make_unique<ServiceAdapter<UpdateChecker>>(std::move(owned));
    parts.updateChecker = checker;
    // The model is replaced before the pane is built, since the pane is tied to the model it is
    // given.
    base.harness.model = std::make_unique<AppModel>(std::move(parts));
    AboutSettingsPane pane(base.model());
    pane.loadViewIfNeeded();
    QPushButton* update = pane.updateButton();
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isHidden());
    EXPECT_EQ(update->text(), QStringLiteral("Download update…"));

    bool finished = false;
    QObject::connect(checker, &UpdateChecker::checkFinished, [&] { finished = true; });
    checker->check();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // isHidden asks about the button's own state. isVisible would stay false here, because the
    // pane around it is never shown.
    EXPECT_FALSE(update->isHidden()) << "directly, without waiting for the loop";
    EXPECT_EQ(update->text(), QStringLiteral("Download Tarvo 2.0.1…"));

    DownloadCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    update->click();
    // Removed while the catcher still exists, so that no later https link is sent to a destroyed
    // object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{download});
}

} // namespace

#include "SoundAboutPaneTests.moc"
