/*
 * Follows a settings record from a change in memory to the file and back. A SettingsStore holds
 * the record, announces each change with dataChanged, and passes it to a DefaultsStore, which
 * writes in the background; flush() waits for the result. The tests therefore flush, or let the
 * store go away, before they open a second DefaultsStore on the same path to see what reached the
 * disk. Failures are provoked with a WriteFailure object that lasts for one block. The
 * DefaultsStore is declared first throughout, because a store can still write through it while
 * being destroyed.
 */
#include "Tarvo/Model/SettingsStore.h"
#include "model/WriteFailure.h"
#include "platform/defaults/DefaultsStore.h"
#include "support/Patience.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The path names a file that does not exist yet, so a test starts without a stored record unless
// it seeds one.
class SettingsStoreTest : public testing::Test
{
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/settings.json"); }

    QTemporaryDir m_dir{QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME")) + QStringLiteral("/store-XXXXXX")};
};

} // namespace

TEST_F(SettingsStoreTest, StartsWithDefaultsAndWritesNothing)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    EXPECT_EQ(store.data(), SettingsData());
    EXPECT_FALSE(store.loadedUnreadableRecord());
    // Loading defaults is not a change, so constructing a store must leave the disk alone.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsStoreTest, AssignmentPersistsAndAnotherStoreReadsIt)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    QSignalSpy changes(&store, &SettingsStore::dataChanged);

    SettingsData data = store.data();
    data.scene = SceneID::mistyLake;
    // True here means that the change was accepted for writing. Whether it reached the disk is
    // known after flush().
    EXPECT_TRUE(store.setData(data));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<SettingsData>().scene, SceneID::mistyLake);
    // The DefaultsStore hands out the new value at once, before the flush below.
    EXPECT_TRUE(defaults.data(SettingsStore::storageKey)->contains("\"scene\":\"misty-lake\""));
    ASSERT_TRUE(store.flush());

    DefaultsStore reopened(path());
    EXPECT_EQ(SettingsStore(reopened).data().scene, SceneID::mistyLake);

    // An equal record is still announced and written.
    QFile::remove(path());
    // The file was deleted just before, so its return after the flush proves that a change which
    // alters nothing is written too.
    EXPECT_TRUE(store.update([](SettingsData&) {}));
    EXPECT_EQ(changes.size(), 2);
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(SettingsStoreTest, QueuedSubscriberSeesTheNewRecord)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    QList<SceneID> seen;
    // A queued slot runs later, from the event loop. By then the store must already hold the
    // record that the signal carried.
    QObject::connect(
        &store, &SettingsStore::dataChanged, &store,
        [&](const SettingsData& delivered) {
            EXPECT_EQ(delivered, store.data());
            seen.append(store.data().scene);
        },
        Qt::QueuedConnection);
    store.update([](SettingsData& d) { d.scene = SceneID::koiGarden; });
    // Nothing has run the event loop yet, so the slot cannot have been called.
    EXPECT_TRUE(seen.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QList<SceneID>{SceneID::koiGarden});
}

// A record that cannot be decoded is replaced by defaults in memory, but its bytes must outlive
// the first save.
TEST_F(SettingsStoreTest, UnreadableRecordIsKeptAsideBeforeTheFirstWrite)
{
    const QByteArray unreadable =
        R"({"scene":"quiet-bay","lateNightMode":"dusk","wallpaperBackup":{"HDMI-1":"/home/u/.local/share/Tarvo/WallpaperBackup/HDMI-1.jpg"}})";
    {
        // The block ends the seeding store before the store under test opens the same file.
        DefaultsStore seed(path());
        ASSERT_TRUE(seed.setData(SettingsStore::storageKey, unreadable));
    }
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    EXPECT_EQ(store.data(), SettingsData());
    EXPECT_TRUE(store.loadedUnreadableRecord());
    // Loading alone leaves the stored bytes alone.
    EXPECT_EQ(DefaultsStore(path()).data(SettingsStore::storageKey), unreadable);

    store.update([](SettingsData& d) { d.showYeti = false; });
    ASSERT_TRUE(store.flush());
    SettingsData expected;
    expected.showYeti = false;
    DefaultsStore after(path());
    // The new record is built from defaults plus the one change, and the old bytes sit unchanged
    // under a key of their own.
    EXPECT_EQ(after.data(SettingsStore::storageKey), expected.encoded());
    EXPECT_EQ(after.data(SettingsStore::unreadableKey), unreadable);

    // Later writes keep the set-aside copy as it is.
    store.update([](SettingsData& d) { d.showSanta = false; });
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(DefaultsStore(path()).data(SettingsStore::unreadableKey), unreadable);
}

