// A settings write that fails is shown to the user once: in the window that
// is open, or in the next one to open.
#include "Tarvo/App/AppModel.h"
#include "Tarvo/App/SaveFailureNotice.h"
#include "Tarvo/Model/SettingsStore.h"
#include "model/WriteFailure.h"
#include "platform/defaults/DefaultsStore.h"
#include "support/Patience.h"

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

} // namespace
