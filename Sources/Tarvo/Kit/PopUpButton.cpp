/*
 * Dresses a QComboBox in the kit's look by three means: a style sheet for the box and its list, a
 * delegate that adds the check mark to the rows, and a chevron painted over the finished box. When
 * the list opens, the base class places it first; showPopup() then corrects that geometry from the
 * row sizes the delegate reports. The room reserved in sizeHint() and the mark's place in the
 * delegate's paint() belong together, as do the sheet's right padding and the chevron's place.
 */
#include "Tarvo/Kit/PopUpButton.h"

#include "Tarvo/Kit/FocusRing.h"
#include "Tarvo/Kit/Palette.h"
#include "Tarvo/Kit/SymbolIcon.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

QString css(const QColor& color)
{
    // The form with alpha (#AARRGGBB), which style sheets read; without it the faint white fills
    // would turn into solid white.
    return color.name(QColor::HexArgb);
}

constexpr int rowHeight = 26;
constexpr int markSide = 12;

// The list's rows: the style's row, a little taller, with a check mark at
// the trailing edge of the combo box's current item.
class PopUpRowDelegate : public QStyledItemDelegate
{
public:
    explicit PopUpRowDelegate(QComboBox* box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // The 24 extra pixels are the mark's 12 and 12 more for the space around it. showPopup()
        // reads this width to decide how wide the list must be.
        return QSize(hint.width() + markSide + 12, std::max(hint.height(), rowHeight));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_box || index.row() != m_box->currentIndex())
            return;
        // The selected row is the one highlighted in the open list, which need not be the current
        // item. On the accent-coloured highlight an amber mark would vanish, so it is black there.
        const bool highlighted = option.state.testFlag(QStyle::State_Selected);
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Drawn in device pixels and then tagged with the ratio: at 1.5 the image is 18 pixels
        // wide and still covers 12 logical ones. Without the tag it would come out 18 wide.
        QImage mark = SymbolIcon::drawn(QStringLiteral("checkmark.circle.fill"), qRound(markSide * dpr),
                                        highlighted ? QColor(Qt::black) : Palette::amber());
        mark.setDevicePixelRatio(dpr);
        const QRect row = option.rect;
        painter->drawImage(QPointF(row.right() - 8 - markSide, row.center().y() - markSide / 2.0 + 0.5), mark);
    }

private:
    // Turns null when the box is destroyed, which paint() checks before asking for the current
    // item.
    QPointer<QComboBox> m_box;
};

} // namespace

PopUpButton::PopUpButton(QWidget* parent)
    : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QColor handle = Palette::text();
    handle.setAlphaF(0.22);
    // Border and padding add up to the same under focus, which keeps the title still: 1 + 3 = 2 +
    // 2 above and below, 1 + 26 = 2 + 25 at the right, 1 + 8 = 2 + 7 at the left. A change to one
    // rule needs the same change in the other. The setting combobox-popup: 0 asks for a plain
    // scrolling list instead of a menu-like one.
    setStyleSheet(QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 3px 26px 3px 8px; min-height: 16px; combobox-popup: 0; }"
                                 "QComboBox:hover { background-color: %4; }"
                                 // The focus ring is the border, two pixels wide; the title stays put.
                                 "QComboBox:focus { border: 2px solid %5; padding: 2px 25px 2px 7px; }"
                                 "QComboBox::drop-down { border: none; width: 22px; }"
                                 "QComboBox::down-arrow { image: none; }"
                                 // The list is a window of its own: opaque, whatever the desktop's theme.
                                 "QComboBox QAbstractItemView { background-color: %6; color: %2;"
                                 " border: 1px solid %3; outline: none; padding: 3px;"
                                 " selection-background-color: %5; selection-color: black; }"
                                 "QComboBox QAbstractItemView::item { padding: 0px 8px; border-radius: 4px; }"
                                 // An item rule of its own hides the palette's highlight.
                                 "QComboBox QAbstractItemView::item:selected { background-color: %5; color: black; }"
                                 "QComboBox QScrollBar:vertical { background: transparent; width: 10px;"
                                 " margin: 2px 2px 2px 0px; }"
                                 "QComboBox QScrollBar::handle:vertical { background: %7; border-radius: 4px;"
                                 " min-height: 32px; }"
                                 "QComboBox QScrollBar::add-line:vertical, QComboBox QScrollBar::sub-line:vertical"
                                 " { height: 0px; }"
                                 "QComboBox QScrollBar::add-page:vertical, QComboBox QScrollBar::sub-page:vertical"
                                 " { background: none; }")
                      .arg(css(QColor::fromRgbF(1, 1, 1, 0.07f)), css(Palette::text()), css(Palette::hairline()),
                           css(QColor::fromRgbF(1, 1, 1, 0.11f)), css(FocusRing::color()), css(Palette::panel()),
                           css(handle)));
    // The view does not take ownership of a delegate; the box, as its parent, deletes it.
    view()->setItemDelegate(new PopUpRowDelegate(this));
}

void PopUpButton::showPopup()
{
    // Comes first because the list has its geometry, viewport and scroll range only once it is
    // open.
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    QRect frame = popup->geometry();

    // The list opens as wide as the box; its rows want room for the longest
    // title and the check mark.
    int rowWidth = 0;
    // The tallest row measured here; inside this function the name hides the constant.
    int rowHeight = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize hint = list->sizeHintForIndex(model()->index(i, modelColumn(), rootModelIndex()));
        rowWidth = std::max(rowWidth, hint.width());
        rowHeight = std::max(rowHeight, hint.height());
    }
    // Only ever widens: rows of 220 in a viewport of 180 add 40, narrower rows add nothing.
    frame.setWidth(frame.width() + std::max(0, rowWidth - list->viewport()->width()));

    // A list that scrolls shows whole rows: the part-row at its far end goes,
    // from the edge away from the box.
    const int part = rowHeight > 0 && list->verticalScrollBar()->maximum() > 0
        ? list->viewport()->height() % rowHeight
        : 0;
    // A list centred below the middle of the box opened downwards and loses its bottom edge; one
    // above loses its top, so the edge at the box stays put.
    if (frame.center().y() >= mapToGlobal(rect().center()).y())
        frame.setBottom(frame.bottom() - part);
    else
        frame.setTop(frame.top() + part);
    if (frame != popup->geometry())
        popup->setGeometry(frame);
    // Done last, since centring depends on the final height of the viewport.
    list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void PopUpButton::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chevron reaches from 16.5 to 9.5 pixels off the right edge, within the 27 that the
    // sheet's border and padding keep free of text.
    const QPointF centre(width() - 13, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-3.5, -1.75));
    chevron.lineTo(centre + QPointF(0, 1.75));
    chevron.lineTo(centre + QPointF(3.5, -1.75));
    p.setPen(QPen(Palette::secondary(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}
