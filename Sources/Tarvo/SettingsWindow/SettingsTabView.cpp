/*
 * Shows the settings panes under a row of tab buttons and fades from the old pane to the new one.
 * Clicks and calls from code both go through setSelectedIndex(), which grabs the old pane,
 * switches the page, starts the fade and announces the index. The animation lowers m_fadeOpacity,
 * and FadeCover paints the grab with it over the new pane. One index addresses a tab's button,
 * group id, pane and page, so addTab() must add to all of them in step.
 */
#include "Tarvo/SettingsWindow/SettingsTabView.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"
#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

QIcon tabIcon(const QString& symbolName)
{
    QIcon icon;
    // Two sizes for the 20-unit icon: 20 pixels for a ratio of 1, 40 for a ratio of 2. The On
    // pixmap is the one a checked button shows.
    for (int side : {20, 40}) {
        icon.addPixmap(QPixmap::fromImage(SymbolIcon::drawn(symbolName, side, Palette::secondary())), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(QPixmap::fromImage(SymbolIcon::drawn(symbolName, side, Palette::amber())), QIcon::Normal,
                       QIcon::On);
    }
    return icon;
}

} // namespace

// The old pane's picture laid over the new pane while it fades out.
class FadeCover : public QWidget
{
public:
    explicit FadeCover(SettingsTabView* owner, QWidget* parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        // Clicks reach the new pane while the fade is still running.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // An explicit hide() keeps the cover hidden when its parent is shown.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(m_owner->m_fadeOpacity);
        p.drawPixmap(0, 0, m_owner->m_fadePicture);
    }

private:
    SettingsTabView* m_owner;
};

SettingsTabView::SettingsTabView(QWidget* parent)
    : QWidget(parent)
    , m_bar(new QHBoxLayout)
    , m_group(new QButtonGroup(this))
    , m_pages(new QStackedWidget)
    , m_fadeAnimation(new QVariantAnimation(this))
{
    auto* barView = new QWidget;
    barView->setObjectName(QStringLiteral("settingsTabBar"));
    barView->setLayout(m_bar);
    m_bar->setContentsMargins(12, 8, 12, 6);
    m_bar->setSpacing(4);
    // Tabs go between these two stretches, which centres the row.
    m_bar->addStretch(1);
    m_bar->addStretch(1);

    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(lp);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barView);
    layout->addWidget(line);
    layout->addWidget(m_pages, 1);

    m_group->setExclusive(true);
    // idClicked is not emitted by setChecked(), so the call in setSelectedIndex() does not come
    // back here.
    connect(m_group, &QButtonGroup::idClicked, this, &SettingsTabView::setSelectedIndex);

    // A child of the stack but not one of its pages, so it can lie over whichever page is current.
    m_fade = new FadeCover(this, m_pages);
    m_fadeAnimation->setStartValue(1.0);
    m_fadeAnimation->setEndValue(0.0);
    m_fadeAnimation->setDuration(fadeMs);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fadeOpacity = value.toReal();
        m_fade->update();
    });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        m_fade->hide();
        // Frees the grab, which is as large as the pane.
        m_fadePicture = QPixmap();
    });
}

void SettingsTabView::addTab(SettingsPaneViewController* pane, const QString& label, const QString& symbolName)
{
    // Read before the tab is added, so it is the new tab's own index.
    const int index = count();
    auto* button = new QToolButton;
    button->setText(label);
    button->setIcon(tabIcon(symbolName));
    button->setIconSize(QSize(20, 20));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFont(KitFont::system(11, QFont::Medium));
    // A click gives it the focus too, so the arrows go on from the tab clicked.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(64);
    QColor chosen = Palette::amber();
    chosen.setAlphaF(0.12);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent;"
                                         " border-radius: 7px; padding: 2px 6px; }"
                                         " QToolButton:hover { background: %3; }"
                                         " QToolButton:checked { color: %2; background: %4; }")
                              .arg(PaneLayout::cssColor(Palette::secondary()), PaneLayout::cssColor(Palette::amber()),
                                   PaneLayout::cssColor(Palette::card()), PaneLayout::cssColor(chosen))
                          + FocusRing::css(QStringLiteral("QToolButton")));
    m_group->addButton(button, index);
    // Inserts before the closing stretch: the first tab at 1, the second at 2.
    m_bar->insertWidget(m_bar->count() - 1, button);
    m_buttons.append(button);

    m_panes.append(pane);
    m_pages->addWidget(pane);
    // The stack makes its first page current by itself, so only the button needs marking;
    // selectedIndexChanged is not emitted for it.
    if (index == 0)
        button->setChecked(true);
}

int SettingsTabView::selectedIndex() const
{
    return m_pages->currentIndex();
}

void SettingsTabView::setSelectedIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    // Comes before the test for the same index, so the button is marked even when the page stays.
    m_buttons[index]->setChecked(true);
    if (index == selectedIndex())
        return;
    // Grabbed before the switch, while the old pane is still the current page. In a hidden window
    // it stays null and no fade starts.
    QPixmap old;
    if (isVisible() && m_pages->currentWidget())
        old = m_pages->currentWidget()->grab();
    m_pages->setCurrentIndex(index);
    // A hidden window builds the pane when it is readied or shown.
    if (isVisible())
        m_panes[index]->loadViewIfNeeded();
    if (!old.isNull())
        fadeFrom(old);
    // Emitted after the switch, so listeners already read the new index from selectedIndex().
    Q_EMIT selectedIndexChanged(index);
}

void SettingsTabView::fadeFrom(const QPixmap& old)
{
    // A tab change during a fade starts over with the newer picture. Stopping short of the end
    // does not emit finished, so the cover is not hidden in between.
    m_fadeAnimation->stop();
    m_fadePicture = old;
    m_fadeOpacity = 1;
    // No layout manages the cover, so it takes the stack's present size at the start of each fade.
    m_fade->setGeometry(m_pages->rect());
    m_fade->show();
    // The pages were added after the cover and so lie above it until it is raised.
    m_fade->raise();
    m_fadeAnimation->start();
}
