// Every desktop's picture settings through a set whose backup list cannot be
// written, a restart, a set, a second set and a restore: each value the set
// overwrites comes back as its own picture, byte for byte, and no saved file
// is ever replaced. The real tools are used (gsettings with its keyfile
// backend, xfconf-query with xfconfd on a private session bus).
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/DesktopTool.h"
#include "Tarvo/Services/GSettingsBackend.h"
#include "Tarvo/Services/PlasmaBackend.h"
#include "Tarvo/Services/WallpaperManager.h"
#include "Tarvo/Services/XfceBackend.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/defaults/DefaultsStore.h"

#include "Services/OnScreens.h"
#include "Services/Wait.h"
#include "Services/SettingsFolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

namespace {

using ErrorKind = WallpaperManager::WallpaperError::Kind;

// The second monitor starts at x 1920, where the first one ends, so the two lie side by side
// without overlapping.
WallpaperScreen screen(const QString& key, int x)
{
    return WallpaperScreen{ key, QStringLiteral("Monitor ") + key, QRect(x, 0, 1920, 1080) };
}

// One desktop's picture settings as the test reads and writes them, past
// the backend.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // Why the desktop cannot be tested here, or nothing.
    virtual QString missing() = 0;
    // Every value a set overwrites, by the desktop's own name for it.
    virtual QStringList settings() const = 0;
    // A failed read must yield something that equals no picture path, so that the comparisons in
    // the test fail instead of passing by chance.
    virtual QString read(const QString& setting) = 0; // a local path, empty for none
    // Returns nothing because a gtest ASSERT needs a void function. A failed ASSERT leaves only
    // this call, so the test reads every value back before going on.
    virtual void write(const QString& setting, const QString& path) = 0;
    // The list is shared with the caller: the test changes it later to stand for changed monitors,
    // and an implementation may replace its content.
    virtual std::unique_ptr<DesktopBackend> backend(Screens screens) = 0;
};

// Covers the desktops that keep one picture for all monitors under one or two gsettings keys,
// either as a file address or as a plain path.
class GSettingsDesktop final : public Desktop
{
public:
    GSettingsDesktop(QString schema, QStringList keys, GSettingsBackend::Value value)
        : m_schema(std::move(schema)), m_keys(std::move(keys)), m_value(value)
    {
    }
    QString missing() override
    {
        // Has to be set before the first gsettings process starts, since child processes take it
        // from this environment. Listing the keys then doubles as the check that the schema is
        // installed.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        const auto keys = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("list-keys"), m_schema });
        return keys.ok ? QString() : QStringLiteral("no gsettings schema ") + m_schema;
    }
    QStringList settings() const override { return m_keys; }
    QString read(const QString& key) override
    {
        const auto output = DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("get"), m_schema, key });
        const QString value = GSettingsBackend::parseString(output.out).value_or(QStringLiteral("<unreadable>"));
        return m_value == GSettingsBackend::Value::Uri && !value.isEmpty() ? QUrl(value).toLocalFile() : value;
    }
    void write(const QString& key, const QString& path) override
    {
        // The value is quoted because gsettings parses its argument as typed text, not as a bare
        // string.
        const QString value = m_value == GSettingsBackend::Value::Uri ? QUrl::fromLocalFile(path).toString() : path;
        ASSERT_TRUE(DesktopTool::run(QStringLiteral("gsettings"), { QStringLiteral("set"), m_schema, key, GSettingsBackend::quote(value) }).ok);
    }
    std::unique_ptr<DesktopBackend> backend(Screens screens) override
    {
        // value(1) yields an empty string when there is one key, as for Cinnamon and Mate. The
        // first key must exist.
        return std::make_unique<OnScreens<GSettingsBackend>>(screens, m_schema, m_keys.first(), m_value, m_keys.value(1));
    }

private:
    QString m_schema;
    QStringList m_keys;
    GSettingsBackend::Value m_value;
};

