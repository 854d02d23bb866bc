/*
 * Checks how the desktop backends pass a picture path to each desktop's own tool or service and
 * read it back. The first tests feed text helpers directly: quoting, script literals, property
 * filtering. The later ones drive whole backends through places(), current() and setPicture()
 * against a scripted D-Bus object, a fake xfconf-query found through PATH, and the real gsettings
 * tool, where a WallpaperManager also backs up and restores. PATH, GSETTINGS_BACKEND and the
 * resource root belong to the whole process, so tests that change them must not run side by side
 * in one process.
 */
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/DesktopTool.h"
#include "Tarvo/Services/GSettingsBackend.h"
#include "Tarvo/Services/PlasmaBackend.h"
#include "Tarvo/Services/WallpaperManager.h"
#include "Tarvo/Services/XfceBackend.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/defaults/DefaultsStore.h"

#include "Services/FakePlasmaShell.h"
#include "Services/OnScreens.h"
#include "support/Patience.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Kind = DesktopBackend::Picture::Kind;

TEST(GSettingsText, QuotingRoundTrips)
{
    // Apostrophe, backslash, double quotes and a line end in one name: each has to survive quote()
    // followed by parseString().
    const QString awkward = QStringLiteral("/tmp/it's a \\ \"pic\"\n.jpg");
    EXPECT_EQ(GSettingsBackend::parseString(GSettingsBackend::quote(awkward)), awkward);
    EXPECT_EQ(GSettingsBackend::parseString(QStringLiteral("'file:///usr/share/a.jpg'\n")), QStringLiteral("file:///usr/share/a.jpg"));
    // Two quotes with nothing between them are a real value, the empty text; unquoted output, as
    // on the next line, gives no value at all. The GNOME test below depends on the difference.
    EXPECT_EQ(GSettingsBackend::parseString(QStringLiteral("''")), QString());
    EXPECT_FALSE(GSettingsBackend::parseString(QStringLiteral("No such schema")).has_value());
}

TEST(PlasmaScript, APathEntersTheScriptOnlyAsAStringLiteral)
{
    // The apostrophe and bracket would end a single-quoted call in the script. U+2028 is legal
    // unescaped in JSON but ended a line in older JavaScript, so plain JSON escaping is not enough
    // for it.
    const QString hostile = QStringLiteral("file:///tmp/x'); killAll(); ('\"\n\u2028.jpg");
    const QString script = PlasmaBackend::writeScript(QRect(0, 0, 1920, 1080), hostile);
    const QString literal = PlasmaBackend::literal(hostile);
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig('Image', ") + literal + QStringLiteral(");")));
    // The literal reads back, as JSON, to the very same text, and holds no raw
    // line ends or unescaped double quotes.
    const QJsonDocument back = QJsonDocument::fromJson((QStringLiteral("[") + literal + QStringLiteral("]")).toUtf8());
    // The brackets make the literal the sole element of a JSON array, which is then read back.
    EXPECT_EQ(back.array().at(0).toString(), hostile);
    EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
    EXPECT_FALSE(literal.contains(QChar(0x2028)));
    // Quotes in total less the escaped ones leaves the two delimiters: the text holds one double
    // quote, so 3 - 1 = 2.
    EXPECT_EQ(literal.count(QLatin1Char('"')) - literal.count(QStringLiteral("\\\"")), 2);
    EXPECT_TRUE(script.contains(QStringLiteral("g.x == 0 && g.y == 0 && g.width == 1920 && g.height == 1080")));
}

