#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/Kit/ActionSegmented.h"
#include "Tarvo/Kit/ActionSwitch.h"
#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/EffectsSettingsPane.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/ScenesSettingsPane.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/DesktopDriver.h"
#include "support/FocusMark.h"
#include "support/Patience.h"

#include "support/ScopedResourceRoot.h"
#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <optional>

namespace {

// A private resource root whose only thumbnails are those of `scenes`.
struct ThumbnailRoot
{
    QTemporaryDir root;
    explicit ThumbnailRoot(const QList<SceneID>& scenes)
    {
        EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Scenes/thumbs")));
        QImage thumb(320, 180, QImage::Format_RGB32);
        thumb.fill(Qt::darkCyan);
        for (SceneID scene : scenes)
            EXPECT_TRUE(thumb.save(root.filePath(QStringLiteral("Scenes/thumbs/%1.jpg").arg(scene.imageName()))));
        ResourceLocator::setRootForTesting(root.path());
    }
    ~ThumbnailRoot()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        ResourceLocator::setRootForTesting(QString());
    }
};

// On the test display under a window manager: the window comes back from
// being minimised and takes the focus, with no field focused. With
// TARVO_SETTINGS_SHOTS set, the screen is saved there as a picture.
TEST(SettingsWindowOnDisplay, ShowRestoresAMinimisedWindowAndActivatesIt)
{
    const QString assets = qEnvironmentVariable("TARVO_SETTINGS_SHOTS_ASSETS");
    std::optional<ScopedResourceRoot> resources;
    if (!assets.isEmpty())
        resources.emplace(assets);
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::weather);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));

    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle()->isExposed(); }, generousWaitMs));
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(controller.tabs()->selectedIndex(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no field starts focused";

    const QString shots = qEnvironmentVariable("TARVO_SETTINGS_SHOTS");
    if (!shots.isEmpty()) {
        controller.show(SettingsSection::scenes);
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("screen.png")));
    }
    window->close();
}

