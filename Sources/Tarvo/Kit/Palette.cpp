/*
 * Keeps the colours in function-local statics and assembles a widget palette from them. Each
 * static is set up safely even if threads race to it, and needs no order among the globals of
 * different files. The card and hairline colours are white at low alpha, so their look depends on
 * what lies beneath; qtPalette() therefore works with opaque colours in their place.
 */
#include "Tarvo/Kit/Palette.h"

const QColor& Palette::background()
{
    static const QColor c = QColor::fromRgbF(0.05f, 0.065f, 0.10f, 1.0f);
    return c;
}

const QColor& Palette::panel()
{
    static const QColor c = QColor::fromRgbF(0.075f, 0.10f, 0.15f, 1.0f);
    return c;
}

const QColor& Palette::card()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.06f);
    return c;
}

const QColor& Palette::cardStrong()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.10f);
    return c;
}

const QColor& Palette::hairline()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.10f);
    return c;
}

const QColor& Palette::amber()
{
    static const QColor c = QColor::fromRgbF(0.96f, 0.72f, 0.44f, 1.0f);
    return c;
}

const QColor& Palette::text()
{
    static const QColor c = QColor::fromRgbF(0.95f, 0.94f, 0.91f, 1.0f);
    return c;
}

const QColor& Palette::secondary()
{
    static const QColor c = QColor::fromRgbF(0.70f, 0.73f, 0.79f, 1.0f);
    return c;
}

const QColor& Palette::danger()
{
    static const QColor c = QColor::fromRgbF(0.95f, 0.55f, 0.40f, 1.0f);
    return c;
}

QPalette Palette::qtPalette()
{
    // Opaque stand-ins for the translucent card colours, as seen over the
    // background, for roles that Qt paints without blending.
    const QColor base = QColor::fromRgbF(0.09f, 0.105f, 0.14f, 1.0f);
    // Close to cardStrong() over background(): red 0.10 + 0.90 × 0.05 = 0.145, green 0.1585, blue
    // 0.19.
    const QColor button = QColor::fromRgbF(0.14f, 0.155f, 0.19f, 1.0f);
    const QColor dark = QColor::fromRgbF(0.03f, 0.04f, 0.06f, 1.0f);

    QPalette p;
    // Without a group, setColor() writes the active, inactive and disabled groups alike, so the
    // disabled colours have to be set after these.
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, panel());
    p.setColor(QPalette::ToolTipBase, panel());
    p.setColor(QPalette::ToolTipText, text());
    p.setColor(QPalette::PlaceholderText, secondary());
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::BrightText, Qt::white);
    // lighter(130) multiplies the brightness by 1.3 and darker(130) divides by it: 0.19 becomes
    // about 0.25 or 0.15.
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, dark);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, amber());
    p.setColor(QPalette::HighlightedText, background());
    p.setColor(QPalette::Link, amber());
    p.setColor(QPalette::LinkVisited, amber().darker(115));

    QColor disabledText = secondary();
    disabledText.setAlphaF(0.5f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // A disabled control shows its selection in grey rather than in the accent.
    p.setColor(QPalette::Disabled, QPalette::Highlight, button.lighter(130));
    return p;
}