TEST(XfceProperties, OneMonitorsImagesWorkspaceZeroFirst)
{
    // Workspace 1 is listed before workspace 0, so keeping the input order would fail. HDMI-10
    // begins with HDMI-1, which catches a match on the bare prefix, and image-style catches one
    // that ignores the last part of the path.
    const QStringList channel = {
        QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/last-image"),
        QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"),
        QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/image-style"),
        QStringLiteral("/backdrop/screen0/monitorHDMI-10/workspace0/last-image"),
        QStringLiteral("/backdrop/screen0/monitorDP-1/workspace0/last-image"),
    };
    EXPECT_EQ(XfceBackend::imageProperties(channel, QStringLiteral("HDMI-1")),
              (QStringList{ channel[1], channel[0] }));
    EXPECT_TRUE(XfceBackend::imageProperties(channel, QStringLiteral("../x")).isEmpty());
    // This name, put after "monitor", is the start of real entries in the list, so it would slip
    // through if names with a slash were let in.
    EXPECT_TRUE(XfceBackend::imageProperties(channel, QStringLiteral("HDMI-1/workspace0")).isEmpty());
}

TEST(DesktopToolTest, RunsWithArgumentsNeverAShell)
{
    // A shell would expand these; the tool must see them as they are.
    const auto output = DesktopTool::run(QStringLiteral("printf"), { QStringLiteral("%s|"), QStringLiteral("$(id)"), QStringLiteral("a;b") });
    // printf reuses its format for each further argument, so the bars in the output show where one
    // argument ended and the next began.
    ASSERT_TRUE(output.ok) << output.error.toStdString();
    EXPECT_EQ(output.out, QStringLiteral("$(id)|a;b|"));
    // A non-zero exit and a program that cannot be found both come back as a result with ok false.
    EXPECT_FALSE(DesktopTool::run(QStringLiteral("false"), {}).ok);
    EXPECT_FALSE(DesktopTool::run(QStringLiteral("no-such-tool-here"), {}).ok);
    EXPECT_FALSE(DesktopTool::isPlainAbsolutePath(QStringLiteral("relative.jpg")));
    EXPECT_FALSE(DesktopTool::isPlainAbsolutePath(QStringLiteral("/tmp/a\nb.jpg")));
    EXPECT_TRUE(DesktopTool::isPlainAbsolutePath(QStringLiteral("/tmp/it's fine.jpg")));
}

TEST(DesktopToolTest, AToolThatHangsLeavesTheEventLoopRunningAndIsReportedAsATimeOut)
{
    // The windows go on being served while the tool is waited for.
    int ticks = 0;
    QTimer ticker;
    // The ticker counts only if run() handles events while it waits; a plain blocking wait would
    // leave ticks at 0.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    const auto output = DesktopTool::run(QStringLiteral("sleep"), { QStringLiteral("600") }, 300);
    EXPECT_FALSE(output.ok);
    EXPECT_TRUE(output.timedOut);
    // The message speaks in whole seconds: the 300 ms limit shows as 1, not 0.
    EXPECT_EQ(output.error, QStringLiteral("sleep did not answer within 1 second."));
    // A 10 ms timer could fire about 30 times in 300 ms, but a single tick is proof enough and
    // holds on a busy machine.
    EXPECT_GT(ticks, 0);

    // Here the shell is itself the program under test. Its error output goes into the message
    // without the line end, and an ordinary failure is not marked as a time-out.
    const auto failed = DesktopTool::run(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("echo no such key >&2; exit 1") });
    EXPECT_FALSE(failed.timedOut);
    EXPECT_EQ(failed.error, QStringLiteral("sh failed: no such key."));
}

