/*
 * Checks that a wallpaper manager saves what each screen shows before it puts a scene there, and
 * that it can bring the saved picture back. A fake desktop holds the screens in memory, and the
 * fixture places assets, data and settings in one temporary folder, so a test can compare the
 * screens, the saved files and the settings record with each other. Most cases add screens to the
 * fake, call backup, set or restore on the manager, then look at all three. The manager owns the
 * fake and the fixture keeps a plain pointer to it, through which a test changes a picture as a
 * user would or makes a call fail. The last test needs none of this and checks how the running
 * desktop is recognised from two strings.
 */
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/Services/WallpaperManager.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "platform/defaults/DefaultsStore.h"

#include "Services/SettingsFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = DesktopBackend::Picture::Kind;
using ErrorKind = WallpaperManager::WallpaperError::Kind;

// A desktop with screens whose pictures the test sets by hand.
class FakeBackend final : public DesktopBackend
{
public:
    // One screen of the fake: the description handed to the manager, the picture it shows now, and
    // whether it turns down changes.
    struct Screen
    {
        WallpaperScreen screen;
        Picture picture;
        bool refuses = false;
    };

    // Kept in the order of the add calls, so list[0] is the first screen added. The tests read and
    // change pictures through it directly, which the manager only notices at its next call.
    QList<Screen> list;
    // Answers canSnapshot. With failSnapshots also set, the desktop claims it can take a snapshot
    // and then fails to.
    bool snapshots = false;
    bool failSnapshots = false; // a root showing a plain colour
    // Counts the calls of screens(), so a test can show that an operation ended before it looked
    // at the desktop.
    int screenQueries = 0;
    // Counts pictures that were really set. A refused call and a clearPicture do not add to it, so
    // an unchanged count means no screen was given a new file.
    int sets = 0;

    // The path stays empty for kinds that have no file. The caller gives the path only; whether a
    // file exists there is up to the test.
    void add(const QString& key, const QString& name, Kind kind, const QString& path = {})
    {
        Screen s;
        s.screen.key = key;
        s.screen.name = name;
        // The size is read before the append, so screens start at x = 0, 1000, 2000 and so on. No
        // two share a rectangle as long as the list is only appended to or cleared as a whole.
        s.screen.geometry = QRect(list.size() * 1000, 0, 1000, 800); // the identity of a screen here
        s.picture.kind = kind;
        s.picture.path = path;
        list.append(s);
    }
    // Finds the screen by its rectangle and not by its key, since keys are what some tests make
    // strange. The reference points into the list, so it must not be kept across an add.
    Screen& at(const WallpaperScreen& screen)
    {
        for (Screen& s : list) {
            if (s.screen.geometry == screen.geometry)
                return s;
        }
        // A rectangle that add never gave out means the manager passed on a screen it was not told
        // about. The exception makes the running test fail instead of letting it go on with a
        // wrong screen.
        throw std::logic_error("unknown screen");
    }

    QString name() const override { return QStringLiteral("fake"); }
    QList<WallpaperScreen> screens() const override
    {
        // The interface declares this method const, but the query still has to be counted.
        ++const_cast<FakeBackend*>(this)->screenQueries;
        QList<WallpaperScreen> result;
        for (const Screen& s : list)
            result.append(s.screen);
        return result;
    }
    Picture current(const Place& place) override { return at(place.screen).picture; }
    bool canSnapshot() const override { return snapshots; }
    bool snapshot(const Place&, const QString& pngPath) override
    {
        // A single strong colour in a lossless format, so a test can recognise the saved file as
        // this snapshot by one pixel.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // The order matters: image.save runs only if both switches allow it, so a failing snapshot
        // leaves no file behind. A path that cannot be written also gives false.
        return snapshots && !failSnapshots && image.save(pngPath, "PNG");
    }
    bool setPicture(const Place& place, const QString& path, QString* error) override
    {
        Screen& s = at(place.screen);
        // The refusal comes before the count and the change, so a refused screen keeps its picture
        // exactly.
        if (s.refuses) {
            *error = QStringLiteral("The fake desktop refused it.");
            return false;
        }
        ++sets;
        // Replaces the whole picture, including its kind: a screen that was None or Other is File
        // afterwards. The third value is the text that goes with an unreadable picture and is
        // empty here.
        s.picture = { Kind::File, path, {} };
        return true;
    }
    // Puts a screen back to having no picture. It obeys the same refusal as setPicture but leaves
    // the count of sets alone.
    bool clearPicture(const Place& place, QString* error) override
    {
        Screen& s = at(place.screen);
        if (s.refuses) {
            *error = QStringLiteral("The fake desktop refused it.");
            return false;
        }
        s.picture = { Kind::None, {}, {} };
        return true;
    }
};

