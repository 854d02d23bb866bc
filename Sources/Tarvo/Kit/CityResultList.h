#pragma once

#include "core/City.h"

#include <QList>
#include <QWidget>

#include <functional>

class ClosureButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The places a city search found, one pressable row each, as the welcome
// window and the Weather pane show them. Empty, it is hidden and takes no
// room; how a row looks is the caller's, the focus ring is the list's.
//
// From the keyboard: Down in the search field enters the list, Up and Down
// move along it (Up from the first row goes back to the field), Return or
// Space picks the row; Tab reaches the rows right after `tabAfter`. A pick
// gives the focus back to the field.
class CityResultList : public QWidget
{
public:
    using RowStyle = std::function<void(ClosureButton&)>;
    using Pick = std::function<void(const City&)>;

    explicit CityResultList(RowStyle style, QWidget* parent = nullptr);

    // Replaces the rows with one per city; pressing a row calls `pick` with
    // its city (after the press, so `pick` may clear the list).
    void setCities(const QList<City>& cities, const Pick& pick);
    void clear();

    // The field whose Down key enters the list, and the control the rows
    // follow in the Tab order (the field itself when null).
    void setSearchField(QLineEdit* field, QWidget* tabAfter = nullptr);

    QList<QPushButton*> rows() const;

    // "Name — region, country", or the name alone.
    static QString title(const City& city);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowStyle m_style;
    QLineEdit* m_field = nullptr;
    QWidget* m_tabAfter = nullptr;
    QVBoxLayout* m_layout;
};