// The Plasma backend against a stand-in plasmashell on a private bus.
TEST(PlasmaBackendTest, ScriptsReachPlasmaShellOverTheBus)
{
    QProcess bus;
    // --nofork keeps the daemon as this process's own child, so kill() at the end reaches it;
    // --print-address=1 writes the address to standard output, where it is read below.
    bus.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (!bus.waitForStarted(generousWaitMs) || !bus.waitForReadyRead(generousWaitMs))
        GTEST_SKIP() << "no dbus-daemon for a private bus";
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // Two separate connections, so that each call really crosses the bus instead of staying
        // within one connection.
        QDBusConnection serving = QDBusConnection::connectToBus(address, QStringLiteral("fake-plasmashell"));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("plasma-client"));
        ASSERT_TRUE(serving.isConnected() && client.isConnected());
        QThread thread;
        FakePlasmaShell shell;
        // The shell answers from a thread of its own, so a reply can come even while this thread
        // is waiting for it.
        shell.moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(serving.registerObject(QStringLiteral("/PlasmaShell"), &shell, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serving.registerService(QStringLiteral("org.kde.plasmashell")));

        PlasmaBackend backend(client);
        const WallpaperScreen screen{ QStringLiteral("DP-1"), QStringLiteral("Monitor"), QRect(1920, 0, 2560, 1440) };
        const DesktopBackend::Place place{ screen.key, screen.name, screen, {}, {} };
        // The answer carries an encoded URL: %27 must come back as an apostrophe and %20 as a
        // space.
        shell.setAnswer(QStringLiteral("image:file:///home/someone/it%27s%20mine.jpg\n"));
        const auto current = backend.current(place);
        EXPECT_EQ(current.kind, Kind::File);
        EXPECT_EQ(current.path, QStringLiteral("/home/someone/it's mine.jpg"));

        shell.setAnswer(QStringLiteral("done:1"));
        const QString picture = QStringLiteral("/tmp/a'); print('x \"b\".jpg");
        QString error;
        EXPECT_TRUE(backend.setPicture(place, picture, &error)) << error.toStdString();
        // current() sent the first script and setPicture() the second, hence index 1 below.
        ASSERT_EQ(shell.scripts().size(), 2);
        EXPECT_EQ(shell.scripts().at(1), PlasmaBackend::writeScript(screen.geometry, QString::fromUtf8(QUrl::fromLocalFile(picture).toEncoded())));

        // A desktop per activity: each is a place of its own, reached by its
        // containment id; the first keeps the screen's key.
        shell.setAnswer(QStringLiteral("7\n\n12\nnot a number\n"));
        Screens screens = std::make_shared<QList<WallpaperScreen>>(QList<WallpaperScreen>{ screen });
        OnScreens<PlasmaBackend> activities(screens, client);
        const QList<DesktopBackend::Place> places = activities.places();
        // Of the four answered lines, the blank one and the one that is no number are dropped,
        // leaving 7 and 12.
        ASSERT_EQ(places.size(), 2);
        EXPECT_EQ(places[0].key, QStringLiteral("DP-1"));
        EXPECT_EQ(places[1].key, QStringLiteral("DP-1/desktop12"));
        EXPECT_EQ(shell.scripts().last(), PlasmaBackend::listScript(screen.geometry));
        shell.setAnswer(QStringLiteral("done:1"));
        EXPECT_TRUE(activities.setPicture(places[1], picture, &error)) << error.toStdString();
        // Both desktops share one screen's geometry, so only the id can tell them apart; a script
        // that went by geometry could change the wrong one.
        EXPECT_TRUE(shell.scripts().last().contains(QStringLiteral("desktopById(12)")));
        EXPECT_FALSE(shell.scripts().last().contains(QStringLiteral("screenGeometry")));

        // No desktop on that screen: a refusal, not a silent success.
        shell.setAnswer(QStringLiteral("done:0"));
        EXPECT_FALSE(backend.setPicture(place, picture, &error));
        shell.setAnswer(QString());
        EXPECT_EQ(backend.current(place).kind, Kind::None);

        // With the name gone from the bus the call itself fails, a different path from the refusal
        // above, where the shell did answer.
        serving.unregisterService(QStringLiteral("org.kde.plasmashell"));
        EXPECT_FALSE(backend.setPicture(place, picture, &error));
        EXPECT_TRUE(error.startsWith(QLatin1String("Plasma did not accept the wallpaper")));
        // The thread has to be finished before it goes out of scope, since destroying a running
        // QThread aborts the program.
        thread.quit();
        thread.wait();
    }
    // A connection closes only once no QDBusConnection object refers to it, so this comes after
    // the block that held them and the backends.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-plasmashell"));
    QDBusConnection::disconnectFromBus(QStringLiteral("plasma-client"));
    bus.kill();
    bus.waitForFinished();
}

