#pragma once

#include "core/City.h"

#include <QList>
#include <QWidget>

#include <functional>

class ClosureButton;
class QPushButton;
class QVBoxLayout;

// The places a city search found, one pressable row each, as the welcome
// window and the Weather pane show them. Empty, it is hidden and takes no
// room; how a row looks is the caller's.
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

    QList<QPushButton*> rows() const;

    // "Name — region, country", or the name alone.
    static QString title(const City& city);

private:
    RowStyle m_style;
    QVBoxLayout* m_layout;
};