// Every kind of control is reached with Tab, worked with Space, and looks
// different while it holds the focus; Escape and Ctrl+W close the window.
TEST(SettingsWindowOnDisplay, KeyboardReachesAndWorksEveryKindOfControl)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::general);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));

    struct Kind
    {
        const char* name;
        SettingsSection section;
        std::function<QWidget*()> find;
        std::function<bool()> worked;
    };
    SettingsTabView* tabs = controller.tabs();
    // The tab buttons are one group: Tab reaches the chosen one, the arrows
    // move along the row.
    auto tabButton = [&] { return static_cast<QWidget*>(tabs->tabButton(tabs->selectedIndex())); };
    auto sceneCard = [&]() -> QWidget* {
        for (SceneCardView* card : window->findChildren<SceneCardView*>()) {
            if (card->isVisible() && card->scene() != h.data().scene)
                return card;
        }
        return nullptr;
    };
    QWidget* chosenCard = nullptr;
    EffectTileView* chosenTile = nullptr;
    QPushButton* styled = nullptr;
    bool styledPressed = false;
    const Kind kinds[] = {
        {"tab button", SettingsSection::general, tabButton, [&] { return tabs->selectedIndex() == 1; }},
        {"scene card", SettingsSection::scenes,
         [&] { return chosenCard = sceneCard(); },
         [&] { return h.data().scene == static_cast<SceneCardView*>(chosenCard)->scene(); }},
        {"effect tile", SettingsSection::effects,
         [&]() -> QWidget* {
             for (EffectTileView* tile : window->findChildren<EffectTileView*>()) {
                 if (tile->isVisible() && !tile->selected())
                     return chosenTile = tile;
             }
             return nullptr;
         },
         [&] { return h.data().effectOverride == chosenTile->effect(); }},
        {"styled button", SettingsSection::about,
         [&]() -> QWidget* {
             for (QPushButton* button : window->findChildren<QPushButton*>()) {
                 if (button->isVisible() && button->isEnabled() && button->styleSheet().contains(u":focus")) {
                     styled = button;
                     QObject::disconnect(button, nullptr, nullptr, nullptr);
                     QObject::connect(button, &QPushButton::clicked, [&] { styledPressed = true; });
                     return button;
                 }
             }
             return nullptr;
         },
         [&] { return styledPressed; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        controller.show(kind.section);
        QWidget* target = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (target = kind.find()) != nullptr; }, generousWaitMs));
        window->setFocus(Qt::OtherFocusReason);
        int presses = 0;
        while (QApplication::focusWidget() != target && presses < 400) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
            ++presses;
        }
        ASSERT_EQ(QApplication::focusWidget(), target) << "not reached with Tab";
        const QImage focused = target->grab().toImage();
        QTest::keyClick(target, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), target);
        const QImage unfocused = target->grab().toImage();
        EXPECT_NE(focused, unfocused) << "no focus mark";
        target->setFocus(Qt::TabFocusReason);
        if (target == tabs->tabButton(0)) {
            QTest::keyClick(target, Qt::Key_Right);
            ASSERT_EQ(QApplication::focusWidget(), tabs->tabButton(1)) << "the arrows move along the tabs";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        PaneHarness::pass();
        EXPECT_TRUE(QTest::qWaitFor(kind.worked, 30'000)) << "Space did nothing";
    }

    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        controller.show(SettingsSection::general);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30'000));
        QTest::keySequence(window, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30'000)) << key.toString().toStdString();
    }
}

// Closed, the window gives back its native window and the backing store Qt
// keeps for it, whether the window manager closed it (the title bar's
// button) or the window did (Escape, Ctrl+W). Opened again it is the same
// window at the same place, on the pane, filter and scroll position the user
// left, and the cards' pictures come back. A show() right after a close keeps
// the window.
TEST(SettingsWindowOnDisplay, ClosingGivesBackTheNativeWindowAndReopeningKeepsWhatWasLeft)
{
    ThumbnailRoot thumbs({SceneID::auroraLake, SceneID::mapleLake});
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    SceneCardPictures& pictures = controller.scenePictures();
    QWidget* window = controller.window();
    auto* pane = static_cast<ScenesSettingsPane*>(controller.tabs()->pane(2));
    controller.show(SettingsSection::scenes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    // Enough cards to scroll.
    pane->search()->setText(QStringLiteral("a"));
    QScrollBar* scroll = pane->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }, generousWaitMs));
    // Scrolled by the user (Page Down), so it is kept.
    scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int scrolled = scroll->value();
    ASSERT_GT(scrolled, 0);
    const QList<SceneCardView*> cards = pane->cards();
    SceneCardView* aurora = nullptr;
    for (SceneCardView* card : cards) {
        if (card->scene() == SceneID::auroraLake)
            aurora = card;
    }
    ASSERT_NE(aurora, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return aurora->hasPicture(); }, generousWaitMs));
    const QPoint place = window->pos();

    struct Closing
    {
        const char* name;
        std::function<void()> close;
    };
    const Closing closings[] = {
        {"the window manager's close", [&] { window->windowHandle()->close(); }},
        // The window's shortcuts answer only in the active window: on a
        // shared display another test's window may hold the focus.
        {"Escape",
         [&] {
             window->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs)) << "the window did not become active";
             QTest::keyClick(window, Qt::Key_Escape);
         }},
    };
    for (const Closing& closing : closings) {
        SCOPED_TRACE(closing.name);
        closing.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle() && !window->backingStore(); },
                                    generousWaitMs))
            << "the native window or its backing store stayed";
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(pictures.keptCount(), 0);

        controller.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
        EXPECT_EQ(controller.window(), window);
        EXPECT_EQ(controller.tabs()->selectedIndex(), 2);
        EXPECT_EQ(pane->search()->text(), QStringLiteral("a"));
        EXPECT_EQ(pane->cards(), cards) << "the cards are the ones left";
        EXPECT_EQ(scroll->value(), scrolled);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == place; }, generousWaitMs))
            << "opened at another place";
        EXPECT_TRUE(QTest::qWaitFor([&] { return aurora->hasPicture(); }, generousWaitMs));
    }

    window->close();
    controller.show();
    // The close's deferred release has looked at the window and kept it.
    const int checks = controller.closedWindowChecks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.closedWindowChecks() > checks; }, generousWaitMs));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    window->close();
}

} // namespace