// Gives each test its own folder tree, settings and manager. Under the root, pictures holds the
// user's files, assets the scenes, data what the manager writes, and config the settings record.
class WallpaperManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("pictures"));
        QDir(folder.path()).mkpath(QStringLiteral("assets/Scenes"));
        // Must come before the first scene is set, so that the scene is looked up in this folder
        // and not in an installed one.
        ResourceLocator::setRootForTesting(folder.path() + QStringLiteral("/assets"));
        QImage scene(8, 8, QImage::Format_RGB32);
        scene.fill(Qt::darkGreen);
        ASSERT_TRUE(scene.save(scenePath(), "JPEG"));
        auto owned = std::make_unique<FakeBackend>();
        // Taken before the move, because owned is empty afterwards. The pointer stays good for as
        // long as the manager lives.
        fake = owned.get();
        // The manager gets the same defaults that the settings store is built on. Some tests
        // depend on this: they put raw records there which the store has not loaded.
        manager = std::make_unique<WallpaperManager>(std::move(owned), folder.path() + QStringLiteral("/data"), ownDefaults.get());
    }
    // The root is set through a static call and so outlasts the fixture. Without the reset, later
    // tests would look for assets in a folder that is about to be deleted.
    void TearDown() override { ResourceLocator::setRootForTesting(QString()); }

    QString backupFolder() const { return folder.path() + QStringLiteral("/data/WallpaperBackup"); }
    QString scenePath() const { return folder.path() + QStringLiteral("/assets/Scenes/winter-cabin.jpg"); }
    // The copy the desktop is pointed at.
    QString sceneCopy() const { return folder.path() + QStringLiteral("/data/Wallpaper/winter-cabin.jpg"); }

    // The scene copy the desktop is pointed at, as a set made it.
    QString ownSceneCopy() const
    {
        // write does not create folders, so the parent has to exist first.
        QDir().mkpath(QFileInfo(sceneCopy()).absolutePath());
        return write(sceneCopy(), contents(scenePath()));
    }
    QString picture(const QString& name, const QByteArray& bytes) { return write(folder.path() + QStringLiteral("/pictures/") + name, bytes); }
    // A file already in the backup folder.
    QString savedBefore(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(backupFolder());
        return write(backupFolder() + QLatin1Char('/') + name, bytes);
    }
    // Replaces a file that is already there and hands the path back, so a call can stand directly
    // where a path is wanted. The folder must exist.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // An EXPECT and not an ASSERT, because GoogleTest allows ASSERT only in functions that
        // return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A file that is missing or cannot be opened reads as empty, so a comparison with non-empty
    // bytes also proves that the file exists.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every file below the test folder's root, to check nothing escaped.
    QStringList allFiles() const
    {
        QStringList files;
        // Hidden files are asked for explicitly, since the iterator would otherwise leave out
        // names that begin with a dot.
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder.path()).relativeFilePath(it.next()));
        return files;
    }
    // The entries as the store has them in memory: screen key to path of the saved copy, with an
    // empty path for a screen that had no picture. What is on disk has to be read through a second
    // store.
    QMap<QString, QString> backups() const { return store.data().wallpaperBackup; }

    // The order of these members matters. Each is built from the ones above it, and destruction
    // runs the other way, so the manager goes first and the folder is removed last.
    QTemporaryDir folder;
    SettingsFolder config{ folder.path() + QStringLiteral("/config") };
    std::unique_ptr<DefaultsStore> ownDefaults = std::make_unique<DefaultsStore>(config.file());
    SettingsStore store{ *ownDefaults };
    // Not owned; it points at the backend inside the manager.
    FakeBackend* fake = nullptr;
    std::unique_ptr<WallpaperManager> manager;
};

