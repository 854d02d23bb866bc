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
// read-only folder), once for each time the store announces it: in the
// settings or welcome window when one is open, else as soon as one opens.
// The change itself stays in memory; the store says so in the log.
class SaveFailureNotice : public QObject
{
    Q_OBJECT

public:
    static const QString title;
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
    void failed(const QString& message);
    void showIn(QWidget* window);

    QList<QPointer<QWidget>> m_windows;
    std::optional<QString> m_pending;
    QPointer<QMessageBox> m_box;
};
