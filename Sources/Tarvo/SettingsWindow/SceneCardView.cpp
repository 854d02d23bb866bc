#include "Tarvo/SettingsWindow/SceneCardView.h"

#include "Tarvo/Kit/ChoiceKeys.h"
#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/KitFont.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SceneImageView.h"
#include "Tarvo/Kit/SymbolIcon.h"
#include "Tarvo/Overlay/SceneLibrary.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr int checkSide = 14;
constexpr int inset = 9;

struct CropKey
{
    SceneID scene;
    qreal dpr;
    friend bool operator==(const CropKey& a, const CropKey& b) { return a.scene == b.scene && a.dpr == b.dpr; }
};

size_t qHash(const CropKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.scene.value()), key.dpr);
}

QHash<CropKey, QPixmap>& crops()
{
    static QHash<CropKey, QPixmap> kept;
    return kept;
}

// The thumbnail scaled to cover the picture area, made once per scene.
QPixmap pictureFor(SceneID scene, qreal dpr)
{
    const CropKey key{scene, dpr};
    auto found = crops().constFind(key);
    if (found != crops().constEnd())
        return *found;
    const std::optional<QImage> thumbnail = SceneLibrary::shared().thumbnail(scene);
    if (!thumbnail || thumbnail->isNull())
        return {}; // not kept: a picture that appears later is found then
    const QSize target(SceneCardView::cardWidth, SceneCardView::pictureHeight);
    const QRect source =
        SceneImageView::coverSource(thumbnail->size(), target).toAlignedRect().intersected(thumbnail->rect());
    QPixmap picture = QPixmap::fromImage(thumbnail->copy(source).scaled(
        (QSizeF(target) * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(dpr);
    crops().insert(key, picture);
    return picture;
}

} // namespace

SceneCardView::SceneCardView(SceneID scene, std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent)
    , m_scene(scene)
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
}

bool SceneCardView::preparePicture(SceneID scene, qreal devicePixelRatio)
{
    return !pictureFor(scene, devicePixelRatio).isNull();
}

void SceneCardView::forgetPictures()
{
    crops().clear();
}

void SceneCardView::setSelected(bool selected)
{
    if (isChecked() != selected)
        setChecked(selected);
}

void SceneCardView::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (!m_hasLoadedThumbnail)
        loadThumbnail();
}

void SceneCardView::loadThumbnail()
{
    m_hasLoadedThumbnail = true;
    m_picture = pictureFor(m_scene, devicePixelRatioF());
    update();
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
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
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

void SceneCardView::keyPressEvent(QKeyEvent* event)
{
    // Space presses like any button; Enter picks the card at once.
    if (event->key() == Qt::Key_Space || !ChoiceKeys::handle(this, event, [this] { click(); }))
        QAbstractButton::keyPressEvent(event);
}
