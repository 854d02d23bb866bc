// The first-run window on the test display, under a window manager: where
// it opens, where the keyboard focus starts, what typing and Return from the
// keyboard do, and moving the window by its background.
#include "Onboarding/OnboardingHarness.h"

#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/DesktopDriver.h"
#include "support/FocusMark.h"
#include "support/Patience.h"
#include "support/ServerStacking.h"

#include "support/ScopedResourceRoot.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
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
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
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
}

// At whatever scale, the window with its frame lies inside the screen's
// available area, its title bar on screen. (Run again at QT_SCALE_FACTOR=2
// by the build, where 880 x 560 is more than a 1920 x 1080 screen holds.)
TEST(OnboardingOnScreen, TheWindowFitsItsScreen)
{
    ScopedResourceRoot resources(QStringLiteral(TARVO_TEST_ASSETS_DIR));
    Onboarding o;
    ASSERT_TRUE(showActive(o));
    const QRect area = o.window->screen()->availableGeometry();
    // Once the window manager has framed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !o.window->windowHandle()->frameMargins().isNull(); }, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(o.window->frameGeometry()); }, generousWaitMs))
        << "frame " << o.window->frameGeometry().x() << "," << o.window->frameGeometry().y() << " "
        << o.window->frameGeometry().width() << "x" << o.window->frameGeometry().height() << " in " << area.width()
        << "x" << area.height();
    // The card stays whole inside the window.
    for (QWidget* child : o.view().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_TRUE(o.view().rect().contains(child->geometry())) << child->metaObject()->className();
        }
    }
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
    // Return on the Search button beside it searches too.
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Tab")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == v.searchButton(); }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Return")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.searches.size() == 3; }, generousWaitMs));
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

namespace {

// A key typed on the test display's keyboard (to the active window).
bool press(const char* key)
{
    return DesktopDriver::key(QString::fromLatin1(key));
}

// Waits until the keyboard focus is on `widget`.
bool focusOn(const QWidget* widget)
{
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, generousWaitMs);
}

// Whether `control` shows the focus plainly: its place in the window with
// the focus against its place with the focus on the window's background
// (taken from the window, so that what the control leaves unpainted, such
// as the room round a button's face where its ring goes, shows the card
// behind it). The focus is on `control` afterwards.
void expectFocusMark(QWidget* control)
{
    QWidget* window = control->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    control->setFocus(Qt::TabFocusReason);
    const QImage withFocus = window->grab(place).toImage();
    window->setFocus(Qt::OtherFocusReason);
    const QImage without = window->grab(place).toImage();
    control->setFocus(Qt::TabFocusReason);
    EXPECT_GE(focusMarkColumns(without, withFocus), focusMarkNeeded(control))
        << "a faint focus mark on " << control->metaObject()->className() << " "
        << control->property("text").toString().toStdString();
}

} // namespace

// The whole welcome window from the keyboard alone: Tab from the empty first
// focus to the field, a search, the results entered with Down and walked
// with the arrows, reached with Tab too, picked with Return and with Space;
// the card and its field stay where they are while results come and go; the
// location switch, the scene pop-up and Start, each worked by its key.
TEST(OnboardingOnScreen, KeyboardAloneWalksTheWholeWindow)
{
    Onboarding o;
    ASSERT_TRUE(showActive(o));
    OnboardingViewController& v = o.view();
    ASSERT_EQ(QApplication::focusWidget(), &v) << "no control starts focused";
    const auto fieldAt = [&] { return v.cityField()->mapTo(o.window, QPoint(0, 0)); };
    const QPoint fieldPlace = fieldAt();

    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(v.cityField())) << "Tab from the empty focus reaches the field first";
    expectFocusMark(v.cityField());

    const QList<City> found = {city(QStringLiteral("Oslo"), QStringLiteral("Norway")),
                               city(QStringLiteral("Oslo"), QStringLiteral("Minnesota, United States")),
                               city(QStringLiteral("Osaka"), QStringLiteral("Japan"))};
    const auto search = [&](const char* text) {
        const size_t before = o.searches.size();
        EXPECT_TRUE(DesktopDriver::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                            QString::fromLatin1(text)}));
        EXPECT_TRUE(press("Return"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return o.searches.size() > before; }, generousWaitMs));
        o.searches.back().answer(found);
        EXPECT_TRUE(QTest::qWaitFor([&] { return v.resultButtons().size() == 3; }, generousWaitMs));
    };
    search("Oslo");
    ASSERT_EQ(v.resultButtons().size(), 3);
    EXPECT_EQ(fieldAt(), fieldPlace) << "the field moved when the results came";
    const QList<QPushButton*> rows = v.resultButtons();

    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(focusOn(rows[0])) << "Down from the field enters the list";
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(focusOn(rows[1]));
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(focusOn(rows[0]));
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(focusOn(v.cityField())) << "Up from the first row goes back to the field";

    // Tab: field, Search, then the rows.
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(v.searchButton()));
    expectFocusMark(v.searchButton());
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(rows[0])) << "Tab reaches the results after Search";
    expectFocusMark(rows[0]);
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(rows[1]));

    // Return picks the focused row, not Start.
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.resultButtons().isEmpty(); }, generousWaitMs));
    EXPECT_EQ(v.city().subtitle, QStringLiteral("Minnesota, United States"));
    EXPECT_FALSE(v.useLocation());
    EXPECT_FALSE(o.settings->data().hasOnboarded);
    EXPECT_TRUE(focusOn(v.cityField())) << "after a pick the focus is back in the field";
    EXPECT_EQ(fieldAt(), fieldPlace) << "the field moved when the results went";

    // Space picks too.
    search("Osaka");
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(focusOn(v.resultButtons().value(2)));
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.city().name == QStringLiteral("Osaka"); }, generousWaitMs));

    // On to the location switch: Space turns it on.
    while (QApplication::focusWidget() != v.locationSwitch()) {
        QWidget* was = QApplication::focusWidget();
        ASSERT_TRUE(press("Tab"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != was; }, generousWaitMs));
        ASSERT_NE(QApplication::focusWidget(), v.startButton()) << "Tab passed the location switch";
    }
    expectFocusMark(v.locationSwitch());
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.useLocation(); }, generousWaitMs));
    // Return flips it too, and starts nothing.
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.useLocation(); }, generousWaitMs));
    EXPECT_FALSE(o.settings->data().hasOnboarded);
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.useLocation(); }, generousWaitMs));

    // The scene pop-up: Down chooses the next scene.
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(v.scenePopUp()));
    expectFocusMark(v.scenePopUp());
    const SceneID before = v.selectedScene();
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.selectedScene() != before; }, generousWaitMs));

    // Start, from its button.
    ASSERT_TRUE(press("Tab"));
    ASSERT_TRUE(focusOn(v.startButton()));
    expectFocusMark(v.startButton());
    expectFocusMark(v.skipButton());
    v.startButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.settings->data().hasOnboarded; }, generousWaitMs));
    EXPECT_TRUE(o.settings->data().useLocation);
    EXPECT_EQ(o.settings->data().city.name, QStringLiteral("Osaka"));
    EXPECT_NE(o.settings->data().scene, SceneID::auroraLake);
}

