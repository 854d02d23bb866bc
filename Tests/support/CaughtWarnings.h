#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The messages a filter picks (Qt's warnings, mostly), gathered while one
// of these lives. One at a time.
class CaughtWarnings
{
public:
    using Filter = std::function<bool(QtMsgType, const QMessageLogContext&, const QString&)>;

    explicit CaughtWarnings(Filter wanted)
    {
        s_wanted = std::move(wanted);
        s_seen.clear();
        m_previous = qInstallMessageHandler(&CaughtWarnings::record);
    }
    ~CaughtWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_wanted = {};
    }
    CaughtWarnings(const CaughtWarnings&) = delete;
    CaughtWarnings& operator=(const CaughtWarnings&) = delete;

    const QStringList& seen() const { return s_seen; }

    // Qt's own complaints about network replies ("QNetworkReply…" in the text).
    static bool aboutNetworkReplies(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        return message.contains(QLatin1String("QNetworkReply"));
    }
    // The warnings of one logging category.
    static Filter inCategory(QByteArray category)
    {
        return [category](QtMsgType type, const QMessageLogContext& context, const QString&) {
            return type == QtWarningMsg && context.category && QByteArray(context.category) == category;
        };
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_wanted && s_wanted(type, context, message))
            s_seen.append(message);
    }

    static inline Filter s_wanted;
    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};