// Covers the plain cycle of backup, set and restore on two screens, and what a repeated call does
// at each stage.
TEST_F(WallpaperManagerTest, BacksUpEachScreenOnceAndNeverReplacesTheSavedPicture)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "jpeg bytes"));
    // A name without an extension: the copy is given .png, as the second expected path shows,
    // whatever the bytes are.
    fake->add(QStringLiteral("HDMI-1"), QStringLiteral("Right"), Kind::File, picture(QStringLiteral("noextension"), "png bytes"));

    // The result counts the copies made by this call. The same call a few lines down gives 0,
    // because both screens have an entry with a file by then.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 2);
    const QString first = backupFolder() + QStringLiteral("/wallpaper-DP-1.jpg");
    const QString second = backupFolder() + QStringLiteral("/wallpaper-HDMI-1.png");
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), first);
    EXPECT_EQ(backups().value(QStringLiteral("HDMI-1")), second);
    EXPECT_EQ(contents(first), QByteArray("jpeg bytes"));
    EXPECT_EQ(contents(second), QByteArray("png bytes"));
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);

    // An empty optional means success; a value is the error.
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, sceneCopy());
    EXPECT_EQ(fake->list[1].picture.path, sceneCopy());
    // Both screens now show the scene. Counting it as a new picture would overwrite the entries,
    // and the user's pictures would be lost.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    EXPECT_EQ(contents(first), QByteArray("jpeg bytes"));

    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    // A restore points the desktop at the saved copy, not at the original file, which the user may
    // have moved since.
    EXPECT_EQ(fake->list[0].picture.path, first);
    EXPECT_EQ(fake->list[1].picture.path, second);
    // The same pictures can be restored again.
    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
}

// Files in the backup folder are kept even when no entry names them, and a lost entry is found
// again from the picture on the screen.
TEST_F(WallpaperManagerTest, AnExistingBackupFileIsNeverReplaced)
{
    // A file without an entry may be the only copy of a picture whose entry
    // was lost: the fresh copy goes beside it.
    const QString earlier = savedBefore(QStringLiteral("wallpaper-DP-1.jpg"), "the only copy");
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "fresh"));
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 1);
    EXPECT_EQ(contents(earlier), QByteArray("the only copy"));
    // The plain name is taken, so a number goes between the key and the extension:
    // wallpaper-DP-1.jpg becomes wallpaper-DP-1~2.jpg.
    const QString fresh = backupFolder() + QStringLiteral("/wallpaper-DP-1~2.jpg");
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), fresh);
    EXPECT_EQ(contents(fresh), QByteArray("fresh"));

    // After a restore the desktop shows the saved copy itself; with the map
    // entry lost (a reset settings record), that copy is the entry again.
    store.update([](SettingsData& data) { data.wallpaperBackup.clear(); });
    fake->list[0].picture = { Kind::File, fresh, {} };
    // The entry comes back although the result is 0, because no new file was needed. A copy of the
    // copy would pile up files with every lost record.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), fresh);
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, fresh);
    EXPECT_EQ(contents(fresh), QByteArray("fresh"));
    EXPECT_EQ(contents(earlier), QByteArray("the only copy"));
}

// Screen keys become part of file names, so they must neither lead out of the folder nor fall
// together.
TEST_F(WallpaperManagerTest, ScreenKeysFromOutsideStayInsideTheBackupFolder)
{
    // Each key is awkward in its own way: some climb out of the folder or hold a slash, one is
    // empty, and 300 characters is longer than common file systems allow for a name. a/b and a_b
    // are there as a pair, since replacing the slash by an underscore would make them one.
    const QStringList keys = { QStringLiteral("../../escaped"), QStringLiteral("a/b"), QStringLiteral("a_b"),
                               QStringLiteral(".."), QStringLiteral(""), QStringLiteral("/etc/x"),
                               QStringLiteral("DP-1"), QString(300, QLatin1Char('k')) };
    int n = 0;
    for (const QString& key : keys) {
        ++n;
        fake->add(key, QStringLiteral("Screen %1").arg(n), Kind::File, picture(QStringLiteral("p%1.jpg").arg(n), "x"));
    }
    EXPECT_EQ(manager->backupCurrentWallpapers(store), keys.size());

    QSet<QString> names;
    for (const QString& key : keys) {
        const QString path = backups().value(key);
        SCOPED_TRACE(key.toStdString());
        // The direct parent has to be the backup folder, so a slash that made a subfolder would
        // fail here too.
        EXPECT_EQ(QFileInfo(path).absolutePath(), backupFolder());
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QLatin1String("wallpaper-")));
        names.insert(QFileInfo(path).fileName());
    }
    EXPECT_EQ(names.size(), keys.size()); // distinct keys never share a file
    // Two levels above data/WallpaperBackup is the root of the test folder, so a file that
    // ../../escaped had put there would turn up in this list.
    for (const QString& file : allFiles())
        EXPECT_TRUE(file.startsWith(QLatin1String("pictures/")) || file.startsWith(QLatin1String("data/WallpaperBackup/"))
                    || file.startsWith(QLatin1String("assets/")) || file.startsWith(QLatin1String("data/Wallpaper/")) || file == QLatin1String("config/settings.json"))
            << file.toStdString();
    EXPECT_EQ(WallpaperManager::fileKey(QStringLiteral("DP-1")), QStringLiteral("DP-1"));
    // The last dot of this path lies in a folder name. Taking everything after it would give j/pg
    // as the extension, with a slash in it; the file itself is called pg and has none, so .png is
    // used.
    EXPECT_EQ(WallpaperManager::backupFileName(QStringLiteral("x"), QStringLiteral("/p/pic.j/pg")), QStringLiteral("wallpaper-x.png"));
}

