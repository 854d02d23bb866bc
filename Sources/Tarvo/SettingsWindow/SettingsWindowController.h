#pragma once

#include "Tarvo/App/SettingsSection.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class AppModel;
class QMenu;
class QWidget;
class SettingsTabView;
class SettingsWindow;

// Builds the settings window with its six panes, one per tab, and brings it
// to the front on request. Made once per process; closing the window only
// hides it, so every pane keeps its state until the next show(). What only
// the open window needs (the scene cards' pictures, the native window and
// its backing store) is given back when it closes and made again when it
// opens, the pictures off the GUI thread.
class SettingsWindowController : public QObject
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 920;
    static constexpr int contentHeight = 640;
    static constexpr int minimumWidth = 940;
    static constexpr int minimumHeight = 560;
    // How long the window stays where it is before it is fitted to its
    // screen: a drag that pauses shorter is still a drag.
    static constexpr int fitDelayMs = 300;

    // `arguments` are the process arguments, read once here for the
    // "--settings-tab" switch.
    // `mainMenus`: the application's main menus, shown as the window's menu
    // bar (none: no bar).
    explicit SettingsWindowController(AppModel& model, const QStringList& arguments = QCoreApplication::arguments(),
                                      QObject* parent = nullptr, const QList<QMenu*>& mainMenus = {});
    ~SettingsWindowController() override;

    QWidget* window() const;
    SettingsTabView* tabs() const { return m_tabs; }
    // The Scenes pane's card pictures, kept while the window is open.
    SceneCardPictures& scenePictures() { return m_scenePictures; }

    // Selects the section's tab when one is given, then shows, restores,
    // raises and activates the window, with no field holding the focus.
    void show(std::optional<SettingsSection> section = std::nullopt);
    // Readies the window on the following turns of the event loop, one step
    // a turn, so that no turn holds them all: the selected pane's content,
    // its style and layout; then the native window and one paint off
    // screen. Does nothing once the window is ready or shown.
    void prepare();
    // show(section) once the window is ready: at once when it is, else as
    // the last step of prepare(). Until then a later call only changes the
    // section to open on; none is shown half built.
    void showWhenReady(std::optional<SettingsSection> section = std::nullopt);
    bool isReady() const { return m_ready; }
    // How many times a closed window was looked at to give its native
    // window back (it keeps it when shown again meanwhile); for tests.
    int closedWindowChecks() const { return m_closedWindowChecks; }

    // The tabs in order; a section's tab index is its position here.
    static const QList<SettingsSection>& allSections();
    static QString identifier(SettingsSection section);
    // Exact match of an identifier ("general" ... "about").
    static std::optional<SettingsSection> section(const QString& identifier);
    // The tab named by the first "--settings-tab" switch, read as the
    // command line reads it, when it lies in 0 ..< tabCount; no value in
    // every other case.
    static std::optional<int> startTab(const QStringList& arguments, int tabCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for every scene card's picture as the window opens, so the
    // Scenes pane has them by the time it is looked at.
    void prepareScenePictures();
    // The window closed: the cards' pictures go, and on the next turn, once
    // it is hidden, its native window and backing store.
    void releaseClosedWindow();

    // Fits the window to the screen it is on once it has come to rest:
    // after the window manager framed it, and after it moved to another
    // screen (a drag moves it on meanwhile, and is not fought).
    void fitWhenPlaced();
    void fitToScreen();

    // The steps of prepare(), each on a turn of its own.
    void readyPane();
    void readyWindow();

    // Outlives the window and the cards in it.
    SceneCardPictures m_scenePictures;
    std::unique_ptr<SettingsWindow> m_window;
    SettingsTabView* m_tabs;
    bool m_ready = false;
    // The minimum size wanted; the screen may hold less.
    QSize m_minimumSize;
    // Fitted with the window manager's real frame since the last show.
    bool m_fittedWithFrame = false;
    // Runs out once the window has not moved for a moment.
    QTimer m_fitTimer;
    int m_closedWindowChecks = 0;
    bool m_preparing = false;
    bool m_showWhenReady = false;
    std::optional<SettingsSection> m_sectionWhenReady;
};
