#include "SettingsWindow/PaneHarness.h"

#include "Tarvo/SettingsWindow/EffectTileView.h"
#include "Tarvo/SettingsWindow/SceneCardView.h"
#include "Tarvo/SettingsWindow/SettingsTabView.h"
#include "Tarvo/SettingsWindow/SettingsWindowController.h"
#include "Tarvo/Utilities/ResourceLocator.h"
#include "support/Patience.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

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

} // namespace