// One screen whose picture cannot be saved stops the whole operation, not just its own part.
TEST_F(WallpaperManagerTest, APictureThatIsNoFileIsNeverReplacedWithoutACopy)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Studio Display"), Kind::File, folder.path() + QStringLiteral("/gone.jpg"));
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::missingOriginal);
    EXPECT_EQ(error->description(),
              QStringLiteral("The current wallpaper on Studio Display is no longer a file on disk. Tarvo will not replace it, "
                             "because it could not be restored. Set a normal image as wallpaper first."));
    // The first screen could have been saved and set, but it is left alone as well, so the desktop
    // does not end up half changed.
    EXPECT_EQ(fake->sets, 0);
    EXPECT_TRUE(backups().isEmpty()); // nothing copied either

    // With a saved copy from before, the set goes ahead.
    const QString saved = picture(QStringLiteral("saved.jpg"), "saved");
    // The entry needs only an existing file behind it; this one lies outside the backup folder and
    // is still accepted.
    store.update([&](SettingsData& data) { data.wallpaperBackup.insert(QStringLiteral("DP-2"), saved); });
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(fake->sets, 2);
}

// A backup folder that cannot be written: the desktop is left alone, and
// the message says what failed and where, for a file and for a snapshot.
TEST_F(WallpaperManagerTest, ABackupThatCannotBeWrittenIsNamedAsSuch)
{
    fake->snapshots = true;
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    // This screen has no file to copy and would need a snapshot, while the one before it needs a
    // file copy. Both would have to go into the same folder.
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Right"), Kind::Other);
    // A file where the folder should be: no copy can go there (not even
    // for root, whom a read-only folder would not stop).
    QDir().mkpath(folder.path() + QStringLiteral("/data"));
    // Stands at the exact path of the folder, so creating the folder fails too.
    write(backupFolder(), "in the way");
    const auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::backupNotSaved);
    EXPECT_EQ(error->description(),
              QStringLiteral("Tarvo could not save a copy of your current wallpaper in ") + backupFolder()
                  + QStringLiteral(", so your wallpaper was left as it is. Check that this folder is writable and has "
                                   "free space."));
    EXPECT_EQ(fake->sets, 0);
    EXPECT_TRUE(backups().isEmpty());
}

// Having no picture is a state to be saved like any other, with an entry but no file.
TEST_F(WallpaperManagerTest, AScreenWithoutAPictureIsRecordedAndRestoredAsSuch)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::None);
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Right"), Kind::File, picture(QStringLiteral("b.png"), "b"));
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    // The default value tells the two cases apart: a missing entry would give "absent", while an
    // entry for a screen without a picture gives an empty string.
    EXPECT_EQ(backups().value(QStringLiteral("DP-1"), QStringLiteral("absent")), QString());
    EXPECT_EQ(fake->list[0].picture.path, sceneCopy());

    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    // In the fake only clearPicture leads back to None, so this shows that the restore cleared the
    // screen instead of setting an empty path.
    EXPECT_EQ(fake->list[0].picture.kind, Kind::None);
    EXPECT_EQ(fake->list[1].picture.path, backups().value(QStringLiteral("DP-2")));
}

// With no file to copy, the manager asks the desktop for a PNG and from then on treats it like any
// other saved copy.
TEST_F(WallpaperManagerTest, ADesktopThatCanSnapshotSavesAPictureThatIsNoFile)
{
    fake->snapshots = true;
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::Other);
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    const QString saved = backups().value(QStringLiteral("DP-1"));
    EXPECT_EQ(saved, backupFolder() + QStringLiteral("/wallpaper-DP-1.png"));
    // Magenta comes only from the fake's snapshot, so the file holds what the desktop delivered.
    EXPECT_EQ(QImage(saved).pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, saved);
}

