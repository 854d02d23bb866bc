#include "Tarvo/SettingsWindow/SettingsPaneViewController.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Kit/ClosureButton.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Model/SettingsStore.h"
#include "Tarvo/SettingsWindow/PaneLayout.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

namespace {

constexpr qreal cornerRadius = 6;

void styleButton(QPushButton* button, const QColor& bezel, const QColor& text, qreal size, int weight)
{
    button->setFont(KitFont::system(size, QFont::Weight(weight)));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // The sheet names only the button itself, so it cannot cascade.
    QColor pressed = bezel;
    pressed.setAlphaF(std::min(1.0, bezel.alphaF() * 0.75));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %5px;"
                                         " padding: 2px 10px; min-height: 16px; }"
                                         " QPushButton:pressed { background: %3; }"
                                         " QPushButton:disabled { color: %4; }")
                              .arg(PaneLayout::cssColor(bezel), PaneLayout::cssColor(text),
                                   PaneLayout::cssColor(pressed), PaneLayout::cssColor(Palette::secondary()))
                              .arg(int(cornerRadius))
                          + FocusRing::css(QStringLiteral("QPushButton"), bezel));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace

SettingsPaneViewController::SettingsPaneViewController(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_settings(model.settings())
    , m_scroll(new QScrollArea(this))
    , m_overlayBar(new QScrollBar(Qt::Vertical, m_scroll))
    , m_document(new QWidget)
    , m_stack(new QVBoxLayout(m_document))
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::background());
    setPalette(p);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; a focused control is scrolled into
    // view, so the area itself need not be a stop with no mark.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column never moves: the area's own bar stays hidden (it still
    // holds the range and position), and a thin bar of our own floats over
    // the trailing margin while there is something to scroll.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    QColor handle = Palette::text();
    handle.setAlphaF(0.22);
    m_overlayBar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0px; }"
                       " QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(PaneLayout::cssColor(handle)));
    m_overlayBar->setFocusPolicy(Qt::NoFocus);
    m_overlayBar->hide();
    QScrollBar* inner = m_scroll->verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, m_overlayBar, [this, inner](int minimum, int maximum) {
        m_overlayBar->setRange(minimum, maximum);
        m_overlayBar->setVisible(maximum > minimum);
        // The area sets the page step just after the range.
        QMetaObject::invokeMethod(
            m_overlayBar, [this, inner] { m_overlayBar->setPageStep(inner->pageStep()); }, Qt::QueuedConnection);
    });
    connect(inner, &QScrollBar::valueChanged, m_overlayBar, &QScrollBar::setValue);
    connect(m_overlayBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // The wheel, the bar and the scrolling keys all come as the bars'
    // actions; placing a control in view sets the value and is none.
    for (QScrollBar* bar : {inner, m_overlayBar})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_userScrolled = true; });
    // A control that takes the focus from the keyboard comes into view,
    // also when the focus enters the pane from the tab bar (the area
    // itself brings the focus into view only when it moves inside it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isVisible() || !m_document->isAncestorOf(now))
            return;
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        m_scroll->ensureWidgetVisible(now, 0, focusMargin);
    });
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_document->setAutoFillBackground(false);

    m_stack->setSpacing(spacing);
    m_stack->setContentsMargins(leadingInset, topInset, trailingInset, bottomInset);
    // Content starts at the top; the free height stays below it.
    m_stack->addStretch(1);
    m_scroll->setWidget(m_document);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_scroll);
}

QWidget* SettingsPaneViewController::document() const
{
    return m_document;
}

void SettingsPaneViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    buildContent();
}

bool SettingsPaneViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize) {
        const int width = m_overlayBar->sizeHint().width();
        m_overlayBar->setGeometry(m_scroll->width() - width, 0, width, m_scroll->height());
        m_overlayBar->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPaneViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    // A pane opens at its top unless the user scrolled it.
    if (!m_userScrolled)
        m_scroll->verticalScrollBar()->setValue(0);
    QWidget::showEvent(event);
}

void SettingsPaneViewController::addFullWidth(QWidget* view)
{
    // Before the closing stretch.
    m_stack->insertWidget(m_stack->count() - 1, view);
}

void SettingsPaneViewController::addNatural(QWidget* view)
{
    m_stack->insertWidget(m_stack->count() - 1, view, 0, Qt::AlignLeft);
}

void SettingsPaneViewController::insertFullWidthAtTop(QWidget* view)
{
    m_stack->insertWidget(0, view);
}

void SettingsPaneViewController::addHeader(const QString& title, const QString& subtitle)
{
    addFullWidth(makeSectionHeader(title, subtitle));
}

void SettingsPaneViewController::addCard(QWidget* content)
{
    addFullWidth(makeCard(content, 14));
}

void SettingsPaneViewController::addFootnote(const QString& text)
{
    QColor color = Palette::secondary();
    color.setAlphaF(0.8);
    addFullWidth(makeWrappingLabel(text, 9, color));
}

QPushButton* SettingsPaneViewController::primaryButton(const QString& title, std::function<void()> action)
{
    auto* button = new ClosureButton(title, std::nullopt, std::move(action));
    styleButton(button, Palette::amber(), Qt::black, 11, QFont::DemiBold);
    button->setRingAroundFace(cornerRadius);
    return button;
}

QPushButton* SettingsPaneViewController::secondaryButton(const QString& title, std::function<void()> action)
{
    auto* button = new ClosureButton(title, std::nullopt, std::move(action));
    styleButton(button, Palette::cardStrong(), Palette::text(), 11, QFont::Medium);
    return button;
}

QPushButton* SettingsPaneViewController::linkButton(const QString& title, const QString& url)
{
    // The press holds only the address text.
    auto* button = new ClosureButton(title, std::nullopt, [url] { openLink(url); });
    button->setFlat(true);
    button->setFont(KitFont::system(10));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border-radius: 3px;"
                                         " padding: 0px 1px; text-align: left; }")
                              .arg(PaneLayout::cssColor(Palette::amber()))
                          + FocusRing::css(QStringLiteral("QPushButton")));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

bool SettingsPaneViewController::openLink(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || address.isRelative())
        return false;
    return QDesktopServices::openUrl(address);
}

QLabel* SettingsPaneViewController::plainLabel(const QString& text, qreal size, int weight, const QColor& color)
{
    return makeLabel(text, size, color, weight);
}

void SettingsPaneViewController::styleSearchField(QLineEdit* field)
{
    QColor placeholder = Palette::secondary();
    placeholder.setAlphaF(0.7);
    QPalette p = field->palette();
    p.setColor(QPalette::PlaceholderText, placeholder);
    field->setPalette(p);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                        " border-radius: 6px; padding: 3px 6px; selection-background-color: %4; }"
                                        // Under focus the border is the ring, two pixels wide; the
                                        // text stays where it was.
                                        " QLineEdit:focus { border: 2px solid %4; padding: 2px 5px; }")
                             .arg(PaneLayout::cssColor(Palette::card()), PaneLayout::cssColor(Palette::text()),
                                  PaneLayout::cssColor(Palette::hairline()), PaneLayout::cssColor(Palette::amber())));
}

QLabel* SettingsPaneViewController::cardTitle(const QString& text)
{
    return plainLabel(text, 12, QFont::DemiBold, Palette::text());
}

void SettingsPaneViewController::change(const std::function<void(SettingsData&)>& edit)
{
    m_settings.updateSoon(edit);
}
