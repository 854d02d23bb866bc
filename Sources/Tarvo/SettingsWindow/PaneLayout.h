#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

// Small pieces the panes build their rows and style sheets from.
namespace PaneLayout {

// The rows one under another, each as wide as the stack, no margins.
QWidget* verticalStack(int spacing, const QList<QWidget*>& rows);
// The colour in style-sheet form, alpha included: "rgba(r,g,b,a)".
QString cssColor(const QColor& color);

} // namespace PaneLayout
