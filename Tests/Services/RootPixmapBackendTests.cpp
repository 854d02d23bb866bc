#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/RootPixmapBackend.h"
#include "Tarvo/Services/WallpaperManager.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/defaults/DefaultsStore.h"
#include "support/Patience.h"
#include "support/ProcessDisplay.h"
#include "OnScreens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

using Kind = DesktopBackend::Picture::Kind;

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

class RootPixmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        screens = WallpaperScreen::current();
        ASSERT_FALSE(screens.isEmpty());
    }

    QString solid(const QString& name, QColor colour, const char* format = "PNG")
    {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    void TearDown() override { ResourceLocator::setRootForTesting(QString()); }

    // Every screen shows one colour from a root pixmap.
    void paintAll(QColor colour)
    {
        QString error;
        for (const WallpaperScreen& screen : screens)
            ASSERT_TRUE(backend.setPicture(place(screen), solid(QStringLiteral("own.png"), colour), &error)) << error.toStdString();
    }
    // A scene picture in resources of the test's own.
    void useScene()
    {
        QDir(folder.path()).mkpath(QStringLiteral("assets/Scenes"));
        ResourceLocator::setRootForTesting(folder.path() + QStringLiteral("/assets"));
        solid(QStringLiteral("assets/Scenes/winter-cabin.jpg"), QColor(0, 160, 60), "JPEG");
    }

    static DesktopBackend::Place place(const WallpaperScreen& screen) { return { screen.key, screen.name, screen, {}, {} }; }

    static QColor centre(const QRect& area, const RootPixmapBackend& from)
    {
        const QImage image = from.readArea(QRect(area.center() - QPoint(2, 2), QSize(4, 4)));
        return image.isNull() ? QColor() : image.pixelColor(1, 1);
    }

    QTemporaryDir folder;
    QList<WallpaperScreen> screens;
    RootPixmapBackend backend{qgetenv("DISPLAY")};
};

TEST_F(RootPixmapTest, PaintsOneScreenAndKeepsTheOthers)
{
    const QRect root = screens.first().geometry;
    WallpaperScreen left{ QStringLiteral("left"), QStringLiteral("Left"), QRect(root.x(), root.y(), root.width() / 2, root.height()) };
    WallpaperScreen right{ QStringLiteral("right"), QStringLiteral("Right"),
                           QRect(root.x() + root.width() / 2, root.y(), root.width() - root.width() / 2, root.height()) };
    QString error;
    ASSERT_TRUE(backend.setPicture(place(left), solid(QStringLiteral("blue.png"), Qt::blue), &error)) << error.toStdString();
    ASSERT_TRUE(backend.setPicture(place(right), solid(QStringLiteral("red.png"), Qt::red), &error)) << error.toStdString();
    EXPECT_EQ(backend.current(place(left)).kind, Kind::Other);
    EXPECT_TRUE(near(centre(left.geometry, backend), Qt::blue));
    EXPECT_TRUE(near(centre(right.geometry, backend), Qt::red));

    ASSERT_TRUE(backend.clearPicture(place(left), &error));
    EXPECT_TRUE(near(centre(left.geometry, backend), Qt::black));
    EXPECT_TRUE(near(centre(right.geometry, backend), Qt::red));
}

TEST_F(RootPixmapTest, SavesTheRootPictureBeforeTheSceneAndRestoresIt)
{
    paintAll(QColor(200, 120, 0));
    useScene();
    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    WallpaperManager manager(std::make_unique<RootPixmapBackend>(qgetenv("DISPLAY")), folder.path(), &defaults);
    const auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    EXPECT_TRUE(near(centre(screens.first().geometry, backend), QColor(0, 160, 60)));
    const QString saved = store.data().wallpaperBackup.value(screens.first().key);
    EXPECT_TRUE(saved.endsWith(QLatin1String(".png")));
    EXPECT_TRUE(near(QImage(saved).pixelColor(5, 5), QColor(200, 120, 0)));

    EXPECT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    EXPECT_TRUE(near(centre(screens.first().geometry, backend), QColor(200, 120, 0)));
}

// A root that shows a background without announcing a pixmap (as
// `xsetroot -solid` or `display -window root` leave it) cannot be saved: there
// is nothing to back up, and the scene does not replace it.
TEST_F(RootPixmapTest, ABackgroundWithoutARootPixmapIsNeverReplaced)
{
    paintAll(QColor(30, 60, 200));
    for (const char* property : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" })
        ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("-remove"), QLatin1String(property) }), 0);
    ASSERT_TRUE(backend.readArea(screens.first().geometry).isNull());

    useScene();
    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    WallpaperManager manager(std::make_unique<RootPixmapBackend>(qgetenv("DISPLAY")), folder.path(), &defaults);
    EXPECT_EQ(manager.backupCurrentWallpapers(store), 0);
    EXPECT_TRUE(store.data().wallpaperBackup.isEmpty());
    const auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), WallpaperManager::WallpaperError::Kind::noPicture);
    EXPECT_TRUE(failure->description().contains(QStringLiteral("is a plain colour without a picture")))
        << failure->description().toStdString();
    EXPECT_FALSE(failure->description().contains(QStringLiteral("no longer a file")));
    EXPECT_EQ(manager.restorePreviousWallpaper(store)->kind(), WallpaperManager::WallpaperError::Kind::noBackup);
    EXPECT_TRUE(backend.readArea(screens.first().geometry).isNull()); // nothing was set
}