// Keeps its settings in an xfconfd on a session bus of its own, so the bus has to live as long as
// anything reads or writes them.
class XfceDesktop final : public Desktop
{
public:
    ~XfceDesktop() override
    {
        // The variable belongs to the whole test process. Left in place, it would send later rows
        // to a bus that is gone.
        if (m_busStarted)
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
    }
    QString missing() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty())
            return QStringLiteral("xfconf-query is not installed");
        // xfconfd is started by the bus on the first query.
        m_bus.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        // The daemon writes its address to standard output, so there must be something to read
        // before readLine(). Because of --nofork the process held here is the daemon itself, and
        // killing it in the destructor ends the bus.
        if (!m_bus.waitForStarted(30000) || !m_bus.waitForReadyRead(30000))
            return QStringLiteral("no dbus-daemon for a private bus");
        // Set for the test process itself, because neither the calls below nor the backend are
        // handed an address. It must come before the first query.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        m_busStarted = true;
        return {};
    }
    QStringList settings() const override
    {
        // Two monitors with three workspaces each give six values, the number of backup entries
        // the Xfce row expects. The monitor names match the screens the test creates, and the gap
        // at workspace 2 shows that the numbers need not be consecutive.
        QStringList result;
        for (const char* monitor : { "DP-1", "HDMI-1" }) {
            for (int workspace : { 0, 1, 3 })
                result.append(QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/last-image").arg(QLatin1String(monitor)).arg(workspace));
        }
        return result;
    }
    QString read(const QString& property) override
    {
        const auto output = DesktopTool::run(QStringLiteral("xfconf-query"), { QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property });
        return output.ok ? output.out.trimmed() : QStringLiteral("<unreadable>");
    }
    void write(const QString& property, const QString& path) override
    {
        // The property may not exist yet: -n creates it, and for that xfconf-query needs the type
        // as well.
        ASSERT_TRUE(DesktopTool::run(QStringLiteral("xfconf-query"), { QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property,
                                                                      QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("string"),
                                                                      QStringLiteral("-s"), path })
                        .ok);
    }
    std::unique_ptr<DesktopBackend> backend(Screens screens) override { return std::make_unique<OnScreens<XfceBackend>>(screens); }

private:
    QProcess m_bus;
    bool m_busStarted = false;
};