namespace {

// Whether `w` stands inside the visible part of its pane's scroll area (a
// control taller than the area shows its top).
bool inView(QWidget* w, QScrollArea* area)
{
    const QWidget* viewport = area->viewport();
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    if (r.height() > viewport->height())
        return r.top() <= 0 && r.bottom() >= 0;
    return r.top() >= 0 && r.bottom() < viewport->height();
}

// The key sent to the control holding the focus, as the window delivers
// it; what the key set going (layouts, scrolling) is done before the next
// key comes, as between a person's key presses.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing holds the focus";
    QTest::keyClick(target, k, modifiers);
    QCoreApplication::processEvents();
}

// Scoped: the link handler catching https addresses while it lives.
struct LinkCatcher : QObject
{
    Q_OBJECT
public:
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

// Every pane from the keyboard alone: Tab reaches the tab bar, the arrows
// and Space change the tab, and Tab walks every control of the pane, each
// scrolled into view as it takes the focus, then comes back to the tab
// bar. One control per pane is worked by its key and the stored settings
// read back.
TEST(SettingsWindowOnDisplay, KeyboardAloneWalksEveryPane)
{
    PaneHarness h;
    LinkCatcher links;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    SettingsTabView* tabs = controller.tabs();
    controller.show(SettingsSection::general);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    ASSERT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);

    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabs->tabButton(0)) << "Tab starts at the chosen tab";

    for (int index = 0; index < tabs->count(); ++index) {
        SCOPED_TRACE(index);
        if (index > 0) {
            // From the tab before: the arrow, then Space.
            ASSERT_EQ(QApplication::focusWidget(), tabs->tabButton(index - 1));
            key(Qt::Key_Right);
            ASSERT_EQ(QApplication::focusWidget(), tabs->tabButton(index));
            key(Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->selectedIndex() == index; }, generousWaitMs));
        }
        SettingsPaneViewController* pane = tabs->pane(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tabStops(pane).isEmpty(); }, generousWaitMs));
        const QList<QWidget*> wanted = tabStops(pane);

        QList<QWidget*> reached;
        // The control that had the focus, as it looked with it.
        QPointer<QWidget> previous;
        QImage previousFocused;
        const auto checkMark = [&] {
            if (!previous)
                return;
            const int columns = focusMarkColumns(previous->grab().toImage(), previousFocused);
            EXPECT_GE(columns, focusMarkNeeded(previous))
                << "a faint focus mark on " << previous->metaObject()->className() << " "
                << previous->accessibleName().toStdString() << " " << previous->width() << "x" << previous->height()
                << " focused picture " << previousFocused.width() << "x" << previousFocused.height();
        };
        for (int presses = 0; presses < 200; ++presses) {
            key(Qt::Key_Tab);
            checkMark();
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            if (!pane->isAncestorOf(now))
                break;
            reached.append(now);
            EXPECT_TRUE(inView(now, pane->scrollArea()))
                << "out of view with the focus: " << now->metaObject()->className() << " "
                << now->accessibleName().toStdString();
            previous = now;
            previousFocused = now->grab().toImage();
        }
        for (QWidget* stop : wanted)
            EXPECT_TRUE(reached.contains(stop)) << "never reached: " << stop->metaObject()->className() << " "
                                                << stop->accessibleName().toStdString();
        // Past the pane's last control the focus comes round to the tabs.
        ASSERT_EQ(QApplication::focusWidget(), tabs->tabButton(index));
    }

    // Worked by the keyboard, read back from the store. Each control is
    // reached with Tab from the tab bar.
    const auto reach = [&](SettingsSection section, const std::function<bool(QWidget*)>& is) -> QWidget* {
        controller.show(section);
        const int index = int(SettingsWindowController::allSections().indexOf(section));
        tabs->tabButton(index)->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 200; ++presses) {
            key(Qt::Key_Tab);
            if (QWidget* now = QApplication::focusWidget(); now && is(now))
                return now;
        }
        return nullptr;
    };
    struct Work
    {
        const char* name;
        SettingsSection section;
        std::function<bool(QWidget*)> is;
        Qt::Key key;
        // What the key must have stored; none: a link opened.
        std::function<bool(const SettingsData& before, const SettingsData& now)> stored;
    };
    const SceneID startScene = h.data().scene;
    const Work works[] = {
        {"the first switch of General", SettingsSection::general,
         [](QWidget* w) { return qobject_cast<ActionSwitch*>(w) != nullptr; }, Qt::Key_Space,
         [](const SettingsData& before, const SettingsData& now) { return !(now == before); }},
        {"the units", SettingsSection::weather,
         [](QWidget* w) { return qobject_cast<ActionSegmented*>(w) != nullptr; }, Qt::Key_Right,
         [](const SettingsData&, const SettingsData& now) { return !now.unitsCelsius; }},
        {"a scene card", SettingsSection::scenes,
         [&](QWidget* w) {
             auto* card = qobject_cast<SceneCardView*>(w);
             return card && card->scene() != startScene;
         },
         Qt::Key_Space, [&](const SettingsData&, const SettingsData& now) { return now.scene != startScene; }},
        {"an effect tile", SettingsSection::effects,
         [](QWidget* w) { return qobject_cast<EffectTileView*>(w) != nullptr; }, Qt::Key_Return,
         [](const SettingsData&, const SettingsData& now) { return now.effectOverride.has_value(); }},
        {"the sound switch", SettingsSection::sound,
         [](QWidget* w) { return qobject_cast<ActionSwitch*>(w) != nullptr; }, Qt::Key_Space,
         [](const SettingsData& before, const SettingsData& now) { return now.soundEnabled != before.soundEnabled; }},
        {"a link", SettingsSection::about,
         [](QWidget* w) {
             auto* b = qobject_cast<QPushButton*>(w);
             return b && b->isFlat();
         },
         Qt::Key_Space, {}},
    };
    for (const Work& work : works) {
        SCOPED_TRACE(work.name);
        QWidget* control = reach(work.section, work.is);
        ASSERT_NE(control, nullptr) << "not reached with Tab";
        const SettingsData before = h.data();
        key(work.key);
        PaneHarness::pass();
        if (work.stored)
            EXPECT_TRUE(QTest::qWaitFor([&] { return work.stored(before, h.data()); }, generousWaitMs))
                << "the key stored nothing";
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !links.opened.isEmpty(); }, generousWaitMs))
                << "the key opened nothing";
    }
    window->close();
}