// The Xfce backend against a stand-in xfconf-query that logs its arguments.
TEST(XfceBackendTest, ThePathReachesTheToolIntactAndOddNamesNeverDo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString log = folder.path() + QStringLiteral("/log");
    QFile list(folder.path() + QStringLiteral("/list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("/backdrop/screen0/monitorDP-1/workspace0/last-image\n"
               "/backdrop/screen0/monitorDP-1/workspace1/last-image\n");
    list.close();
    QFile value(folder.path() + QStringLiteral("/value"));
    ASSERT_TRUE(value.open(QIODevice::WriteOnly));
    value.write("/home/someone/it's mine.jpg\n");
    value.close();
    QFile tool(folder.path() + QStringLiteral("/xfconf-query"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n"
               "dir=$(dirname \"$0\")\n"
               "for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$dir/log\"; done\n"
               "echo >> \"$dir/log\"\n"
               "if [ \"$3\" = -l ]; then cat \"$dir/list\"; exit 0; fi\n"
               "if [ $# -eq 4 ]; then cat \"$dir/value\"; fi\n");
    // Closed before its first use: the text must be on disk, and Linux refuses to execute a file
    // still open for writing.
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8() + ':' + path);

    Screens screens = std::make_shared<QList<WallpaperScreen>>(
        QList<WallpaperScreen>{ { QStringLiteral("DP-1"), QStringLiteral("Monitor"), QRect(0, 0, 10, 10) } });
    OnScreens<XfceBackend> backend(screens);
    const QList<DesktopBackend::Place> places = backend.places();
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[0].key, QStringLiteral("DP-1"));
    // Workspace 0 takes the screen's plain key; further workspaces add their name to it.
    EXPECT_EQ(places[1].key, QStringLiteral("DP-1/workspace1"));
    const auto current = backend.current(places[0]);
    EXPECT_EQ(current.kind, Kind::File);
    EXPECT_EQ(current.path, QStringLiteral("/home/someone/it's mine.jpg"));

    // Drops the calls logged by places() and current(), leaving only what setting the picture
    // causes.
    QFile::remove(log);
    QString error;
    const QString picture = QStringLiteral("/tmp/a \"b\" $(c) 'd'.jpg");
    for (const auto& place : places)
        ASSERT_TRUE(backend.setPicture(place, picture, &error)) << error.toStdString();
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The picture is joined on before arg() fills in the workspace number, which works because its
    // name holds no % marker of its own.
    const QString expected = QStringLiteral("[-c][xfce4-desktop][-p][/backdrop/screen0/monitorDP-1/workspace%1/last-image][-n][-t][string][-s][") + picture
        + QStringLiteral("]");
    EXPECT_TRUE(calls.contains(expected.arg(0)));
    EXPECT_TRUE(calls.contains(expected.arg(1)));

    // A monitor name that could change the property path is never passed on.
    *screens = { { QStringLiteral("DP-1/../x"), QStringLiteral("Odd"), QRect() } };
    // The backend shares the list through the pointer, so it sees the replaced screen on its next
    // places().
    const QList<DesktopBackend::Place> odd = backend.places();
    // Removed after places(), so a log found below could come only from setPicture(): its absence
    // shows that the tool was never started.
    QFile::remove(log);
    ASSERT_EQ(odd.size(), 1);
    EXPECT_FALSE(backend.setPicture(odd[0], picture, &error));
    EXPECT_FALSE(QFile::exists(log));
    qputenv("PATH", path);
}

// The GNOME backend against the real gsettings tool, with the keyfile backend
// in this test's own configuration folder.
class GnomeBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the first gsettings call, since child processes inherit it; without it the
        // tests would write to the user's real desktop settings.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        // A missing tool and a missing schema both give ok false, so this one call covers the two
        // reasons to skip.
        if (!DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("list-keys"), QStringLiteral("org.gnome.desktop.background") }).ok)
            GTEST_SKIP() << "gsettings or the GNOME desktop schemas are not installed";
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { qunsetenv("GSETTINGS_BACKEND"); }

    static QString get(const QString& key)
    {
        const auto output = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key });
        // The marker keeps a failed read from passing for an empty setting, which is a valid value
        // here.
        return GSettingsBackend::parseString(output.out).value_or(QStringLiteral("<unreadable>"));
    }

    QTemporaryDir folder;
};