// An entry whose copy was deleted: the user's picture, still shown, is saved
// again; the scene, once it shows, never is, and nothing is left to restore.
TEST_F(WallpaperManagerTest, AnEntryWhoseFileWasDeleted)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    ASSERT_EQ(manager->backupCurrentWallpapers(store), 1);
    // Only the file goes; the entry still names it. An entry therefore counts as a backup only
    // while its file exists.
    QFile::remove(backups().value(QStringLiteral("DP-1")));
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 1);
    EXPECT_EQ(contents(backups().value(QStringLiteral("DP-1"))), QByteArray("a"));

    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(fake->sets, 1);
    QFile::remove(backups().value(QStringLiteral("DP-1")));
    // The screen shows the scene now, so there is nothing of the user's left to save, and the call
    // reports 0 and no error.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::missingOriginal);
    // Still the one set from before: without a saved picture the scene is not set again, even on a
    // screen that already shows it.
    EXPECT_EQ(fake->sets, 1);
    error = manager->restorePreviousWallpaper(store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(), QStringLiteral("There is no saved wallpaper to restore."));
}

// Set, restore, then the user picks another picture (or a plain desktop):
// the next set saves that one, so a restore brings back what the user had
// last. The entry changes once the new copy is there; the copy it replaced
// goes, but never a file of the user's own.
TEST_F(WallpaperManagerTest, ThePictureTheUserSetLastIsTheOneSaved)
{
    const QString a = picture(QStringLiteral("a.jpg"), "a");
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, a);
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    const QString copyOfA = backups().value(QStringLiteral("DP-1"));
    ASSERT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    ASSERT_EQ(fake->list[0].picture.path, copyOfA);
    // The restored copy is the saved picture itself, and the scene is not
    // the user's: neither is saved again.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), copyOfA);
    ASSERT_FALSE(manager->restorePreviousWallpaper(store).has_value());

    // Stands for the user choosing a new picture after a restore. It is neither the saved copy nor
    // the scene, so the entry is out of date.
    fake->list[0].picture = { Kind::File, picture(QStringLiteral("b.png"), "b"), {} };
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    const QString copyOfB = backups().value(QStringLiteral("DP-1"));
    EXPECT_EQ(contents(copyOfB), QByteArray("b"));
    EXPECT_EQ(QFileInfo(copyOfB).absolutePath(), backupFolder());
    // The old copy lay in the backup folder and no entry names it any more, so it is removed. The
    // user's own a.jpg is another file and stays.
    EXPECT_FALSE(QFileInfo::exists(copyOfA));
    EXPECT_EQ(contents(a), QByteArray("a"));
    // A second defaults object reads the file again, so this compares the record on disk with the
    // one in memory. The old copy may only go once the disk names the new one.
    EXPECT_EQ(DefaultsStore(config.file()).data(SettingsStore::storageKey), store.data().encoded());
    ASSERT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, copyOfB);

    // A plain desktop: recorded as such, and the copy of b goes.
    fake->list[0].picture = { Kind::None, {}, {} };
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(backups().value(QStringLiteral("DP-1"), QStringLiteral("absent")), QString());
    EXPECT_FALSE(QFileInfo::exists(copyOfB));
    ASSERT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.kind, Kind::None);

    // An entry that names a file of the user's (as a hand-made record may):
    // replaced, and the file stays.
    const QString mine = picture(QStringLiteral("mine.jpg"), "mine");
    store.update([&](SettingsData& data) { data.wallpaperBackup.insert(QStringLiteral("DP-1"), mine); });
    fake->list[0].picture = { Kind::File, picture(QStringLiteral("c.jpg"), "c"), {} };
    // The replaced entry names a file in pictures and not in the backup folder, which is why
    // mine.jpg survives where the copies of a and b did not.
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(contents(backups().value(QStringLiteral("DP-1"))), QByteArray("c"));
    EXPECT_EQ(contents(mine), QByteArray("mine"));
}

