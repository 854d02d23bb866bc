#pragma once

#include <QAbstractButton>

#include <functional>

// An on/off switch (a pill with a knob, amber when on) that reports only
// the user's flips: setChecked() from code reports nothing.
class ActionSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    ActionSwitch(bool isOn, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {32, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    std::function<void(bool)> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fire();
};