// A real plasmashell on a display and session bus of its own.
class PlasmaDesktop final : public Desktop
{
public:
    ~PlasmaDesktop() override
    {
        // Services the bus started on the shell's behalf (kglobalaccel and
        // the like) outlive it unless told to go.
        if (m_connection.isConnected()) {
            // Nothing is connected until missing() gets that far, so an early skip passes over
            // this block.
            const QStringList names = m_connection.interface()->registeredServiceNames().value();
            for (const QString& name : names) {
                // A failed lookup gives 0, and kill() with 0 would signal the test's own process
                // group. The test and the bus daemon own names on this bus too and are left out:
                // the daemon is still needed for the remaining lookups.
                const uint pid = m_connection.interface()->servicePid(name).value();
                if (pid > 0 && qint64(pid) != QCoreApplication::applicationPid() && qint64(pid) != m_bus.processId())
                    ::kill(pid_t(pid), SIGTERM);
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("plasma-table"));
        // The shell first, the X server last.
        for (QProcess* process : { &m_shell, &m_activities, &m_bus, &m_display }) {
            // Waiting after each kill keeps the order and lets no QProcess be destroyed while its
            // program runs.
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
    }
    // Starts the parts in the order they depend on each other: display, bus, activity manager,
    // shell. Each step waits for the one before to be ready, and a return halfway leaves the
    // cleanup to the destructor.
    QString missing() override
    {
        // The manager is looked for at this fixed path and not on PATH, so a system that keeps it
        // elsewhere skips the row.
        const QString activities = QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd");
        if (QStandardPaths::findExecutable(QStringLiteral("plasmashell")).isEmpty() || !QFileInfo(activities).isExecutable()
            || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return QStringLiteral("plasmashell, kactivitymanagerd or Xvfb is not installed");
        // With -displayfd 1 the X server picks a free display number and prints it, so a display
        // already in use does no harm. A printed 7 becomes ":7" below. -noreset keeps the server
        // from resetting when its last client leaves.
        m_display.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!m_display.waitForStarted(30000) || !waitUntil([&] { return m_display.canReadLine(); }, 60000))
            return QStringLiteral("no private X display");
        const QString display = QLatin1Char(':') + QString::fromLatin1(m_display.readLine().trimmed());
        m_bus.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_bus.waitForStarted(30000) || !m_bus.waitForReadyRead(30000))
            return QStringLiteral("no dbus-daemon for a private bus");
        const QString address = QString::fromLatin1(m_bus.readLine().trimmed());
        // Only the two child processes get this environment. The test itself talks to the private
        // bus through m_connection, so its own variables stay as they were.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_activities.setProcessEnvironment(environment);
        m_shell.setProcessEnvironment(environment);
        m_activities.start(activities, {});
        m_connection = QDBusConnection::connectToBus(address, QStringLiteral("plasma-table"));
        // The shell loads its desktops only once the activity manager is up.
        const bool activitiesUp = waitUntil(
            [&] { return m_connection.interface()->isServiceRegistered(QStringLiteral("org.kde.ActivityManager")).value(); }, 60000);
        if (!activitiesUp)
            return QStringLiteral("kactivitymanagerd did not start");
        // --no-respawn keeps a crashed shell from starting a successor that m_shell would not know
        // and could not stop.
        m_shell.start(QStringLiteral("plasmashell"), { QStringLiteral("--no-respawn") });
        // Until the shell answers on the bus, evaluate() returns an empty string, which toInt()
        // turns into 0. The same loop thus waits both for the shell and for its first desktop.
        if (!waitUntil([&] { return evaluate(QStringLiteral("print(desktops().length)")).toInt() > 0; }, 60000))
            return QStringLiteral("plasmashell showed no desktop");
        return {};
    }
    // The private display has one screen, numbered 0 in the shell's scripts, hence the single
    // entry in the Plasma row.
    QStringList settings() const override { return { QStringLiteral("0") }; }
    QString read(const QString& screen) override
    {
        // Asks for the desktops of the current activity, since other activities may have their own
        // for the same screen. The config group must be chosen before readConfig, which reads from
        // the group set last. A value that is not a file address is returned unchanged.
        const QString value = evaluate(QStringLiteral("var d = desktopsForActivity(currentActivity()).filter(function(d) { return d.screen == %1; })[0];\n"
                                                      "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                                                      "print(d.readConfig('Image'));\n")
                                           .arg(screen.toInt()));
        return value.startsWith(QLatin1String("file:")) ? QUrl(value).toLocalFile() : value;
    }
    void write(const QString& screen, const QString& path) override
    {
        // The image plugin is selected first, so that the written value belongs to the plugin the
        // desktop uses. The script has no quotes around %2; literal() has to supply them. A script
        // that fails goes unnoticed here and shows when the value is read back.
        evaluate(QStringLiteral("var d = desktopsForActivity(currentActivity()).filter(function(d) { return d.screen == %1; })[0];\n"
                                "d.wallpaperPlugin = 'org.kde.image';\n"
                                "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                                "d.writeConfig('Image', %2);\n")
                     .arg(screen.toInt())
                     .arg(PlasmaBackend::literal(QUrl::fromLocalFile(path).toString())));
    }
    std::unique_ptr<DesktopBackend> backend(Screens screens) override
    {
        // The shell has the one screen of its display.
        *screens = { WallpaperScreen{ QStringLiteral("screen"), QStringLiteral("Xvfb"), QRect(0, 0, 1280, 800) } };
        // The backend gets the private connection, as the default session bus would lead to
        // another shell or to none.
        return std::make_unique<OnScreens<PlasmaBackend>>(screens, m_connection);
    }

private:
    // Errors and timeouts give an empty string, just like a script that prints nothing, so callers
    // cannot tell them apart. The call blocks for at most 30 seconds.
    QString evaluate(const QString& script)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                           QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
        call << script;
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, 30000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString().trimmed() : QString();
    }

    QProcess m_display;
    QProcess m_bus;
    QProcess m_activities;
    QProcess m_shell;
    // Names a connection that does not exist yet, so it counts as not connected until missing()
    // replaces it.
    QDBusConnection m_connection{ QStringLiteral("plasma-table") };
};

// A file that cannot be opened reads as empty. The test's pictures are never empty, so a lost
// backup cannot pass for one of them.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keyed by full path and not going into subfolders. Comparing two such maps shows added, removed
// and altered files alike; a folder that does not exist gives an empty map.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, contents(path));
    }
    return files;
}