// The picture the user set last is the one saved: set the scene, restore,
// set another picture with a setroot tool, set the scene again, and a
// restore brings back that picture. Tarvo's own scene (any it has set) is
// never taken for the user's picture, and a plain colour set since, which
// cannot be saved, is never replaced.
TEST_F(RootPixmapTest, TheUsersLatestRootPictureIsSavedAndAPlainColourNeverReplaced)
{
    for (const char* tool : {"hsetroot", "xsetroot"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    const auto setroot = [&](const QString& tool, const QStringList& arguments) {
        ASSERT_EQ(QProcess::execute(tool, arguments), 0) << tool.toStdString();
    };
    const QColor a(200, 120, 0), b(40, 60, 220), scene(0, 160, 60), otherScene(220, 220, 40);
    const QRect first = screens.first().geometry;
    setroot(QStringLiteral("hsetroot"), {QStringLiteral("-fill"), solid(QStringLiteral("a.png"), a)});
    ASSERT_TRUE(near(centre(first, backend), a));
    useScene();
    solid(QStringLiteral("assets/Scenes/koi-garden.jpg"), otherScene, "JPEG");
    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    WallpaperManager manager(std::make_unique<RootPixmapBackend>(qgetenv("DISPLAY")), folder.path(), &defaults);
    const auto savedColour = [&] { return QImage(store.data().wallpaperBackup.value(screens.first().key)).pixelColor(5, 5); };

    auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    const QString copyOfA = store.data().wallpaperBackup.value(screens.first().key);
    ASSERT_TRUE(near(savedColour(), a));
    ASSERT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    ASSERT_TRUE(near(centre(first, backend), a));
    // The restored copy is no new picture, and neither is the scene.
    EXPECT_EQ(manager.backupCurrentWallpapers(store), 0);
    ASSERT_FALSE(manager.setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(manager.backupCurrentWallpapers(store), 0);
    EXPECT_EQ(store.data().wallpaperBackup.value(screens.first().key), copyOfA);
    ASSERT_FALSE(manager.restorePreviousWallpaper(store).has_value());

    setroot(QStringLiteral("hsetroot"), {QStringLiteral("-fill"), solid(QStringLiteral("b.png"), b)});
    ASSERT_TRUE(near(centre(first, backend), b));
    failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    EXPECT_TRUE(near(centre(first, backend), scene));
    EXPECT_TRUE(near(savedColour(), b));
    EXPECT_FALSE(QFileInfo::exists(copyOfA)); // its entry was replaced
    // Another scene over the first: still nothing of the user's.
    failure = manager.setSceneWallpaper(SceneID::koiGarden, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    EXPECT_TRUE(near(centre(first, backend), otherScene));
    EXPECT_TRUE(near(savedColour(), b));
    ASSERT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    EXPECT_TRUE(near(centre(first, backend), b));

    // A plain colour hsetroot paints is a root pixmap like any picture: it
    // is saved, and comes back.
    const QColor plain(250, 250, 250);
    setroot(QStringLiteral("hsetroot"), {QStringLiteral("-solid"), plain.name()});
    failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    EXPECT_TRUE(near(savedColour(), plain));
    ASSERT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    EXPECT_TRUE(near(centre(first, backend), plain));

    // One xsetroot sets, with no root pixmap announced any more (xsetroot
    // itself leaves the last one named): nothing to save, so the colour
    // stays and the saved picture with it.
    const QString saved = store.data().wallpaperBackup.value(screens.first().key);
    setroot(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#ff00ff")});
    for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        setroot(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"), QLatin1String(property)});
    ASSERT_TRUE(backend.readArea(first).isNull());
    failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), WallpaperManager::WallpaperError::Kind::noPicture);
    EXPECT_TRUE(backend.readArea(first).isNull()); // nothing was set
    EXPECT_EQ(store.data().wallpaperBackup.value(screens.first().key), saved);
    EXPECT_TRUE(near(savedColour(), plain));
}

// An X server of the test's own, named in DISPLAY while the test runs.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(const QString& size)
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), size});
        if (!m_server.waitForStarted(generousWaitMs)
            || !QTest::qWaitFor([&] { return m_server.canReadLine(); }, generousWaitMs))
            return;
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        qputenv("DISPLAY", m_name.toLocal8Bit());
    }
    ~PrivateDisplay()
    {
        qputenv("DISPLAY", m_saved);
        m_server.terminate();
        if (!m_server.waitForFinished(generousWaitMs))
            m_server.kill();
    }
    bool ok() const { return !m_name.isEmpty() && m_server.state() == QProcess::Running; }

    // From now on the server may take only `bytes` more address space than
    // it holds: any larger allocation fails, as on a machine out of memory.
    bool limitMemory(qint64 bytes)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_server.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("VmSize:"))
                continue;
            const qint64 held = line.mid(7).trimmed().split(' ').front().toLongLong() * 1024;
            const rlimit limit{rlim_t(held + bytes), rlim_t(held + bytes)};
            return held > 0 && ::prlimit(pid_t(m_server.processId()), RLIMIT_AS, &limit, nullptr) == 0;
        }
        return false;
    }

    // The root's _XROOTPMAP_ID as xprop prints it.
    QByteArray rootPixmapProperty() const
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_XROOTPMAP_ID")});
        xprop.waitForFinished(generousWaitMs);
        return xprop.readAllStandardOutput().trimmed();
    }

