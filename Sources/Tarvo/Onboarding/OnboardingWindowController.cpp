#include "Tarvo/Onboarding/OnboardingWindowController.h"

#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/ScreenFit.h"
#include "Tarvo/Weather/CityFinder.h"
#include "Tarvo/Onboarding/OnboardingViewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

OnboardingWindowController::OnboardingWindowController(AppModel& model, SceneImageView::FittedSource pictures,
                                                       std::unique_ptr<CityFinder> finder)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint);
    m_window = window;

    m_content = new OnboardingViewController(model, std::move(pictures), std::move(finder));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);

    // A fixed size: neither resizable nor to be made smaller; on a screen
    // that holds less at its scale (1920 x 1080 at 2x), as much as it holds,
    // the content laid out for the height it gets.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), contentSize);
    const QMargins frame = ScreenFit::frameAllowance();
    const QSize size = ScreenFit::fitted(contentSize, ScreenFit::room(area, frame));
    window->setFixedSize(size);
    window->setWindowTitle(QStringLiteral("Welcome to Tarvo"));
    window->setPalette(Palette::qtPalette());
    window->setAutoFillBackground(true);
    // Closing hides the window; the model decides when it goes.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowRole(QStringLiteral("onboarding"));

    // Centred, with the title bar on screen (move() places the frame).
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(area.center());
    window->move(std::max(outer.left(), area.left()), std::max(outer.top(), area.top()));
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