// Escape closes what is open first: an open drop-down, then the text of
// the scene search; only the next Escape closes the window.
TEST(SettingsWindowOnDisplay, EscapeClosesThePopUpOrClearsTheSearchBeforeTheWindow)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    auto* scenes = static_cast<ScenesSettingsPane*>(controller.tabs()->pane(2));
    controller.show(SettingsSection::scenes);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));

    // The category drop-down, opened from the keyboard.
    QComboBox* categories = scenes->categoryPicker();
    categories->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("alt+Down")));
    QWidget* list = categories->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, generousWaitMs)) << "the drop-down did not open";
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Escape")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    EXPECT_TRUE(window->isVisible()) << "Escape on the drop-down closed the window";

    // The search with text: Escape clears it.
    scenes->search()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(DesktopDriver::xdotool({QStringLiteral("type"), QStringLiteral("lake")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes->search()->text() == QStringLiteral("lake"); }, generousWaitMs));
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Escape")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes->search()->text().isEmpty(); }, generousWaitMs));
    EXPECT_TRUE(window->isVisible()) << "Escape in the search closed the window";

    // Nothing left to close but the window.
    ASSERT_TRUE(DesktopDriver::key(QStringLiteral("Escape")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, generousWaitMs));
}

// A pane opens at its top unless the user scrolled it; what the user
// scrolled stays; clicking a tab gives it the focus.
TEST(SettingsWindowOnDisplay, APaneOpensAtItsTopUnlessTheUserScrolledIt)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    SettingsTabView* tabs = controller.tabs();
    controller.show(SettingsSection::general);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    SettingsPaneViewController* general = tabs->pane(0);
    QScrollBar* bar = general->scrollArea()->verticalScrollBar();
    // Short enough that General scrolls.
    window->resize(window->width(), window->minimumHeight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, generousWaitMs));

    // The focus on the last control scrolls the pane for it; that is not the
    // user's scrolling.
    const QList<QWidget*> stops = tabStops(general);
    ASSERT_FALSE(stops.isEmpty());
    QWidget* last = stops.front();
    for (QWidget* w : stops) {
        if (w->mapTo(general, QPoint(0, 0)).y() > last->mapTo(general, QPoint(0, 0)).y())
            last = w;
    }
    last->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, generousWaitMs));
    EXPECT_TRUE(inView(last, general->scrollArea()));

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, generousWaitMs));
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    EXPECT_EQ(bar->value(), 0) << "reopened scrolled, the top row cut";

    // Scrolled by the wheel, it stays where the user left it.
    const QPoint middle = general->scrollArea()->viewport()->rect().center();
    QWheelEvent wheel(middle, general->scrollArea()->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(general->scrollArea()->viewport(), &wheel);
    ASSERT_GT(bar->value(), 0);
    EXPECT_TRUE(general->userScrolled());
    const int scrolled = bar->value();
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, generousWaitMs));
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    EXPECT_EQ(bar->value(), scrolled);

    // A click on a tab gives it the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, generousWaitMs));
    QToolButton* sound = tabs->tabButton(4);
    ASSERT_TRUE(DesktopDriver::clickAt(sound->mapToGlobal(sound->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->selectedIndex() == 4; }, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == sound; }, generousWaitMs));
    window->close();
}

