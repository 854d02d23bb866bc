#pragma once

#include <QAbstractButton>

#include <functional>

// An on/off switch (a pill with a knob, amber when on) that reports only
// the user's flips: setChecked() from code reports nothing. The pill is
// 32 x 18; the switch keeps room round it for its focus ring, which lies
// outside the pill so that it reads on the dark card whether the pill is
// amber or not.
class ActionSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    ActionSwitch(bool isOn, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    std::function<void(bool)> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fire();
    QRectF track() const;
};
