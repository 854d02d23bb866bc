#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Qt's own complaints about network replies ("QNetworkReply…" in the text),
// gathered while one of these lives. One at a time.
class NetworkWarnings
{
public:
    NetworkWarnings()
    {
        s_seen.clear();
        m_previous = qInstallMessageHandler(&NetworkWarnings::record);
    }
    ~NetworkWarnings() { qInstallMessageHandler(m_previous); }
    NetworkWarnings(const NetworkWarnings&) = delete;
    NetworkWarnings& operator=(const NetworkWarnings&) = delete;

    const QStringList& seen() const { return s_seen; }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (message.contains(QLatin1String("QNetworkReply")))
            s_seen.append(message);
    }

    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};