// On the screen it opens on, at whatever scale, the window with its frame
// lies inside the screen's available area and the title bar is on screen.
// (Run again at QT_SCALE_FACTOR=2 by the build, where 940 x 560 is larger
// than a 1920 x 1080 screen holds.)
TEST(SettingsWindowOnDisplay, TheWindowFitsItsScreen)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::scenes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    const QRect area = window->screen()->availableGeometry();
    // Once the window manager has framed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle()->frameMargins().isNull(); }, generousWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, generousWaitMs))
        << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
        << area.width() << "x" << area.height();
    EXPECT_LE(window->minimumWidth(), area.width());
    EXPECT_LE(window->minimumHeight(), area.height());
    // Where it has the room, the usual size.
    if (area.height() >= 760) {
        EXPECT_GE(window->width(), SettingsWindowController::minimumWidth);
        EXPECT_GE(window->height(), SettingsWindowController::minimumHeight);
    }
    window->close();
}

// Alignment: the Effects pane's right tiles end where the cards do; the
// scene grid has the same margin on either side.
TEST(SettingsWindowOnDisplay, TilesAndCardsLineUp)
{
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::effects);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    auto* effects = static_cast<EffectsSettingsPane*>(controller.tabs()->pane(3));
    QWidget* column = effects->document();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !effects->tiles().isEmpty() && effects->tiles()[1]->isVisible(); },
                                generousWaitMs));
    const auto right = [&](QWidget* w) { return w->mapTo(column, QPoint(w->width(), 0)).x(); };
    const auto left = [&](QWidget* w) { return w->mapTo(column, QPoint(0, 0)).x(); };
    // The cards: the widest blocks of the column.
    int cardRight = 0;
    int cardLeft = column->width();
    for (int i = 0; i < effects->stack()->count(); ++i) {
        if (QWidget* block = effects->stack()->itemAt(i)->widget(); block && block->isVisible()) {
            cardRight = std::max(cardRight, right(block));
            cardLeft = std::min(cardLeft, left(block));
        }
    }
    EXPECT_EQ(right(effects->tiles()[1]), cardRight) << "the right column of tiles ends short of the cards";
    EXPECT_EQ(left(effects->tiles()[0]), cardLeft);

    controller.show(SettingsSection::scenes);
    auto* scenes = static_cast<ScenesSettingsPane*>(controller.tabs()->pane(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes->cards().size() >= 4 && scenes->cards()[3]->isVisible(); },
                                generousWaitMs));
    QWidget* sceneColumn = scenes->document();
    const int leftMargin = scenes->cards()[0]->mapTo(sceneColumn, QPoint(0, 0)).x();
    const int rightMargin =
        sceneColumn->width() - scenes->cards()[3]->mapTo(sceneColumn, QPoint(scenes->cards()[3]->width(), 0)).x();
    EXPECT_LE(std::abs(leftMargin - rightMargin), 1) << leftMargin << " left, " << rightMargin << " right";
    window->close();
}

