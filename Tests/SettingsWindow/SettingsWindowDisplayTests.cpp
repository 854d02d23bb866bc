#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/ScenesSettingsPane.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/Patience.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

#include <functional>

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
        SceneCardPictures::shared().release();
    }
    ~ThumbnailRoot()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        SceneCardPictures::shared().release();
        ResourceLocator::setRootForTesting(QString());
    }
};

// On the test display under a window manager: the window comes back from
// being minimised and takes the focus, with no field focused. With
// TARVO_SETTINGS_SHOTS set, the screen is saved there as a picture.
TEST(SettingsWindowOnDisplay, ShowRestoresAMinimisedWindowAndActivatesIt)
{
    const QString assets = qEnvironmentVariable("TARVO_SETTINGS_SHOTS_ASSETS");
    if (!assets.isEmpty())
        ResourceLocator::setRootForTesting(assets);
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
    if (!assets.isEmpty())
        ResourceLocator::setRootForTesting(QString());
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
        QTest::qWait(50);
        QWidget* target = kind.find();
        ASSERT_NE(target, nullptr);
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
    SceneCardPictures& pictures = SceneCardPictures::shared();
    PaneHarness h;
    SettingsWindowController controller(h.model(), {QStringLiteral("/usr/bin/tarvo")});
    QWidget* window = controller.window();
    auto* pane = static_cast<ScenesSettingsPane*>(controller.tabs()->pane(2));
    controller.show(SettingsSection::scenes);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    // Enough cards to scroll.
    pane->search()->setText(QStringLiteral("a"));
    QScrollBar* scroll = pane->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->maximum() > 0; }, generousWaitMs));
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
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
    PaneHarness::pass();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, generousWaitMs));
    window->close();
}

} // namespace
