// The first-run window on the test display, under a window manager: where
// it opens, where the keyboard focus starts, what typing and Return from the
// keyboard do, and moving the window by its background.
#include "Onboarding/OnboardingHarness.h"

#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/DesktopDriver.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>

namespace {

// Counts the presses a widget receives.
struct PressCounter : QObject
{
    explicit PressCounter(QObject* target) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++count;
        return false;
    }
    int count = 0;
};

// Shows the window and waits for the window manager to make it active.
bool showActive(Onboarding& o)
{
    o.controller->show();
    return QTest::qWaitForWindowActive(o.window, generousWaitMs);
}

} // namespace

TEST(OnboardingOnScreen, OpensCentredActiveWithNoControlFocused)
{
    ResourceLocator::setRootForTesting(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    Onboarding o;
    ASSERT_TRUE(showActive(o));
    EXPECT_EQ(QApplication::activeWindow(), o.window.data());
    EXPECT_EQ(QApplication::focusWidget(), &o.view());
    EXPECT_EQ(o.window->size(), QSize(880, 560));

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = o.window->geometry().center() - area.center();
    // The frame's title bar shifts the content down by its own height.
    EXPECT_LE(std::abs(offset.x()), 8);
    EXPECT_LE(std::abs(offset.y()), 40);

    const QString folder = qEnvironmentVariable("TARVO_ONBOARDING_SHOTS");
    if (!folder.isEmpty()) {
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QDir(folder).filePath(QStringLiteral("6-screen.png"))});
    }
    ResourceLocator::setRootForTesting(QString());
}

TEST(OnboardingOnScreen, TypingAndReturnSearchInTheFieldAndReturnStartsElsewhere)
{
    Onboarding o;
    ASSERT_TRUE(showActive(o));
    OnboardingViewController& v = o.view();

    v.cityField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == v.cityField(); }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                         QStringLiteral("Oslo")}));
    // A pause in typing searches by itself...
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.searches.size() == 1; }, generousWaitMs));
    EXPECT_EQ(o.searches.front().query, QStringLiteral("Oslo"));
    // ...and Return searches at once, without starting.
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Return")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.searches.size() == 2; }, generousWaitMs));
    QCoreApplication::processEvents();
    EXPECT_FALSE(o.settings->data().hasOnboarded);

    v.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &v; }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Return")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return o.settings->data().hasOnboarded; }, generousWaitMs));
    EXPECT_EQ(o.windows->closes, 1);
}

TEST(OnboardingOnScreen, DraggingTheBackgroundMovesTheWindow)
{
    Onboarding o;
    ASSERT_TRUE(showActive(o));
    const QPoint before = o.window->pos();
    // A spot of the background below the welcome texts.
    const QPoint grip = o.window->mapToGlobal(QPoint(60, 520));
    // The view hands the move to the window manager when it sees the press;
    // the window manager moves the frame with the pointer and tells the
    // window where it went when the button comes up.
    PressCounter presses(&o.view());
    ASSERT_TRUE(DesktopDriver::moveTo(grip));
    ASSERT_TRUE(DesktopDriver::press());
    ASSERT_TRUE(QTest::qWaitFor([&] { return presses.count > 0; }, generousWaitMs));
    ASSERT_TRUE(ServerStacking::windowManagerCaughtUp());
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(DesktopDriver::moveTo(grip + QPoint(20 * step, -10 * step)));
    ASSERT_TRUE(ServerStacking::windowManagerCaughtUp());
    ASSERT_TRUE(DesktopDriver::release());
    EXPECT_TRUE(QTest::qWaitFor([&] { return o.window->pos() != before; }, generousWaitMs));
    EXPECT_FALSE(o.settings->data().hasOnboarded);
}
