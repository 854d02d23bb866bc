#pragma once

#include "Tarvo/App/AppModelParts.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppModel;
class AppVisibility;
class OtherWindows;
class QAction;
class QImage;
class QMenu;
class QWidget;
class SystemEvents;

// Turns the process, once the event loop runs, into the application: the
// dark look, the icon, the main menu's commands as application-wide
// shortcuts, then the model and the status menu. Afterwards it only routes
// About, Settings, a reopen (a second launch) and termination.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // Makes the model's parts once the event loop runs and the main menu
    // exists; the settings store is one of them. Parts without system
    // events get the delegate's own, which know of no X server.
    using PartsFactory = std::function<AppModelParts(AppDelegate& delegate)>;
    // Makes the status menu's controller once the model exists; the delegate
    // owns what it returns. Empty: no status menu.
    using MenuFactory = std::function<QObject*(AppModel& model, AppDelegate& delegate)>;

    explicit AppDelegate(PartsFactory makeParts, MenuFactory makeMenu = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; runs once.
    void applicationDidFinishLaunching();
    // A second launch asked us to come forward: the settings window, or
    // onboarding for a user who has not finished it.
    void applicationShouldHandleReopen();
    // The process is ending: stop all sound, nothing else.
    void applicationWillTerminate();

    // A later launch's switches: none is a reopen; else those that change
    // settings are applied as at start (stored like a change made in the
    // settings window), then the window they ask for opens: the settings
    // window ("--open-settings", on the tab "--settings-tab" names), the
    // status menu ("--show-menu"; the settings window where no tray shows
    // it), or the welcome for a user who has not finished it. `answer`
    // hears, in a few words, what was done; a launch that comes before the
    // model has started is carried out once it has.
    void handleSecondLaunch(const QStringList& switches, std::function<void(const QString&)> answer);
    // Opens the status menu; false when no tray shows it.
    void setStatusMenuOpener(std::function<bool()> open) { m_openStatusMenu = std::move(open); }
    // What "Hide Others" and "Show All" act on; until set, nothing.
    void setOtherWindows(std::unique_ptr<OtherWindows> others);

    void showAbout();
    void openSettings();

    AppVisibility& visibility() { return *m_visibility; }
    AppModel* model() { return m_model.get(); }
    // The "Tarvo", "Edit" and "Window" menus, for a window's menu bar.
    const QList<QMenu*>& mainMenus() const { return m_menus; }

Q_SIGNALS:
    // The model has started: a later launch can be carried out at once.
    void started();

private:
    void applyDarkAppearance();
    void applyIcon();
    static QList<QImage> iconSizes(const QString& path);
    void buildMainMenu();
    QAction* addItem(QMenu* menu, const QString& title, const QKeySequence& key, std::function<void()> action);
    void fillWindowList(QMenu* menu);
    void carryKeys();
    static void sendToFocusWidget(const char* slot);
    QString carryOutSecondLaunch(const QStringList& switches);

    PartsFactory m_makeParts;
    MenuFactory m_makeMenu;
    AppVisibility* m_visibility = nullptr;
    SystemEvents* m_system = nullptr;
    // "Hide Others" and "Show All" of the application menu.
    std::unique_ptr<OtherWindows> m_otherWindows;
    std::unique_ptr<AppModel> m_model;
    QObject* m_menuController = nullptr;
    QList<QAction*> m_keyedItems;
    QList<QMenu*> m_menus;
    QList<QAction*> m_windowListActions;
    bool m_launched = false;
    bool m_started = false;
    std::function<bool()> m_openStatusMenu;
    std::vector<std::pair<QStringList, std::function<void(const QString&)>>> m_pendingLaunches;
};
