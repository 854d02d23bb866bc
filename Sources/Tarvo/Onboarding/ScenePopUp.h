#pragma once

#include <QComboBox>

// A pop-up in the look of the card's search field: a faint rounded box with
// a drawn chevron (a styled combo box loses its platform arrow).
class ScenePopUp : public QComboBox
{
    Q_OBJECT

public:
    explicit ScenePopUp(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
