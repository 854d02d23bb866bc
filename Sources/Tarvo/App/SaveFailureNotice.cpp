#include "Tarvo/App/SaveFailureNotice.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Model/SettingsStore.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

const QString SaveFailureNotice::title = QStringLiteral("Settings Not Saved");

SaveFailureNotice::SaveFailureNotice(SettingsStore& store, QObject* parent) : QObject(parent)
{
    connect(&store, &SettingsStore::saveFailed, this, &SaveFailureNotice::failed);
}

SaveFailureNotice::~SaveFailureNotice()
{
    delete m_box;
}

QMessageBox* SaveFailureNotice::shown() const
{
    return m_box;
}

void SaveFailureNotice::watch(QWidget* window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    window->installEventFilter(this);
    if (m_pending && window->isVisible())
        showIn(window);
}

void SaveFailureNotice::failed(const QString& message)
{
    m_pending = message;
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        if (window && window->isVisible() && !window->isMinimized()) {
            showIn(window);
            return;
        }
    }
}

bool SaveFailureNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && m_pending) {
        // Once the window itself is up, so the notice opens over it.
        QPointer<QWidget> window(qobject_cast<QWidget*>(watched));
        QTimer::singleShot(0, this, [this, window] {
            if (window && window->isVisible() && m_pending)
                showIn(window);
        });
    }
    return QObject::eventFilter(watched, event);
}

void SaveFailureNotice::showIn(QWidget* window)
{
    if (!m_pending)
        return;
    const QString message = *m_pending;
    m_pending.reset();
    if (m_box) {
        // One notice at a time: a later failure only updates its details.
        m_box->setInformativeText(message);
        return;
    }
    m_box = new QMessageBox(QMessageBox::Warning, title, AppModel::settingsNotSavedText, QMessageBox::Ok, window);
    m_box->setInformativeText(message);
    m_box->setWindowModality(Qt::WindowModal);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->open();
}
