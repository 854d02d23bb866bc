#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

// A row of segments of which exactly one is selected, drawn as one rounded
// bar. It reports the index the user selects (pointer or arrow keys);
// setSelected() from code reports nothing.
class ActionSegmented : public QWidget
{
    Q_OBJECT

public:
    ActionSegmented(const QStringList& labels, int selected, std::function<void(int)> onChange,
                    QWidget* parent = nullptr);

    int count() const { return int(m_labels.size()); }
    int selected() const { return m_selected; }
    // Selects the segment without reporting; an index out of range is ignored.
    void setSelected(int index);
    const QStringList& labels() const { return m_labels; }
    // Where segment `index` is drawn, in the widget's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    std::function<void(int)> onChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentAt(const QPoint& point) const;
    void choose(int index);

    QStringList m_labels;
    int m_selected = 0;
    int m_pressed = -1;
};
