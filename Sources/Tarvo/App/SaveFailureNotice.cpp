/*
 * Turns the settings store's failure signals into a warning box over a watched window. Each signal
 * becomes a notice for tell(), which holds it in m_pending and has showIn() display it at once if
 * a watched window is up. Otherwise it waits until watch() or eventFilter() finds a visible
 * window; showIn() clears it as it is displayed.
 */
#include "Tarvo/App/SaveFailureNotice.h"

#include "Tarvo/App/AppModel.h"
#include "Tarvo/Model/SettingsStore.h"

#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

const QString SaveFailureNotice::title = QStringLiteral("Settings Not Saved");
const QString SaveFailureNotice::setAsideTitle = QStringLiteral("Settings Could Not Be Read");
const QString SaveFailureNotice::setAsideText =
    QStringLiteral("Tarvo could not read its settings file and started with the default settings.");
const QString SaveFailureNotice::recordSetAsideText =
    QStringLiteral("Tarvo could not read its settings and started with the default settings.");

SaveFailureNotice::SaveFailureNotice(SettingsStore& store, QObject* parent) : QObject(parent)
{
    connect(&store, &SettingsStore::saveFailed, this,
            [this](const QString& message) { tell({title, AppModel::settingsNotSavedText, message}); });
    connect(&store, &SettingsStore::setAside, this, [this](const QString& keptAs) {
        tell({setAsideTitle, setAsideText, QStringLiteral("The old file was kept as %1.").arg(keptAs)});
    });
    connect(&store, &SettingsStore::recordSetAside, this, [this](const QString& file, const QString& key) {
        tell({setAsideTitle, recordSetAsideText,
              QStringLiteral("The old settings were kept in %1 under \"%2\".").arg(file, key)});
    });
}

SaveFailureNotice::~SaveFailureNotice()
{
    // The box is a child of the window it opened over, not of this object; if that window went
    // first, the QPointer is null and the delete does nothing.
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

void SaveFailureNotice::tell(const Notice& notice)
{
    // One notice is kept: a second one arriving before a window opens replaces the first.
    m_pending = notice;
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        // Qt counts a minimised window as visible, hence the separate test; destroyed windows read
        // as null.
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
            // By now the window may be gone or hidden, or another may have taken the notice.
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
    const Notice notice = *m_pending;
    m_pending.reset();
    if (m_box) {
        // One notice at a time: a later one takes its place.
        m_box->setWindowTitle(notice.title);
        m_box->setText(notice.text);
        m_box->setInformativeText(notice.details);
        return;
    }
    m_box = new QMessageBox(QMessageBox::Warning, notice.title, notice.text, QMessageBox::Ok, window);
    m_box->setInformativeText(notice.details);
    m_box->setWindowModality(Qt::WindowModal);
    // Closing destroys the box, which nulls m_box, so the next notice builds a new one.
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->open();
}
