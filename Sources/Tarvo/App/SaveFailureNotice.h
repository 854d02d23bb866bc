#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QMessageBox;
class QWidget;
class SettingsStore;

// Tells the user that the settings could not be written (a full disk, a
// read-only folder), once for each time the store announces it, and that
// the settings file, or the record in it, could not be read (and where it
// was kept): in the settings or welcome window when one is open, else as
// soon as one opens.
// The change itself stays in memory; the store says so in the log.
class SaveFailureNotice : public QObject
{
    Q_OBJECT

public:
    static const QString title;
    static const QString setAsideTitle;
    static const QString setAsideText;
    static const QString recordSetAsideText;
    // The store must outlive the notice.
    explicit SaveFailureNotice(SettingsStore& store, QObject* parent = nullptr);
    ~SaveFailureNotice() override;

    // A window the notice may be shown in.
    void watch(QWidget* window);
    // The notice on screen now, if any; for tests.
    QMessageBox* shown() const;
    bool isPending() const { return m_pending.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Notice
    {
        QString title;
        QString text;
        QString details;
    };

    void tell(const Notice& notice);
    void showIn(QWidget* window);

    QList<QPointer<QWidget>> m_windows;
    std::optional<Notice> m_pending;
    QPointer<QMessageBox> m_box;
};