TEST_F(SettingsStoreTest, StoredValueThatIsNotDataIsKeptAsideToo)
{
    {
        DefaultsStore seed(path());
        // Stored as a JSON object where the store expects bytes, so it fails before any decoding
        // of a record.
        ASSERT_TRUE(seed.setValue(SettingsStore::storageKey, QJsonObject{{QStringLiteral("scene"), 3}}));
        // Occupies the usual set-aside key, so that the store has to find another one.
        ASSERT_TRUE(seed.setData(SettingsStore::unreadableKey, "an older set-aside record"));
    }
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    EXPECT_EQ(store.data(), SettingsData());
    store.update([](SettingsData& d) { d.volume = 0.2; });
    ASSERT_TRUE(store.flush());
    DefaultsStore after(path());
    EXPECT_EQ(after.data(SettingsStore::unreadableKey), QByteArray("an older set-aside record"));
    // The taken key is left as it was and the rejected value goes under the same name with ".2"
    // added, as compact JSON text.
    EXPECT_EQ(after.data(SettingsStore::unreadableKey + QStringLiteral(".2")), QByteArray("{\"scene\":3}"));
    EXPECT_EQ(SettingsData::decode(*after.data(SettingsStore::storageKey))->volume, 0.2);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheChangeInMemoryAndTheOldFile)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    ASSERT_TRUE(store.update([](SettingsData& d) { d.scene = SceneID::alpineLake; }));
    ASSERT_TRUE(store.flush());
    QSignalSpy changes(&store, &SettingsStore::dataChanged);
    QSignalSpy failures(&store, &SettingsStore::saveFailed);
    {
        // Writes fail for as long as this object lives.
        WriteFailure full;
        // Queued; the writer's failure comes back to this thread.
        EXPECT_TRUE(store.update([](SettingsData& d) { d.scene = SceneID::tulipPaths; }));
        ASSERT_TRUE(failures.wait(generousWaitMs));
        // The flush reports the same failure through its result, without a second signal: the
        // count below is still one.
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(store.data().scene, SceneID::tulipPaths);
    DefaultsStore reopened(path());
    // The change lives on in memory, while the file still holds the last record that was saved in
    // full.
    EXPECT_EQ(SettingsStore(reopened).data().scene, SceneID::alpineLake);

    // A record that cannot be encoded is held but not written.
    EXPECT_FALSE(store.update([](SettingsData& d) { d.volume = std::numeric_limits<double>::quiet_NaN(); }));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(SettingsStore(reopened).data().scene, SceneID::alpineLake);
}

