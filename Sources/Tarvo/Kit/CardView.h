#pragma once

#include <QWidget>

// The rounded card behind grouped content: a faint white fill, a hairline
// border, corner radius 12. Made by makeCard().
class CardView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 12;

    explicit CardView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