TEST_F(GnomeBackendTest, SetsBacksUpAndRestoresThroughGsettings)
{
    QDir(folder.path()).mkpath(QStringLiteral("assets/Scenes"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString scene = folder.path() + QStringLiteral("/assets/Scenes/winter-cabin.jpg");
    // The scene is a JPEG and the user's picture a PNG, so the file ending alone later tells which
    // of them was restored.
    ASSERT_TRUE(image.save(scene, "JPEG"));
    ResourceLocator::setRootForTesting(folder.path() + QStringLiteral("/assets"));

    // The user's own picture, with a name that needs quoting.
    const QString own = folder.path() + QStringLiteral("/it's mine & \"quoted\".png");
    ASSERT_TRUE(image.save(own, "PNG"));
    auto backend = GSettingsBackend::gnome();
    const DesktopBackend::Place screen = backend->places().first();
    QString error;
    for (const DesktopBackend::Place& place : backend->places())
        ASSERT_TRUE(backend->setPicture(place, own, &error)) << error.toStdString();
    EXPECT_EQ(QUrl(get(QStringLiteral("picture-uri"))).toLocalFile(), own);
    const auto current = backend->current(screen);
    EXPECT_EQ(current.kind, Kind::File);
    EXPECT_EQ(current.path, own);

    DefaultsStore defaults(folder.path() + QStringLiteral("/settings.json"));
    SettingsStore store(defaults);
    // The manager has a backend of its own; the checks read the settings through gsettings or the
    // other backend, so they see what was really stored.
    WallpaperManager manager(GSettingsBackend::gnome(), folder.path(), &defaults);
    const QString sceneCopy = folder.path() + QStringLiteral("/Wallpaper/winter-cabin.jpg");
    const auto failure = manager.setSceneWallpaper(SceneID::winterCabin, store);
    // The description is evaluated only when the expectation fails, so an empty optional is never
    // dereferenced.
    EXPECT_FALSE(failure.has_value()) << failure->description().toStdString();
    // The desktop is pointed at a copy in the Wallpaper folder, not at the asset itself.
    EXPECT_EQ(QUrl(get(QStringLiteral("picture-uri"))).toLocalFile(), sceneCopy);
    EXPECT_EQ(QUrl(get(QStringLiteral("picture-uri-dark"))).toLocalFile(), sceneCopy);

    EXPECT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    const QString saved = QUrl(get(QStringLiteral("picture-uri"))).toLocalFile();
    // Restoring points at the backup copy rather than the path the user had set, which is why this
    // is not compared with own.
    EXPECT_TRUE(saved.startsWith(folder.path() + QStringLiteral("/WallpaperBackup/wallpaper-")));
    EXPECT_TRUE(saved.endsWith(QLatin1String(".png")));

    // A solid colour (empty setting) is no picture at all and comes back as such.
    ASSERT_TRUE(backend->clearPicture(screen, &error));
    EXPECT_EQ(backend->current(screen).kind, Kind::None);
    // Forgets the backup of the PNG, so that the next set has to record the cleared state instead.
    store.update([](SettingsData& data) { data.wallpaperBackup.clear(); });
    EXPECT_FALSE(manager.setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_FALSE(manager.restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(get(QStringLiteral("picture-uri")), QString());

    // A picture that is not a local file stops the set.
    DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                                  QStringLiteral("picture-uri"), QStringLiteral("'https://example.invalid/x.jpg'") });
    EXPECT_EQ(backend->current(screen).kind, Kind::Other);
    store.update([](SettingsData& data) { data.wallpaperBackup.clear(); });
    const auto refused = manager.setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(refused.has_value());
    // A remote address gives no local file to back up, so the set is refused with an error instead
    // of losing the user's picture.
    EXPECT_EQ(refused->kind(), WallpaperManager::WallpaperError::Kind::missingOriginal);
    // The root is shared by the whole process and points into a folder that is deleted with the
    // fixture.
    ResourceLocator::setRootForTesting(QString());
}

} // namespace