#include "SettingsWindowDisplayTests.moc"

// Two monitors side by side, the first at 1x and the second at 2x with less
// room in logical pixels than the window's usual size (run on a display of
// its own by Tests/Screens/monitors.sh; skipped elsewhere). Dragged by
// its title bar onto the second monitor, the window stays there, and is
// fitted to it: no larger than it holds, with its frame inside its area.
TEST(SettingsWindowOnMonitors, DraggedToAMonitorOfAnotherScaleItStaysThereAndFitsIt)
{
    QScreen* from = QGuiApplication::primaryScreen();
    QScreen* to = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != from && screen->devicePixelRatio() != from->devicePixelRatio())
            to = screen;
    }
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_MONITORS"))
        GTEST_SKIP() << "needs two monitors of different scales (Tests/Screens/monitors.sh)";
    ASSERT_NE(to, nullptr) << "Qt sees no second monitor of another scale";
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    controller.show(SettingsSection::general);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowHandle()->frameMargins().isNull(); }, generousWaitMs));
    ASSERT_EQ(window->screen(), from);
    const auto fits = [&](const QScreen* screen) {
        const QRect area = screen->availableGeometry();
        return window->screen() == screen && area.contains(window->frameGeometry())
            && window->minimumWidth() <= area.width() && window->minimumHeight() <= area.height();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return fits(from); }, generousWaitMs));
    ASSERT_GT(window->minimumWidth(), to->availableGeometry().width()) << "the second monitor has less room";
    ASSERT_GT(window->minimumHeight(), to->availableGeometry().height());

    // The title bar's middle, and a point near the top of the second monitor,
    // in root pixels (the first monitor is at 1x, and Qt keeps every
    // monitor's top-left where the server has it).
    const QRect frame = window->frameGeometry();
    const QPoint grab(frame.center().x(), frame.top() + window->windowHandle()->frameMargins().top() / 2);
    const QRect target(to->geometry().topLeft(), to->geometry().size() * to->devicePixelRatio());
    const QPoint drop(target.center().x(), target.top() + 60);
    ASSERT_TRUE(DesktopDriver::moveTo(grab));
    ASSERT_TRUE(DesktopDriver::press());
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE(DesktopDriver::moveTo(grab + (drop - grab) * step / 8));
    ASSERT_TRUE(DesktopDriver::release());

    EXPECT_TRUE(QTest::qWaitFor([&] { return fits(to); }, generousWaitMs))
        << "on " << qPrintable(window->screen()->name()) << ", frame " << window->frameGeometry().x() << ","
        << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height() << ", " << qPrintable(to->name()) << "'s area "
        << to->availableGeometry().width() << "x" << to->availableGeometry().height() << ", minimum "
        << window->minimumWidth() << "x" << window->minimumHeight();
    window->close();
}
