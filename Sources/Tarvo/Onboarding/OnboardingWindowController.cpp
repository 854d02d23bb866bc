#include "Tarvo/Onboarding/OnboardingWindowController.h"

#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/Onboarding/OnboardingViewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

OnboardingWindowController::OnboardingWindowController(AppModel& model, std::unique_ptr<CityFinder> finder,
                                                       SceneImageView::FittedSource pictures)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint);
    m_window = window;

    m_content = new OnboardingViewController(model, std::move(finder), std::move(pictures));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);

    // A fixed size: neither resizable nor to be made smaller.
    window->setFixedSize(contentSize);
    window->setWindowTitle(QStringLiteral("Welcome to Tarvo"));
    window->setPalette(Palette::qtPalette());
    window->setAutoFillBackground(true);
    // Closing hides the window; the model decides when it goes.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowRole(QStringLiteral("onboarding"));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(contentSize.width() / 2, contentSize.height() / 2));
    }
}

OnboardingWindowController::~OnboardingWindowController()
{
    // The model drops the controller from inside the window's own button
    // press: the window goes once that press has returned.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

void OnboardingWindowController::show()
{
    if (!m_window)
        return;
    // Some window managers offer minimising even to a window that asks
    // them not to; bring such a window back too.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // No control starts focused: the content itself holds the focus, so
    // Return means Start.
    m_content->setFocus(Qt::OtherFocusReason);
}
