// A settings write that fails, and a settings file that could not be read,
// are shown to the user once: in the window that is open, or in the next one
// to open.
#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/SaveFailureNotice.h"
#include "Tarvo/Model/SettingsStore.h"
#include "model/WriteFailure.h"
#include "platform/defaults/DefaultsStore.h"
#include "support/CaughtWarnings.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct FailingStore
{
    QTemporaryDir folder;
    DefaultsStore defaults{folder.path() + QStringLiteral("/Tarvo/settings.json")};
    SettingsStore store{defaults};

    // One change whose write fails; true once the store has said so (or had
    // said so before and stays silent).
    bool failOnce()
    {
        WriteFailure full;
        store.update([](SettingsData& d) { d.volume = d.volume > 0.5 ? 0.2 : 0.8; });
        return !store.flush();
    }
};

TEST(SaveFailureNotice, ShownOnceInTheOpenWindowOrTheNextToOpen)
{
    FailingStore s;
    SaveFailureNotice notice(s.store);
    QWidget open;
    QWidget later;
    notice.watch(&open);
    notice.watch(&later);
    open.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&open));

    // In the window that is open, at once.
    ASSERT_TRUE(s.failOnce());
    ASSERT_NE(notice.shown(), nullptr);
    EXPECT_EQ(notice.shown()->parentWidget(), &open);
    EXPECT_EQ(notice.shown()->text(), AppModel::settingsNotSavedText);
    EXPECT_FALSE(notice.shown()->informativeText().isEmpty());
    EXPECT_TRUE(notice.shown()->isVisible());

    // Failing again before any write succeeds says nothing more.
    notice.shown()->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.shown() == nullptr; }, generousWaitMs));
    ASSERT_TRUE(s.failOnce());
    EXPECT_EQ(notice.shown(), nullptr);
    EXPECT_FALSE(notice.isPending());

    // A good write, then a failure with no window open: kept until one opens.
    ASSERT_TRUE(s.store.update([](SettingsData& d) { d.volume = 0.3; }));
    ASSERT_TRUE(s.store.flush());
    open.hide();
    ASSERT_TRUE(s.failOnce());
    EXPECT_EQ(notice.shown(), nullptr);
    EXPECT_TRUE(notice.isPending());
    later.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.shown() != nullptr && notice.shown()->isVisible(); },
                                generousWaitMs));
    EXPECT_EQ(notice.shown()->parentWidget(), &later);
    EXPECT_FALSE(notice.isPending());
    // The change itself is kept in memory.
    EXPECT_NE(s.store.data().volume, 0.3);
}

// Once the notice shown is closed, later writes and asking again say
// nothing more, in the log or to the user.
void saysNothingMore(SettingsStore& store, SaveFailureNotice& notice, const CaughtWarnings& log)
{
    notice.shown()->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.shown() == nullptr; }, generousWaitMs));
    store.keepUnreadableAside();
    ASSERT_TRUE(store.update([](SettingsData& d) { d.volume = 0.3; }));
    ASSERT_TRUE(store.flush());
    QCoreApplication::processEvents();
    EXPECT_EQ(notice.shown(), nullptr);
    EXPECT_FALSE(notice.isPending());
    EXPECT_EQ(log.seen().size(), 1);
}

// Tarvo started on the settings file at `path`: its store, the notice
// watching the welcome window, which is shown, and what the settings log
// says from the start.
struct StartedOn
{
    explicit StartedOn(const QString& path)
        : defaults(path)
        , store(defaults)
        , notice(store)
    {
        notice.watch(&welcome);
        welcome.show();
    }

    const CaughtWarnings log{CaughtWarnings::inCategory("tarvo.settings")};
    DefaultsStore defaults;
    SettingsStore store;
    SaveFailureNotice notice;
    QWidget welcome;
};

// A damaged file is set aside at start, and that is said once: one line in
// the log (standard error), one notice naming where the old file went.
TEST(SaveFailureNotice, AnUnreadableFileIsSaidOnceWithWhereItWasKept)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Tarvo/settings.json");
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/Tarvo")));
    {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"tarvo.settings.v1\": trunc");
    }
    StartedOn started(path);
    const CaughtWarnings& log = started.log;
    SettingsStore& store = started.store;
    SaveFailureNotice& notice = started.notice;
    QWidget& welcome = started.welcome;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));

    store.keepUnreadableAside();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.shown() != nullptr; }, generousWaitMs));
    const QString keptAs = path + QStringLiteral(".unreadable");
    EXPECT_EQ(notice.shown()->windowTitle(), SaveFailureNotice::setAsideTitle);
    EXPECT_EQ(notice.shown()->text(), SaveFailureNotice::setAsideText);
    EXPECT_TRUE(notice.shown()->informativeText().contains(keptAs)) << notice.shown()->informativeText().toStdString();
    ASSERT_EQ(log.seen().size(), 1);
    EXPECT_TRUE(log.seen().front().contains(keptAs)) << log.seen().front().toStdString();
    QFile kept(keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"tarvo.settings.v1\": trunc"));

    // Later writes, and asking again, say nothing more.
    saysNothingMore(store, notice, log);
}

// A record that cannot be read, in a file that can: kept in the file under a
// key of its own, and said once that is on disk, naming the file and the key.
TEST(SaveFailureNotice, AnUnreadableRecordIsSaidOnceWithWhereItWasKept)
{
    struct Case
    {
        const char* stored; // the JSON under the record's key
        QByteArray kept;
    };
    const Case cases[] = {
        {R"("{\"volume\":\"loud\"}")", R"({"volume":"loud"})"},
        {"42", "42"},
        {R"("not json")", "not json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/settings.json");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("{\"tarvo.settings.v1\": ") + c.stored + "}");
        }
        StartedOn started(path);
        const CaughtWarnings& log = started.log;
    SettingsStore& store = started.store;
    SaveFailureNotice& notice = started.notice;
    QWidget& welcome = started.welcome;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
        EXPECT_EQ(store.data(), SettingsData());

        store.keepUnreadableAside();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notice.shown() != nullptr; }, generousWaitMs));
        EXPECT_EQ(notice.shown()->windowTitle(), SaveFailureNotice::setAsideTitle);
        EXPECT_EQ(notice.shown()->text(), SaveFailureNotice::recordSetAsideText);
        EXPECT_EQ(notice.shown()->informativeText(),
                  QStringLiteral("The old settings were kept in %1 under \"tarvo.settings.v1.unreadable\".").arg(path));
        ASSERT_EQ(log.seen().size(), 1);
        EXPECT_TRUE(log.seen().front().contains(path)) << log.seen().front().toStdString();
        EXPECT_TRUE(log.seen().front().contains(SettingsStore::unreadableKey)) << log.seen().front().toStdString();
        EXPECT_EQ(DefaultsStore(path).data(SettingsStore::unreadableKey), c.kept);

        saysNothingMore(store, notice, log);
    }
}

} // namespace
