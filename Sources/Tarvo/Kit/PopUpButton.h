#pragma once

#include <QComboBox>

// The kit's pop-up: a faint rounded box in the look of the search fields,
// with a drawn chevron (a styled combo box loses its platform arrow). Its
// list has roomy rows, a check mark on the current item and the panes' thin
// scroll bar. The list opens wide enough for its rows, shows whole rows only
// and the current item in the middle of what it shows.
class PopUpButton : public QComboBox
{
    Q_OBJECT

public:
    explicit PopUpButton(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