// Halves round away from zero, so 21.5 gives 22 and -0.5 gives -1, and -0.4 shows as 0 without a
// minus sign. In Fahrenheit, 21.5 becomes 21.5 * 9 / 5 + 32 = 70.7, shown as 71. Values that are
// not finite or are far too large show dashes but keep their unit.
TEST(SettingsStoreTemperature, Table)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double celsius;
        bool unitsCelsius;
        const char* text;
    } cases[] = {
        {21.5, true, "22°C"},   {-0.4, true, "0°C"},    {-0.5, true, "-1°C"},   {-3.2, true, "-3°C"},
        {0, false, "32°F"},     {37, false, "99°F"},    {-40, false, "-40°F"},  {21.5, false, "71°F"},
        {-17.9, false, "0°F"},  {nan, true, "--°C"},    {inf, false, "--°F"},   {-inf, true, "--°C"},
        {1e19, true, "--°C"},   {5e18, false, "--°F"},  {-1e300, true, "--°C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsStore::temperature(c.celsius, c.unitsCelsius), QString::fromUtf8(c.text))
            << c.celsius << (c.unitsCelsius ? " C" : " F");

    DefaultsStore defaults(QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME")) + QStringLiteral("/t.json"));
    SettingsStore store(defaults);
    // The form with one argument takes the unit from the current record, so the same temperature
    // reads differently after the update below.
    EXPECT_EQ(store.temperature(21.5), QStringLiteral("22°C"));
    store.update([](SettingsData& d) { d.unitsCelsius = false; });
    EXPECT_EQ(store.temperature(21.5), QStringLiteral("71°F"));
}

// A run of failed saves gives one saveFailed signal. A successful save ends the run, and the next
// failure is announced again.
TEST_F(SettingsStoreTest, FailedSaveIsAnnouncedOnceUntilASaveSucceeds)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    QSignalSpy failures(&store, &SettingsStore::saveFailed);
    {
        WriteFailure full;
        store.update([](SettingsData& d) { d.volume = 0.25; });
        // Runs the event loop until the background writer's report arrives. What follows fails
        // too, but belongs to the same run.
        ASSERT_TRUE(failures.wait(generousWaitMs));
        store.update([](SettingsData& d) { d.volume = 0.5; });
        store.updateSoon([](SettingsData& d) { d.volume = 0.75; });
        // Also pushes out the change that updateSoon() was still holding back, and reports that it
        // failed.
        EXPECT_FALSE(store.flush());
        // Reports still on their way are not told again.
        QCoreApplication::processEvents();
        // Unlike update(), this returns whether the record was really saved.
        EXPECT_FALSE(store.updateConfirmed([](SettingsData& d) { d.volume = 0.8; }));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.at(0).at(0).toString().isEmpty());
    // The successful save here is what lets the next failure be announced.
    EXPECT_TRUE(store.updateConfirmed([](SettingsData& d) { d.volume = 0.5; }));
    {
        WriteFailure full;
        EXPECT_FALSE(store.updateConfirmed([](SettingsData& d) { d.volume = 0.25; }));
        // The failure is announced before updateConfirmed() returns, with no event loop needed.
        EXPECT_EQ(failures.size(), 2);
        store.update([](SettingsData& d) { d.volume = 0.3; });
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(failures.size(), 2);
    // Good again, then a background failure is told once more.
    EXPECT_TRUE(store.updateConfirmed([](SettingsData&) {}));
    {
        WriteFailure full;
        store.update([](SettingsData& d) { d.volume = 0.35; });
        ASSERT_TRUE(failures.wait(generousWaitMs));
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(failures.size(), 3);
    // None of the failures rolled the record back, so it holds the last value set.
    EXPECT_EQ(store.data().volume, 0.35);
}

TEST_F(SettingsStoreTest, ManyQuickChangesEndWithTheLastOnDisk)
{
    DefaultsStore defaults(path());
    {
        SettingsStore store(defaults);
        QSignalSpy failures(&store, &SettingsStore::saveFailed);
        for (int step = 1; step <= 300; ++step)
            store.update([step](SettingsData& d) { d.intensity = step / 300.0; });
        // The last step sets 300 / 300 = 1.0. Reading anything less afterwards would mean that an
        // older record was written last.
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(failures.isEmpty());
        DefaultsStore reopened(path());
        EXPECT_EQ(SettingsStore(reopened).data().intensity, 1.0);

        // Left to the writer alone, with no flush: the store going away waits.
        for (int step = 1; step <= 300; ++step)
            store.update([step](SettingsData& d) { d.intensity = step / 600.0; });
    }
    // The block above has destroyed the store, so the file must already hold the last step, 300 /
    // 600 = 0.5.
    DefaultsStore reopened(path());
    EXPECT_EQ(SettingsStore(reopened).data().intensity, 0.5);
}

// Leaves one change queued and one held back, and expects both on disk after the quit signal.
TEST_F(SettingsStoreTest, QuittingWritesTheLastRecord)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    store.update([](SettingsData& d) { d.scene = SceneID::koiGarden; });
    store.updateSoon([](SettingsData& d) { d.intensity = 0.7; });
    // What the application does on its way out, before any event loop runs again.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(store.hasUnsavedChange());
    DefaultsStore reopened(path());
    const SettingsData stored = SettingsStore(reopened).data();
    EXPECT_EQ(stored.scene, SceneID::koiGarden);
    EXPECT_EQ(stored.intensity, 0.7);
}

TEST_F(SettingsStoreTest, QuickChangesAreAnnouncedAtOnceAndWrittenOnceTheyPause)
{
    DefaultsStore defaults(path());
    SettingsStore store(defaults);
    QSignalSpy changes(&store, &SettingsStore::dataChanged);
    for (int step = 1; step <= 200; ++step)
        store.updateSoon([step](SettingsData& d) { d.intensity = step / 200.0; });
    // Announcements are not merged, one for each step, while the file does not exist yet.
    EXPECT_EQ(changes.size(), 200);
    EXPECT_EQ(store.data().intensity, 1.0);
    EXPECT_TRUE(store.hasUnsavedChange());
    EXPECT_FALSE(QFile::exists(path()));

    // Written once the steps stop.
    for (int waited = 0; store.hasUnsavedChange() && waited < 60000; waited += 10)
        QTest::qWait(10);
    EXPECT_FALSE(store.hasUnsavedChange());
    // The store has handed its change over by now, but the background write may still be going on,
    // so it is waited for before the file is read.
    ASSERT_TRUE(defaults.finishWrites());
    {
        DefaultsStore reopened(path());
        EXPECT_EQ(SettingsStore(reopened).data().intensity, 1.0);
    }

    // At once by flush(), and when the store goes away.
    store.updateSoon([](SettingsData& d) { d.intensity = 0.3; });
    EXPECT_TRUE(store.flush());
    {
        DefaultsStore reopened(path());
        EXPECT_EQ(SettingsStore(reopened).data().intensity, 0.3);
    }
    {
        // No flush follows, so the end of this block is what has to bring 0.6 to the disk.
        SettingsStore second(defaults);
        second.updateSoon([](SettingsData& d) { d.intensity = 0.6; });
    }
    DefaultsStore reopened(path());
    EXPECT_EQ(SettingsStore(reopened).data().intensity, 0.6);
}
