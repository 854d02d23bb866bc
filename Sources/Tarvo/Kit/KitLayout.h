#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// The layout helpers every screen builds its content from. Each returns a
// new widget with no parent; the caller places it in a layout.

// A plain-text label that wraps instead of widening its container.
QLabel* makeWrappingLabel(const QString& text, qreal size, const QColor& color);

// `content` inset by `padding` on every side inside a card. When the
// content is a vertical stack (its layout is a QVBoxLayout), its current
// rows are stretched to its full width; any other content keeps its own
// alignment.
QWidget* makeCard(QWidget* content, qreal padding);

// A 26-pixel serif title over an 11-pixel secondary subtitle.
QWidget* makeSectionHeader(const QString& title, const QString& subtitle);

// A title with a detail line under it, and a switch at the far right.
QWidget* makeToggleRow(const QString& title, const QString& detail, bool isOn, std::function<void(bool)> onChange);

// A one-pixel hairline.
QWidget* makeSeparator();

// A one-line label in the kit's style (plain text, not selectable).
QLabel* makeLabel(const QString& text, qreal size, const QColor& color, int weight = 400);
