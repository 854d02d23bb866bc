#pragma once

#include <QWidget>

// A plain view whose origin is its top-left corner, y growing downwards
// (every Qt widget already is); the document view inside scroll areas.
class FlippedView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};
