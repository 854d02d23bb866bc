#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// Reads a compiled gettext catalogue (a .mo file): the translations of the
// given message ids, skipping every other entry. A file that is missing,
// short or not a catalogue gives no translations.
class MessageCatalog
{
public:
    static QHash<QByteArray, QString> read(const QString& path, const QSet<QByteArray>& ids);
    // The same from the file's bytes.
    static QHash<QByteArray, QString> parse(const QByteArray& data, const QSet<QByteArray>& ids);
};
