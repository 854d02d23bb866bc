#pragma once

#include <QWidget>

// A one-pixel hairline as wide as where it is placed. Made by makeSeparator().
class SeparatorView : public QWidget
{
    Q_OBJECT

public:
    explicit SeparatorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