struct Row
{
    const char* name;
    // A function and not an object, because the table is filled before main() runs and the
    // desktops hold processes that should start only in their own test.
    std::function<std::unique_ptr<Desktop>()> make;
    int entries; // backup entries a set makes: one per value, not per monitor
    bool onePicture; // one picture for all monitors
};

// gtest finds this by its name and argument type. Without it a failing row would be printed as raw
// bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class WallpaperBackendTable : public ::testing::TestWithParam<Row>
{
};

TEST_P(WallpaperBackendTable, EveryValueComesBackAsItsOwnPictureAndNoSavedFileIsReplaced)
{
    const Row& row = GetParam();
    // Declared before the managers and so destroyed after them, which keeps the bus and connection
    // alive while a backend still uses them.
    std::unique_ptr<Desktop> desktop = row.make();
    if (const QString missing = desktop->missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("assets/Scenes"));
    QDir(folder.path()).mkpath(QStringLiteral("pictures"));
    QImage scene(8, 8, QImage::Format_RGB32);
    scene.fill(Qt::darkGreen);
    ASSERT_TRUE(scene.save(folder.path() + QStringLiteral("/assets/Scenes/winter-cabin.jpg"), "JPEG"));
    // This root applies to the whole process, so it is cleared again at the end, before the
    // temporary folder disappears.
    ResourceLocator::setRootForTesting(folder.path() + QStringLiteral("/assets"));
    const QString data = folder.path() + QStringLiteral("/data");
    const QString sceneCopy = data + QStringLiteral("/Wallpaper/winter-cabin.jpg");

    // A picture of its own in every place, each with different bytes.
    QMap<QString, QString> own;
    QMap<QString, QByteArray> ownBytes;
    for (const QString& setting : desktop->settings()) {
        // The map grows by one each round, giving "own 0.jpg", "own 1.jpg" and so on. The space in
        // the name also tests the quoting and the address conversion.
        const QString path = folder.path() + QStringLiteral("/pictures/own %1.jpg").arg(own.size());
        // Plain text is enough, as the test compares bytes and never decodes these pictures.
        ownBytes.insert(setting, "picture for " + setting.toUtf8());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ownBytes.value(setting));
        file.close();
        desktop->write(setting, path);
        own.insert(setting, path);
    }
    auto expectOwn = [&] {
        for (const QString& setting : desktop->settings())
            EXPECT_EQ(desktop->read(setting), own.value(setting)) << setting.toStdString();
    };
    // Proves the starting point: a write that failed above would otherwise look like a fault of
    // the set.
    expectOwn();

    Screens screens = std::make_shared<QList<WallpaperScreen>>(
        QList<WallpaperScreen>{ screen(QStringLiteral("DP-1"), 0), screen(QStringLiteral("HDMI-1"), 1920) });
    SettingsFolder config(folder.path() + QStringLiteral("/config"));
    // The settings store and the manager both use this object, so they are released before it is
    // replaced at each simulated restart.
    auto defaults = std::make_unique<DefaultsStore>(config.file());
    auto store = std::make_unique<SettingsStore>(*defaults);
    auto manager = std::make_unique<WallpaperManager>(desktop->backend(screens), data, defaults.get());

    // The backup list cannot be written: the user is told and the desktop
    // keeps every picture.
    ASSERT_TRUE(config.breakWrites());
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, *store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::backupNotRecorded);
    expectOwn();

    // The next start has lost the entries that lived only in memory.
    ASSERT_TRUE(config.mend());
    manager.reset();
    store.reset();
    defaults = std::make_unique<DefaultsStore>(config.file());
    store = std::make_unique<SettingsStore>(*defaults);
    manager = std::make_unique<WallpaperManager>(desktop->backend(screens), data, defaults.get());
    // The failed set may have left picture copies behind that no entry mentions. Whatever is there
    // now must survive the next set unchanged.
    const QMap<QString, QByteArray> savedBefore = filesIn(manager->backupFolder());

    error = manager->setSceneWallpaper(SceneID::winterCabin, *store);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    for (const QString& setting : desktop->settings())
        EXPECT_EQ(desktop->read(setting), sceneCopy) << setting.toStdString();
    // A copy, not a reference, so the later comparisons are made against the list as it stood
    // after the first set.
    const QMap<QString, QString> entries = store->data().wallpaperBackup;
    // Gnome gives 2 for its two keys although there are two monitors; Xfce gives 6, one for each
    // monitor and workspace.
    EXPECT_EQ(entries.size(), row.entries);
    QMap<QString, QByteArray> saved = filesIn(manager->backupFolder());
    // Looks only at files that existed before, since the set is free to add new ones.
    for (auto it = savedBefore.begin(); it != savedBefore.end(); ++it)
        EXPECT_EQ(saved.value(it.key()), it.value()) << "replaced: " << it.key().toStdString();

    // A second set, after the monitors changed where that changes no value,
    // saves nothing more.
    if (row.onePicture)
        *screens = { screen(QStringLiteral("DP-3"), 0) };
    // The desktop now shows the scene itself. Saving that as the previous picture would lose the
    // user's own, so both the list and the folder must stay the same.
    error = manager->setSceneWallpaper(SceneID::winterCabin, *store);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    EXPECT_EQ(store->data().wallpaperBackup, entries);
    EXPECT_EQ(filesIn(manager->backupFolder()), saved);

    // A new start reads the list back from the file, and the restore puts
    // every place's own picture back.
    manager.reset();
    store.reset();
    defaults = std::make_unique<DefaultsStore>(config.file());
    store = std::make_unique<SettingsStore>(*defaults);
    manager = std::make_unique<WallpaperManager>(desktop->backend(screens), data, defaults.get());
    // Equal entries show that the list reached the file, as this store was built from nothing
    // else.
    EXPECT_EQ(store->data().wallpaperBackup, entries);
    error = manager->restorePreviousWallpaper(*store);
    ASSERT_FALSE(error.has_value()) << error->description().toStdString();
    for (const QString& setting : desktop->settings()) {
        // The restore points the desktop at the saved copy and not at the original path, so the
        // place is checked against the backup folder and the picture by its bytes.
        const QString now = desktop->read(setting);
        EXPECT_TRUE(now.startsWith(manager->backupFolder())) << now.toStdString();
        EXPECT_EQ(contents(now), ownBytes.value(setting)) << setting.toStdString();
    }
    // The restored desktop uses these files, so the restore may not remove or rewrite them.
    EXPECT_EQ(filesIn(manager->backupFolder()), saved);
    ResourceLocator::setRootForTesting(QString());
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. The last two values are the expected entry count and whether the monitors may
// change before the second set.
const Row rows[] = {
    { "Gnome",
      [] {
          return std::make_unique<GSettingsDesktop>(QStringLiteral("org.gnome.desktop.background"),
                                                    QStringList{ QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark") },
                                                    GSettingsBackend::Value::Uri);
      },
      2, true },
    { "Cinnamon",
      [] {
          return std::make_unique<GSettingsDesktop>(QStringLiteral("org.cinnamon.desktop.background"), QStringList{ QStringLiteral("picture-uri") },
                                                    GSettingsBackend::Value::Uri);
      },
      1, true },
    { "Mate",
      [] {
          // Mate stores a plain path where the two desktops above store a file address.
          return std::make_unique<GSettingsDesktop>(QStringLiteral("org.mate.background"), QStringList{ QStringLiteral("picture-filename") },
                                                    GSettingsBackend::Value::Path);
      },
      1, true },
    { "Xfce", [] { return std::make_unique<XfceDesktop>(); }, 6, false },
    { "Plasma", [] { return std::make_unique<PlasmaDesktop>(); }, 1, false },
};

INSTANTIATE_TEST_SUITE_P(Desktops, WallpaperBackendTable, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

} // namespace