// A picture the user set since that cannot be saved (here a desktop that
// shows something that is no file and cannot be copied from the screen):
// the old entry stays and the screen is not changed.
TEST_F(WallpaperManagerTest, ALaterPictureThatCannotBeSavedIsNotReplaced)
{
    fake->snapshots = true;
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    const QString copyOfA = backups().value(QStringLiteral("DP-1"));
    fake->snapshots = false;
    fake->list[0].picture = { Kind::File, folder.path() + QStringLiteral("/pictures/gone.jpg"), {} };
    // A file that has gone cannot be saved: the entry stands and is used.
    ASSERT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), copyOfA);
    // Remembered because two sets have succeeded by now; the failing attempt below must not add a
    // third.
    const int sets = fake->sets;

    fake->snapshots = true;
    fake->list[0].picture = { Kind::Other, {}, {} };
    // canSnapshot still says yes, so the manager tries and gets false. The backup folder is
    // writable here, and the error is noPicture and not backupNotSaved.
    fake->failSnapshots = true;
    const auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::noPicture);
    EXPECT_EQ(fake->sets, sets);
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), copyOfA);
    EXPECT_EQ(contents(copyOfA), QByteArray("a"));
}

// Covers a scene file that is missing, a screen that refuses in the middle of a set, and the same
// refusal during a restore.
TEST_F(WallpaperManagerTest, SettingFailures)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("One"), Kind::File, picture(QStringLiteral("1.jpg"), "1"));
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Two"), Kind::File, picture(QStringLiteral("2.jpg"), "2"));
    fake->add(QStringLiteral("DP-3"), QStringLiteral("Three"), Kind::File, picture(QStringLiteral("3.jpg"), "3"));

    // Without the scene file no screen is at fault, so the message names none and no set is tried.
    QFile::remove(scenePath());
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(), QStringLiteral("Your desktop could not set the wallpaper on this display."));
    EXPECT_EQ(fake->sets, 0);

    QImage scene(8, 8, QImage::Format_RGB32);
    scene.fill(Qt::darkGreen);
    ASSERT_TRUE(scene.save(scenePath(), "JPEG"));
    // The middle one of three refuses, so the checks can tell what happens before a failure from
    // what happens after it.
    fake->list[1].refuses = true;
    error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description(), QStringLiteral("Your desktop could not set the wallpaper on Two. The fake desktop refused it."));
    EXPECT_EQ(fake->list[0].picture.path, sceneCopy());
    // The work stops at the first refusal: screen one has the scene, while screen three still
    // shows its original file.
    EXPECT_EQ(fake->list[2].picture.path, folder.path() + QStringLiteral("/pictures/3.jpg"));

    // Restoring: the desktop's own refusal passes through; screens before it stay restored.
    error = manager->restorePreviousWallpaper(store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::system);
    EXPECT_EQ(error->description(), QStringLiteral("The fake desktop refused it."));
    // Screen one was restored before screen two refused, and it is not turned back to the scene.
    EXPECT_EQ(fake->list[0].picture.path, backups().value(QStringLiteral("DP-1")));
}

// An empty map of entries is an error, but a single screen without an entry is not.
TEST_F(WallpaperManagerTest, RestoringWithoutBackups)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("One"), Kind::File, picture(QStringLiteral("1.jpg"), "1"));
    auto error = manager->restorePreviousWallpaper(store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::noBackup);
    EXPECT_EQ(fake->screenQueries, 0); // the screens are not even looked at

    // A screen attached after the backup is left as it is.
    ASSERT_EQ(manager->backupCurrentWallpapers(store), 1);
    fake->add(QStringLiteral("DP-9"), QStringLiteral("New"), Kind::File, picture(QStringLiteral("9.jpg"), "9"));
    // Puts the scene on the screen without the manager, so the restore has something to undo.
    fake->list[0].picture.path = scenePath();
    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, backups().value(QStringLiteral("DP-1")));
    EXPECT_EQ(fake->list[1].picture.path, folder.path() + QStringLiteral("/pictures/9.jpg"));
}

// Fixes the order of a set: copies first, then the written record, then the desktop. Otherwise a
// crash after the change could leave a scene on the screen and no note of where the user's picture
// is.
TEST_F(WallpaperManagerTest, NothingChangesOnTheDesktopUntilTheBackupListIsWritten)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Right"), Kind::None);
    ASSERT_TRUE(config.breakWrites());
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::backupNotRecorded);
    EXPECT_TRUE(error->description().startsWith(QLatin1String("Tarvo could not write its list of saved wallpapers")));
    EXPECT_EQ(fake->sets, 0);
    // The entries made in memory do not let a second try through either.
    error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::backupNotRecorded);
    EXPECT_EQ(fake->sets, 0);

    // Once the folder takes writes again, the same entries are written first.
    ASSERT_TRUE(config.mend());
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    // Both screens are set, including the one without a picture, whose empty entry had to be
    // written as well.
    EXPECT_EQ(fake->sets, 2);
    // Reads the settings file from scratch, so the comparison cannot be met by values that exist
    // only in memory.
    DefaultsStore reread(config.file());
    SettingsStore again(reread);
    EXPECT_EQ(again.data().wallpaperBackup, backups());
    EXPECT_EQ(contents(backups().value(QStringLiteral("DP-1"))), QByteArray("a"));
}