private:
    QProcess m_server;
    QString m_name;
    QByteArray m_saved = qgetenv("DISPLAY");
};

// The X server refuses the new root pixmap (here BadAlloc: it has no memory
// left for a pixmap the size of its root). The user is told what the server
// refused, never that the wallpaper was set, and the root keeps its picture.
TEST_F(RootPixmapTest, AnXServerThatRefusesThePixmapIsReportedAndTheRootKeepsItsPicture)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "Xvfb or xprop is not installed";
    // Every root pixmap takes 2400 x 1800 x 4 bytes, about 17 MB.
    PrivateDisplay display(QStringLiteral("2400x1800x24"));
    ASSERT_TRUE(display.ok()) << "no private X display";
    // A corner of the root: the pictures sent are small, the pixmap is not.
    auto corner = std::make_shared<QList<WallpaperScreen>>(
        QList<WallpaperScreen>{{QStringLiteral("corner"), QStringLiteral("Corner"), QRect(0, 0, 64, 48)}});
    RootPixmapBackend onPrivate(qgetenv("DISPLAY"));
    QString error;
    ASSERT_TRUE(onPrivate.setPicture(place(corner->front()), solid(QStringLiteral("own.png"), QColor(200, 120, 0)), &error))
        << error.toStdString();
    const QByteArray before = display.rootPixmapProperty();
    ASSERT_TRUE(before.contains("pixmap id")) << before.constData();

    useScene();
    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    WallpaperManager manager(std::make_unique<OnScreens<RootPixmapBackend>>(corner, qgetenv("DISPLAY")), folder.path(), &defaults);
    ASSERT_EQ(manager.backupCurrentWallpapers(store), 1);

    ASSERT_TRUE(display.limitMemory(4 * 1024 * 1024));
    const auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(failure.has_value()) << "the wallpaper was said to be set";
    EXPECT_EQ(failure->kind(), WallpaperManager::WallpaperError::Kind::setFailed);
    EXPECT_EQ(failure->description(), QStringLiteral("Your desktop could not set the wallpaper on Corner. The X display "
                                                     "refused the wallpaper (BadAlloc in CreatePixmap)."));
    EXPECT_EQ(display.rootPixmapProperty(), before);
    EXPECT_TRUE(near(centre(corner->front().geometry, onPrivate), QColor(200, 120, 0)));
}

