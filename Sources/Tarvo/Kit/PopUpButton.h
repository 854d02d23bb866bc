#pragma once

#include <QComboBox>

// The kit's pop-up: a faint rounded box in the look of the search fields,
// with a drawn chevron (a styled combo box loses its platform arrow). Its
// list has roomy rows, a check mark on the current item and the panes' thin
// scroll bar.
class PopUpButton : public QComboBox
{
    Q_OBJECT

public:
    explicit PopUpButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