// A settings record that cannot be loaded as a whole may still hold the only note of where the
// user's pictures are, so its entries are taken over one by one.
TEST_F(WallpaperManagerTest, TheBackupsOfAnUnreadableRecordAreReadBack)
{
    const QString savedLeft = savedBefore(QStringLiteral("wallpaper-DP-1.jpg"), "the user's own");
    // A record a newer version wrote, with a mode this one does not know.
    const QByteArray record = R"({"lateNightMode":"someday","wallpaperBackup":{"DP-1":")" + savedLeft.toUtf8()
        + R"(","DP-2":"","DP-3":"/gone/wallpaper-DP-3.jpg"}})";
    for (const bool written : { false, true }) {
        SCOPED_TRACE(written ? "after the first write set it aside" : "still in place");
        ASSERT_TRUE(ownDefaults->setData(SettingsStore::storageKey, record));
        // New objects for each round, so that the record is loaded from the file as at a program
        // start.
        DefaultsStore defaults(config.file());
        SettingsStore fresh(defaults);
        ASSERT_TRUE(fresh.loadedUnreadableRecord());
        if (written) {
            // Any change of a setting will do. It writes a new readable record, and the manager
            // then has to find the old entries where the unreadable one was set aside.
            ASSERT_TRUE(fresh.update([](SettingsData& data) { data.unitsCelsius = false; }));
        }
        fake->list.clear();
        // Both show the scene (one from the folder Tarvo ran from), which
        // is not the user's.
        fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, ownSceneCopy());
        fake->add(QStringLiteral("DP-2"), QStringLiteral("Right"), Kind::File, scenePath());
        // The manager takes ownership of its backend, so it gets a copy of the fake. Later changes
        // show up only in that copy, and the checks below go through desktop and not through fake.
        WallpaperManager reading(std::make_unique<FakeBackend>(*fake), folder.path() + QStringLiteral("/data"), &defaults);
        auto* desktop = static_cast<FakeBackend*>(&reading.backend());
        // Nothing is copied, since both screens show the scene, yet the call brings the old
        // entries into the new record.
        EXPECT_EQ(reading.backupCurrentWallpapers(fresh), 0);
        EXPECT_EQ(fresh.data().wallpaperBackup.value(QStringLiteral("DP-1")), savedLeft);
        EXPECT_EQ(fresh.data().wallpaperBackup.value(QStringLiteral("DP-2"), QStringLiteral("absent")), QString());
        EXPECT_FALSE(fresh.data().wallpaperBackup.contains(QStringLiteral("DP-3"))); // its file is gone
        EXPECT_FALSE(reading.setSceneWallpaper(SceneID::winterCabin, fresh).has_value());
        EXPECT_FALSE(reading.restorePreviousWallpaper(fresh).has_value());
        EXPECT_EQ(desktop->list[0].picture.path, savedLeft);
        // The empty entry was taken over as a real one: the screen is cleared, not left with the
        // scene.
        EXPECT_EQ(desktop->list[1].picture.kind, Kind::None);
        EXPECT_EQ(contents(savedLeft), QByteArray("the user's own"));
    }
}

// When several records name a picture for the same screen, age decides, because a later one may
// have been made after the wallpaper had already changed.
TEST_F(WallpaperManagerTest, TheEarliestSetAsideEntryWins)
{
    // Two unreadable records set aside one after the other: the first holds
    // the picture from before any change.
    const QString first = savedBefore(QStringLiteral("wallpaper-DP-1.jpg"), "before any change");
    const QString later = savedBefore(QStringLiteral("wallpaper-DP-1~2.jpg"), "later");
    auto record = [](const QString& path) { return R"({"wallpaperBackup":{"DP-1":")" + path.toUtf8() + R"("},"lateNightMode":"someday"})"; };
    // The oldest record has the plain key, the next one the suffix .2, and the newest is still in
    // the normal place. The fixture's store was built before all three were written.
    ASSERT_TRUE(ownDefaults->setData(SettingsStore::unreadableKey, record(first)));
    ASSERT_TRUE(ownDefaults->setData(SettingsStore::unreadableKey + QStringLiteral(".2"), record(later)));
    ASSERT_TRUE(ownDefaults->setData(SettingsStore::storageKey, record(later)));
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, ownSceneCopy());
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    EXPECT_EQ(backups().value(QStringLiteral("DP-1")), first);
}