// `xsetroot -solid` sets the root's background to a colour and leaves the
// last root pixmap named. On a display without a compositor the screen
// shows the colour: it cannot be saved, so the scene does not replace it
// (neither is the picture saved before taken for it). Under a compositor,
// which draws the named pixmap, the screen still shows that picture, and
// it stays the saved one.
TEST_F(RootPixmapTest, AColourSetWithXsetrootAfterARestoreIsNeverReplaced)
{
    for (const char* tool : {"Xvfb", "xprop", "hsetroot", "xsetroot", "import", "picom"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    PrivateDisplay display(QStringLiteral("640x480x24"));
    ASSERT_TRUE(display.ok()) << "no private X display";
    const auto run = [](const QString& tool, const QStringList& arguments) {
        ASSERT_EQ(QProcess::execute(tool, arguments), 0) << tool.toStdString();
    };
    // What the screen shows at its centre, as a screenshot takes it.
    const auto onScreen = [] {
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        import.waitForFinished(generousWaitMs);
        const QImage shot = QImage::fromData(import.readAllStandardOutput(), "PNG");
        return shot.isNull() ? QColor() : shot.pixelColor(shot.rect().center());
    };
    auto whole = std::make_shared<QList<WallpaperScreen>>(
        QList<WallpaperScreen>{{QStringLiteral("whole"), QStringLiteral("Whole"), QRect(0, 0, 640, 480)}});
    const QRect area = whole->front().geometry;
    RootPixmapBackend onPrivate(qgetenv("DISPLAY"));
    const QColor a(200, 120, 0), magenta(255, 0, 255), scene(0, 160, 60);
    run(QStringLiteral("hsetroot"), {QStringLiteral("-fill"), solid(QStringLiteral("a.png"), a)});
    useScene();
    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    WallpaperManager manager(std::make_unique<OnScreens<RootPixmapBackend>>(whole, qgetenv("DISPLAY")), folder.path(), &defaults);
    auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_FALSE(failure.has_value()) << failure->description().toStdString();
    const QString copyOfA = store.data().wallpaperBackup.value(whole->front().key);
    ASSERT_TRUE(near(QImage(copyOfA).pixelColor(5, 5), a));
    ASSERT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    ASSERT_TRUE(near(onScreen(), a));

    run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), magenta.name()});
    const QByteArray named = display.rootPixmapProperty();
    ASSERT_TRUE(named.contains("pixmap id")) << named.constData();
    ASSERT_TRUE(near(onScreen(), magenta));
    EXPECT_TRUE(onPrivate.readArea(area).isNull());
    failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(failure.has_value()) << "the scene replaced the colour";
    EXPECT_EQ(failure->kind(), WallpaperManager::WallpaperError::Kind::noPicture);
    EXPECT_TRUE(near(onScreen(), magenta));
    EXPECT_EQ(display.rootPixmapProperty(), named);
    EXPECT_EQ(store.data().wallpaperBackup.value(whole->front().key), copyOfA);
    EXPECT_TRUE(QFileInfo::exists(copyOfA));

    // A compositor draws the pixmap named, not the root's colour.
    QProcess compositor;
    compositor.start(QStringLiteral("picom"), {QStringLiteral("--backend"), QStringLiteral("xrender"),
                                               QStringLiteral("--no-fading-openclose")});
    ASSERT_TRUE(compositor.waitForStarted(generousWaitMs));
    const bool drawn = QTest::qWaitFor([&] { return near(onScreen(), a); }, generousWaitMs);
    if (drawn) {
        EXPECT_TRUE(near(centre(area, onPrivate), a));
        failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
        EXPECT_FALSE(failure.has_value()) << failure->description().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return near(onScreen(), scene); }, generousWaitMs));
        EXPECT_EQ(store.data().wallpaperBackup.value(whole->front().key), copyOfA);
    }
    compositor.terminate();
    if (!compositor.waitForFinished(generousWaitMs))
        compositor.kill();
    ASSERT_TRUE(drawn) << "the compositor never drew the root pixmap";
}

// Run by other-display.sh: Qt shows on a second X server named by "-display"
// while $DISPLAY names the test display. The wallpaper is set where Tarvo
// shows, through the name of the display its window layer was opened on.
TEST(RootPixmapOnOtherDisplay, DISABLED_TheWallpaperIsSetOnTheDisplayGiven)
{
    const QByteArray other = qgetenv("TARVO_OTHER_DISPLAY");
    ASSERT_FALSE(other.isEmpty()) << "run by other-display.sh";
    ASSERT_NE(other, qgetenv("DISPLAY"));
    X11Display* display = processDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->name(), other);
    auto rootPixmapOn = [](const QByteArray& name) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), QString::fromLocal8Bit(name),
                                              QStringLiteral("-root"), QStringLiteral("_XROOTPMAP_ID")});
        xprop.waitForFinished(generousWaitMs);
        return xprop.readAllStandardOutput().trimmed();
    };
    const QByteArray testDisplayBefore = rootPixmapOn(qgetenv("DISPLAY"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(20, 180, 90));
    const QString path = folder.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(image.save(path));
    const QList<WallpaperScreen> screens = WallpaperScreen::current();
    ASSERT_FALSE(screens.isEmpty());
    const WallpaperScreen& screen = screens.first();
    std::unique_ptr<DesktopBackend> backend = DesktopBackend::forRunningDesktop(display->name());
    ASSERT_EQ(backend->name(), QStringLiteral("root window"));
    QString error;
    ASSERT_TRUE(backend->setPicture({screen.key, screen.name, screen, {}, {}}, path, &error)) << error.toStdString();

    EXPECT_TRUE(rootPixmapOn(other).contains("pixmap id")) << rootPixmapOn(other).constData();
    EXPECT_EQ(rootPixmapOn(qgetenv("DISPLAY")), testDisplayBefore);
    const QImage shown =
        RootPixmapBackend(display->name()).readArea(QRect(screen.geometry.center() - QPoint(2, 2), QSize(4, 4)));
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(near(shown.pixelColor(1, 1), QColor(20, 180, 90)));
}

} // namespace
