#pragma once

#include "core/SettingsData.h"

#include <QString>
#include <QWidget>

#include <functional>

class AppModel;

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class SettingsStore;

// The frame every settings pane shares: a dark, vertically scrolling column
// with fixed margins that the pane fills from top to bottom, and the helpers
// that add headers, cards, footnotes and the three button looks. A pane only
// overrides buildContent(), which runs once, the first time the pane is
// shown (or loadViewIfNeeded() is called).
class SettingsPaneViewController : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 14;
    static constexpr int leadingInset = 28;
    static constexpr int trailingInset = 28;
    static constexpr int topInset = 26;
    static constexpr int bottomInset = 28;
    // Room kept above and below a control scrolled into view for the focus.
    static constexpr int focusMargin = 12;

    explicit SettingsPaneViewController(AppModel& model, QWidget* parent = nullptr);

    AppModel& model() const { return m_model; }
    SettingsStore& settings() const { return m_settings; }
    // The content column.
    QVBoxLayout* stack() const { return m_stack; }
    QWidget* document() const;
    QScrollArea* scrollArea() const { return m_scroll; }

    // Whether the user moved the pane's scroll position (wheel, bar, keys);
    // until then the pane opens at its top.
    bool userScrolled() const { return m_userScrolled; }

    // Builds the content the first time; later calls do nothing.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_loaded; }

    // The plain label look: one line, left aligned, not selectable.
    static QLabel* plainLabel(const QString& text, qreal size, int weight, const QColor& color);
    // A card's title: a plain label at 12 semibold in the text colour.
    static QLabel* cardTitle(const QString& text);
    // The search fields' look: a rounded dark field with a hairline border
    // that turns amber while the field has the focus.
    static void styleSearchField(QLineEdit* field);
    // Opens `url` when it parses as an absolute address; false otherwise.
    static bool openLink(const QString& url);

protected:
    virtual void buildContent() {}

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Appends the view, stretched to the column's width.
    void addFullWidth(QWidget* view);
    // Appends the view at its own width, at the leading edge.
    void addNatural(QWidget* view);
    // Puts the view above everything else in the column, full width.
    void insertFullWidthAtTop(QWidget* view);
    void addHeader(const QString& title, const QString& subtitle);
    void addCard(QWidget* content);
    void addFootnote(const QString& text);
    QPushButton* primaryButton(const QString& title, std::function<void()> action);
    QPushButton* secondaryButton(const QString& title, std::function<void()> action);
    QPushButton* linkButton(const QString& title, const QString& url);

    // One settings write: a copy of the record with one field changed,
    // stored back (persisted and announced by the store).
    void change(const std::function<void(SettingsData&)>& edit);

private:
    AppModel& m_model;
    SettingsStore& m_settings;
    QScrollArea* m_scroll;
    QScrollBar* m_overlayBar; // drawn over the trailing margin
    QWidget* m_document; // Qt coordinates already start at the top
    QVBoxLayout* m_stack;
    bool m_loaded = false;
    bool m_userScrolled = false;
};
