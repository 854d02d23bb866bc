#pragma once

#include "Tarvo/App/WindowsDriver.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class OnboardingWindowController;
class SaveFailureNotice;
class SceneLibrary;
class SettingsWindowController;
class QMenu;
class QWidget;

// The settings and onboarding windows of the running application: each
// controller is made on first use, for the model attached, or ahead of its
// time by prepare*(), which also readies the window so that showing it only
// maps it.
class AppWindows final : public WindowsDriver
{
public:
    // `scenes` gives the welcome window its scene pictures; `mainMenus` (the
    // delegate's) are the settings window's menu bar.
    AppWindows(SceneLibrary& scenes, QList<QMenu*> mainMenus);
    ~AppWindows() override;

    void attach(AppModel& model) override;
    void prepareSettings() override;
    void prepareOnboarding() override;
    void showSettings(std::optional<SettingsSection> section) override;
    void showOnboarding() override;
    void closeOnboarding() override;

private:
    // Each makes its controller unless there is one (or no model); true
    // when it did.
    bool makeSettings();
    bool makeOnboarding();
    static void readySoon(QWidget* window);
    // Runs the steps one per turn of the event loop, for as long as this
    // object lives.
    void inTurns(std::vector<std::function<void()>> steps);

    SceneLibrary& m_scenes;
    QList<QMenu*> m_mainMenus;
    AppModel* m_model = nullptr;
    // Says in whichever of the two windows is open that the settings could
    // not be saved.
    std::unique_ptr<SaveFailureNotice> m_saveFailure;
    std::unique_ptr<OnboardingWindowController> m_onboarding;
    // Kept for the rest of the process once made.
    std::unique_ptr<SettingsWindowController> m_settings;
    // The context of the turns still to come; they end with it.
    QObject m_turns;
};
