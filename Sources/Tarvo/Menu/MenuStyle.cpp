/*
 * Restyles Qt menus on top of the Fusion style. Qt asks for metrics and item sizes to lay a menu
 * out, then has the panel and its items painted; requests not handled here go on to QProxyStyle.
 * Sizing and painting share the column constants and split an item's text at its tab in the same
 * way, so a change to one must be matched in the other or titles and keys may run into each other.
 */
#include "Tarvo/Menu/MenuStyle.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

// QProxyStyle takes ownership of the Fusion style created here, so it needs no deletion of its
// own.
MenuStyle::MenuStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Static: a style holds no state of the application, and Qt's menus take it
// as a borrowed pointer that must outlive every menu, to the process's end.
MenuStyle* MenuStyle::shared()
{
    static MenuStyle* style = new MenuStyle;
    return style;
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
        return 0;
    case PM_MenuVMargin:
        return 5;
    case PM_SmallIconSize:
        return iconSide;
    case PM_SubMenuOverlap:
        return 2;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    // A non-zero answer makes a menu too tall for the screen scroll instead of breaking into
    // several columns.
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        // Only the panel is filled. The frame request gets the outline alone, so it cannot cover
        // what is already painted inside.
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, Palette::background());
        painter->setPen(QColor::fromRgbF(1, 1, 1, 0.14f));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel past the rectangle's width and height, so both are
        // cut by one: a panel 100 wide is drawn as 99 and covers columns 0 to 99.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The width is only a minimum, as the menu stretches its rows to the widest item.
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {textLeft, separatorHeight};

    QString text = item->text;
    QString key;
    // Qt puts the shortcut after a tab in the item's text. The key is copied out before the text
    // is cut, since the cut discards it.
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        key = text.mid(tab + 1);
        text = text.left(tab);
    }
    const QFontMetrics metrics(item->font);
    int width = textLeft + metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 24;
    // The larger of the menu's reserved shortcut column and this item's own key counts. With a
    // title 80 wide, a key 30 wide and nothing reserved, the width is 46 + 80 + 24 = 150, plus 30
    // + 16, giving 196.
    width += qMax(item->reservedShortcutWidth, key.isEmpty() ? 0 : metrics.horizontalAdvance(key) + 16);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += 16;
    return {width, itemHeight};
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, Palette::background());
        return;
    }
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The cast gives null when the option is not a menu item's, and the base style then draws it.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    const QRect r = item->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Repainting the whole row first wipes the highlight left from an earlier selection.
    painter->fillRect(r, Palette::background());

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // In a separator 11 high starting at 0, the centre is row 5, with five rows on either
        // side.
        const int y = r.center().y();
        painter->fillRect(QRect(r.left() + 10, y, r.width() - 20, 1), QColor::fromRgbF(1, 1, 1, 0.12f));
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    // A disabled item gets no highlight even when the menu marks it as selected.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        QColor hover = Palette::amber();
        hover.setAlphaF(0.28f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover);
        painter->drawRoundedRect(QRectF(r).adjusted(5, 1, -5, -1), 4, 4);
    }

    QColor ink = enabled ? Palette::text() : Palette::secondary();
    if (!enabled)
        ink.setAlphaF(0.55f);

    // The tick column.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
        QPainterPath tick;
        const qreal cy = r.center().y() + 0.5;
        tick.moveTo(tickLeft + 1.5, cy);
        tick.lineTo(tickLeft + 5, cy + 3.5);
        tick.lineTo(tickLeft + 11, cy - 4);
        painter->setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }

    // The symbol column.
    if (!item->icon.isNull()) {
        // A 16-pixel icon in a 22-pixel row starts (22 - 16) / 2 = 3 pixels below the row's top.
        const QRect iconRect(r.left() + iconLeft, r.top() + (r.height() - iconSide) / 2, iconSide, iconSide);
        item->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    }

    QString text = item->text;
    QString key;
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
        key = text.mid(tab + 1);
        text = text.left(tab);
    }
    painter->setFont(item->font);
    painter->setPen(ink);
    // A submenu item keeps 24 pixels free at the right for its arrow, others 12.
    const int right = r.right() - (item->menuItemType == QStyleOptionMenuItem::SubMenu ? 24 : 12);
    const QRect textRect(r.left() + textLeft, r.top(), right - r.left() - textLeft, r.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                      text);
    if (!key.isEmpty()) {
        QColor keyInk = ink;
        // Scales the ink's alpha instead of replacing it, so a disabled item's key stays fainter
        // than its title: 0.55 * 0.6 = 0.33.
        keyInk.setAlphaF(keyInk.alphaF() * 0.6f);
        painter->setPen(keyInk);
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, key);
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        const qreal cx = r.right() - 14;
        const qreal cy = r.center().y() + 0.5;
        QPainterPath arrow;
        arrow.moveTo(cx - 2, cy - 4);
        arrow.lineTo(cx + 2, cy);
        arrow.lineTo(cx - 2, cy + 4);
        painter->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(arrow);
    }
    // Undoes the pen, brush, font and render hint changes, so the next item starts from the
    // caller's painter state; the separator branch restores before its early return too.
    painter->restore();
}
