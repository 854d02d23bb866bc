#pragma once

#include <QProxyStyle>

// The dark look of the status menus: the background colour with a hairline
// frame, and items laid out in columns (tick, symbol, title, key, submenu
// arrow) so that a ticked item keeps its symbol, which the stock styles
// replace by a sunken icon.
class MenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int itemHeight = 22;
    static constexpr int separatorHeight = 11;
    static constexpr int tickLeft = 8;
    static constexpr int iconLeft = 24;
    static constexpr int textLeft = 46;
    static constexpr int iconSide = 16;

    MenuStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

    // The one style both menus share, made on first use.
    static MenuStyle* shared();
};