// Not knowing what a screen shows is different from knowing that it shows nothing, and must not be
// saved as an empty entry.
TEST_F(WallpaperManagerTest, ADesktopThatDoesNotAnswerIsReportedAsSuch)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    fake->list[0].picture = { Kind::Unknown, {}, QStringLiteral("gsettings did not answer within 5 seconds.") };
    auto error = manager->setSceneWallpaper(SceneID::winterCabin, store);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ErrorKind::unreadable);
    // The text the backend gave with the picture is passed on at the end of the message.
    EXPECT_EQ(error->description(), QStringLiteral("Tarvo could not read your current wallpaper, so it was left as it is: "
                                                   "gsettings did not answer within 5 seconds."));
    EXPECT_EQ(fake->sets, 0);
    // A backup on its own skips the screen and reports 0, whereas a set has to stop with an error
    // because it would replace the unknown picture.
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    EXPECT_TRUE(backups().isEmpty());
}

// The desktop is given a copy in the data folder, because a path into the assets would break once
// those are moved or deleted.
TEST_F(WallpaperManagerTest, TheSceneIsACopyOfOurOwnAndNeverSavedAsTheUsersPicture)
{
    fake->add(QStringLiteral("DP-1"), QStringLiteral("Left"), Kind::File, picture(QStringLiteral("a.jpg"), "a"));
    EXPECT_FALSE(manager->setSceneWallpaper(SceneID::winterCabin, store).has_value());
    EXPECT_EQ(contents(sceneCopy()), contents(scenePath()));
    // The folder Tarvo ran from may go; the desktop's picture stays.
    ASSERT_TRUE(QDir(folder.path() + QStringLiteral("/assets")).removeRecursively());
    EXPECT_TRUE(QFileInfo(fake->list[0].picture.path).isFile());

    // A screen that shows the scene copy holds nothing of the user's: it is
    // not saved, and a restore leaves it as it is.
    fake->add(QStringLiteral("DP-2"), QStringLiteral("Right"), Kind::File, sceneCopy());
    EXPECT_EQ(manager->backupCurrentWallpapers(store), 0);
    // No entry at all, which is not the same as an empty one: an empty entry would make the
    // restore clear this screen.
    EXPECT_FALSE(backups().contains(QStringLiteral("DP-2")));
    EXPECT_FALSE(manager->restorePreviousWallpaper(store).has_value());
    EXPECT_EQ(fake->list[0].picture.path, backups().value(QStringLiteral("DP-1")));
    EXPECT_EQ(fake->list[1].picture.path, sceneCopy());
}

// Needs no fixture, since detect works on the two strings alone and reads nothing from the real
// session.
TEST(DesktopDetection, ChoosesTheBackendFromTheRunningDesktop)
{
    using D = DesktopBackend::Desktop;
    // One row of the table: the name of the current desktop, the name of the session, and the
    // backend expected for them.
    struct Case
    {
        const char* current;
        const char* session;
        D expected;
    };
    // The first string may hold several names joined by colons, and Budgie:GNOME is Gnome through
    // its second one. The session name matters where the first string is empty: plasma gives
    // Plasma, while openbox, like i3, ends at Bare.
    const Case cases[] = {
        { "ubuntu:GNOME", "", D::Gnome },     { "GNOME-Flashback:GNOME", "", D::Gnome }, { "X-Cinnamon", "", D::Cinnamon },
        { "MATE", "", D::Mate },              { "XFCE", "", D::Xfce },                   { "KDE", "", D::Plasma },
        { "", "plasma", D::Plasma },          { "", "openbox", D::Bare },                { "i3", "", D::Bare },
        { "Budgie:GNOME", "", D::Gnome },
    };
    // Both strings are printed on a failure, since the line number is the same for each row.
    for (const Case& c : cases)
        EXPECT_EQ(DesktopBackend::detect(QString::fromLatin1(c.current), QString::fromLatin1(c.session)), c.expected)
            << c.current << " / " << c.session;
}

} // namespace
