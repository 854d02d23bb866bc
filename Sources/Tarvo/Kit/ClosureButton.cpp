#include "Tarvo/Kit/ClosureButton.h"

#include "Tarvo/Kit/SymbolIcon.h"

ClosureButton::ClosureButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &ClosureButton::fire);
}

ClosureButton::ClosureButton(const QString& title, const std::optional<QString>& image, std::function<void()> press,
                             QWidget* parent)
    : QPushButton(title, parent)
    , onPress(std::move(press))
{
    if (image) {
        const QIcon icon = SymbolIcon::icon(*image, palette().color(QPalette::ButtonText));
        if (!icon.isNull())
            setIcon(icon);
    }
    connect(this, &QAbstractButton::clicked, this, &ClosureButton::fire);
}

void ClosureButton::fire()
{
    if (onPress)
        onPress();
}
