#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class SettingsPaneViewController;

// The settings window's tabs: a bar of labelled symbol buttons above the
// panes, one shown at a time. Changing the tab cross-fades from the old pane
// to the new one. A pane builds its content when it is first shown (or
// earlier, through loadViewIfNeeded()).
class SettingsTabView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 160;

    explicit SettingsTabView(QWidget* parent = nullptr);

    // The view takes the pane.
    void addTab(SettingsPaneViewController* pane, const QString& label, const QString& symbolName);
    int count() const { return int(m_panes.size()); }
    SettingsPaneViewController* pane(int index) const { return m_panes.value(index); }
    QToolButton* tabButton(int index) const { return m_buttons.value(index); }

    int selectedIndex() const;
    // Shows the pane at `index`; an index out of range is ignored.
    void setSelectedIndex(int index);

Q_SIGNALS:
    void selectedIndexChanged(int index);

private:
    void fadeFrom(const QPixmap& old);

    QHBoxLayout* m_bar;
    QButtonGroup* m_group;
    QStackedWidget* m_pages;
    QList<SettingsPaneViewController*> m_panes;
    QList<QToolButton*> m_buttons;
    QWidget* m_fade;
    QPixmap m_fadePicture;
    qreal m_fadeOpacity = 0;
    QVariantAnimation* m_fadeAnimation;

    friend class FadeCover;
};
