#pragma once

#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Weather/CityFinder.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class AppModel;
class OnboardingViewController;

// The first-run window. The application model makes it when onboarding is
// wanted and keeps it until onboarding finishes; closing the window only
// hides it, and show() brings back the same window with the user's choices.
class OnboardingWindowController
{
public:
    static constexpr QSize contentSize{880, 560};

    // `pictures` gives the scene pictures fitted to the window (the
    // application's scene library decodes them on the thread pool).
    // `finder` answers the city searches; empty: the offline city database.
    OnboardingWindowController(AppModel& model, SceneImageView::FittedSource pictures,
                               std::unique_ptr<CityFinder> finder = {});
    ~OnboardingWindowController();

    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // Brings the window to the front, active, with no control focused.
    void show();

    QWidget* window() const { return m_window; }
    OnboardingViewController* content() const { return m_content; }

private:
    QPointer<QWidget> m_window;
    OnboardingViewController* m_content = nullptr; // owned by the window
};
