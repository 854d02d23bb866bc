/*
 * Paints one scene as a checkable button and asks for its picture lazily. The first show sets
 * m_hasLoadedThumbnail and requests the picture; from then on painting requests it too, and the
 * arrived signal brings the repaint that draws it. A click does not change the check by itself: it
 * runs onSelect, and the owner answers through setSelected().
 */
#include "Tarvo/SettingsWindow/SceneCardView.h"

#include "Tarvo/Kit/ChoiceKeys.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/SettingsWindow/SceneCardPictures.h"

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
    // The signal names a scene, so a card ignores pictures made for others. The scale is not
    // compared: an arrival at another scale just costs a repaint.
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
    // setChecked() does not emit clicked, so marking a card from outside does not run onSelect.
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
    // The picture has square corners; the clip keeps them inside the rounded card, and restore()
    // lifts it before the title and border.
    p.setClipPath(shape);
    // Asks again for a picture given back while the window was closed.
    const QImage picture = m_hasLoadedThumbnail ? m_pictures.picture(m_scene, devicePixelRatioF()) : QImage();
    if (!picture.isNull())
        p.drawImage(0, 0, picture);
    p.restore();

    const bool chosen = isChecked();
    // The strip under the picture is 131 - 103 = 28 high. The title gets 205 - 18 = 187 of width,
    // or 168 when the check mark and its gap of 5 take 19.
    const QRectF titleBox(inset, pictureHeight, width() - 2 * inset - (chosen ? checkSide + 5 : 0),
                          height() - pictureHeight);
    p.setFont(KitFont::system(11, QFont::DemiBold));
    p.setPen(Palette::text());
    const QString title = p.fontMetrics().elidedText(m_scene.title(), Qt::ElideRight, int(titleBox.width()));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);

    if (chosen) {
        const qreal dpr = devicePixelRatioF();
        // Drawn in device pixels, then tagged with the ratio: at 2 the image is 28 pixels wide and
        // still covers 14 units.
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
    // A stroke is centred on its path, so the path moves in by half the width: a border of 2 gives
    // an inset of 1 and a radius of 9.
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    if (hasFocus())
        FocusRing::paint(p, rect(), cornerRadius);
}

// Space is tested first and so does not reach ChoiceKeys; keys that ChoiceKeys declines go to the
// base class too. click() emits clicked, the same path as the mouse.
void SceneCardView::keyPressEvent(QKeyEvent* event)
{
    // Space presses like any button; Enter picks the card at once.
    if (event->key() == Qt::Key_Space || !ChoiceKeys::handle(this, event, [this] { click(); }))
        QAbstractButton::keyPressEvent(event);
}
