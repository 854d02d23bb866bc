#include "Tarvo/Menu/MenuHeaderView.h"

#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/KitLayout.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Kit/TextElision.h"
#include "Tarvo/Menu/MenuModel.h"
#include "Tarvo/Menu/MenuShadeView.h"
#include "Tarvo/Menu/TextHalo.h"
#include "Tarvo/Model/SettingsStore.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// Child widgets are not clipped to the card's rounded outline, so this top
// layer paints the four corners outside it in the colour of whatever holds
// the card (the menu's background).
class RoundedCorners : public QWidget
{
public:
    explicit RoundedCorners(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QWidget* holder = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        const QColor outside = holder ? holder->palette().color(holder->backgroundRole()) : Palette::background();
        QPainterPath everything;
        everything.addRect(QRectF(rect()));
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), MenuHeaderView::cornerRadius, MenuHeaderView::cornerRadius);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(everything.subtracted(card), outside);
    }
};

QColor white(float alpha)
{
    return QColor::fromRgbF(1, 1, 1, alpha);
}

} // namespace

MenuHeaderView::MenuHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_imageView(new SceneImageView({}, this))
    , m_shade(new MenuShadeView(this))
    , m_titleLabel(makeLabel(QStringLiteral("Tarvo"), 17, Qt::white, QFont::DemiBold))
    , m_weatherLabel(makeLabel(QString(), 10, white(0.8f)))
    , m_placeLabel(makeLabel(QString(), 9, white(0.55f)))
    , m_corners(nullptr)
{
    m_titleLabel->setFont(KitFont::serif(17, QFont::DemiBold));
    for (QLabel* label : {m_titleLabel, m_weatherLabel, m_placeLabel})
        label->setParent(this);
    TextElision::install(m_weatherLabel);
    TextElision::install(m_placeLabel);
    // The two small lines stand over the lighter part of the picture: a
    // soft dark halo around their letters keeps them legible over snow and
    // sky without darkening the picture around them.
    for (QLabel* label : {m_weatherLabel, m_placeLabel}) {
        label->setGraphicsEffect(new TextHalo(haloBlur, QColor::fromRgbF(0, 0, 0, 0.95f), label));
    }
    m_corners = new RoundedCorners(this);
    resize(sizeHint());
}

void MenuHeaderView::update(MenuModel& model)
{
    m_imageView->show(model.settings().data().scene);
    m_weatherLabel->setText(model.weatherLine());
    QString place = model.locationLine();
    if (const auto& weather = model.weather())
        place += QStringLiteral(" \u00B7 ") + weather->kind.label();
    m_placeLabel->setText(place);
    layoutLabels();
    update();
}

void MenuHeaderView::setCardHeight(int height)
{
    resize(sizeHint().width(), height);
    layoutLabels();
}

void MenuHeaderView::layoutLabels()
{
    const int w = width();
    const int h = height();
    m_imageView->setGeometry(rect());
    m_shade->setGeometry(rect());
    m_titleLabel->setGeometry(12, 9, w - 24, 22);
    m_weatherLabel->setGeometry(12, 32, w - 24, 14);
    m_placeLabel->setGeometry(12, h - 20, w - 24, 12);
    m_corners->setGeometry(rect());
    m_corners->raise();
}

void MenuHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void MenuHeaderView::paintEvent(QPaintEvent*)
{
    // The panel colour shows where there is no picture.
    QPainter p(this);
    p.fillRect(rect(), Palette::panel());
}
