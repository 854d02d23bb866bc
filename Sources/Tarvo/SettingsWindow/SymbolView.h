#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// One symbol image (see SymbolIcon) drawn in a tint, scaled down to the
// view's size keeping its proportions, never up beyond its drawing.
class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(const QString& symbolName, const QColor& tint, int side, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_name; }
    const QColor& tint() const { return m_tint; }
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_tint;
    QImage m_drawn; // at the last painted size and tint
};
