#include "Tarvo/SettingsWindow/SceneCardView.h"

#include "Tarvo/Kit/ChoiceKeys.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int checkSide = 14;
constexpr int inset = 9;

} // namespace

SceneCardView::SceneCardView(SceneID scene, SceneCardPictures& pictures, std::function<void()> onSelect,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_scene(scene)
    , m_pictures(pictures)
{
    setFixedSize(cardWidth, cardHeight);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(scene.title());
    setAccessibleName(scene.title());
    setText(scene.title());
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        if (onSelect)
            onSelect();
    });
    connect(&m_pictures, &SceneCardPictures::arrived, this, [this](SceneID arrived, qreal) {
        if (arrived == m_scene)
            update();
    });
}

bool SceneCardView::hasPicture() const
{
    return !m_pictures.kept(m_scene, devicePixelRatioF()).isNull();
}

void SceneCardView::setSelected(bool selected)
{
    if (isChecked() != selected)
        setChecked(selected);
}

void SceneCardView::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (!m_hasLoadedThumbnail) {
        m_hasLoadedThumbnail = true;
        m_pictures.picture(m_scene, devicePixelRatioF());
    }
}

void SceneCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(shape, Palette::card());

    p.save();
    p.setClipPath(shape);
    // Asks again for a picture given back while the window was closed.
    const QImage picture = m_hasLoadedThumbnail ? m_pictures.picture(m_scene, devicePixelRatioF()) : QImage();
    if (!picture.isNull())
        p.drawImage(0, 0, picture);
    p.restore();

    const bool chosen = isChecked();
    const QRectF titleBox(inset, pictureHeight, width() - 2 * inset - (chosen ? checkSide + 5 : 0),
                          height() - pictureHeight);
    p.setFont(KitFont::system(11, QFont::DemiBold));
    p.setPen(Palette::text());
    const QString title = p.fontMetrics().elidedText(m_scene.title(), Qt::ElideRight, int(titleBox.width()));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);

    if (chosen) {
        const qreal dpr = devicePixelRatioF();
        QImage check =
            SymbolIcon::drawn(QStringLiteral("checkmark.circle.fill"), qRound(checkSide * dpr), Palette::amber());
        check.setDevicePixelRatio(dpr);
        const QPointF at(width() - inset - checkSide, titleBox.center().y() - checkSide / 2.0);
        p.drawImage(at, check);
    }

    // The border lies inside the bounds.
    const qreal borderWidth = chosen ? 2 : 1;
    const qreal half = borderWidth / 2;
    p.setPen(QPen(chosen ? Palette::amber() : Palette::hairline(), borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    if (hasFocus())
        FocusRing::paint(p, rect(), cornerRadius);
}

SceneCardView* SceneCardView::cardInNextRow(bool down) const
{
    // The cards lie in a grid: the card above or below stands in the same
    // column, and a short last row ends with the card nearest that column.
    auto* grid = parentWidget() ? qobject_cast<QGridLayout*>(parentWidget()->layout()) : nullptr;
    const int at = grid ? grid->indexOf(this) : -1;
    if (at < 0)
        return nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    const int next = row + (down ? 1 : -1);
    if (next < 0 || next >= grid->rowCount())
        return nullptr;
    for (int c = column; c >= 0; --c) {
        if (QLayoutItem* item = grid->itemAtPosition(next, c)) {
            if (auto* card = qobject_cast<SceneCardView*>(item->widget()))
                return card;
        }
    }
    return nullptr;
}

void SceneCardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // The pane brings the card that takes the focus into view.
        if (SceneCardView* card = cardInNextRow(event->key() == Qt::Key_Down))
            card->setFocus(event->key() == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
    // Space presses like any button; Enter picks the card at once.
    if (event->key() == Qt::Key_Space || !ChoiceKeys::handle(this, event, [this] { click(); }))
        QAbstractButton::keyPressEvent(event);
}
