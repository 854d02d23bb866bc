/*
 * Draws eight spokes of rising opacity and moves the pattern on by one spoke every 90
 * milliseconds, a full turn in 720. Starting and stopping switch the timer and the visibility
 * together.
 */
#include "Tarvo/SettingsWindow/ActivitySpinner.h"

#include "Tarvo/Kit/Palette.h"

#include <QPainter>

namespace {
constexpr int spokes = 8;
}

ActivitySpinner::ActivitySpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(16, 16);
    m_timer.setInterval(90);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
    // Keeps its place in a row while hidden.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void ActivitySpinner::startAnimation()
{
    m_animating = true;
    m_timer.start();
    show();
}

void ActivitySpinner::stopAnimation()
{
    m_animating = false;
    m_timer.stop();
    hide();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        QColor color = Palette::secondary();
        // At step 2, spoke 2 gives 0 / 7 and is faintest at 0.25, while spoke 1 gives 7 / 7 and is
        // opaque. Adding spokes keeps the remainder from going negative.
        color.setAlphaF(0.25 + 0.75 * ((i + spokes - m_step) % spokes) / double(spokes - 1));
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -3.5), QPointF(0, -7));
        p.rotate(-360.0 / spokes);
    }
}
