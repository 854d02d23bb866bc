/*
 * Looks up chosen translations in a compiled gettext catalogue held in memory. read loads the
 * whole file and hands the bytes to parse, which picks the byte order from the first four bytes
 * and takes the entry count and two table positions from the header. It then walks both tables
 * side by side: entry i of one holds an id, entry i of the other its text. An entry that points
 * outside the data ends the walk, and what was found before it is still returned.
 */
#include "Tarvo/Weather/MessageCatalog.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace {

constexpr quint32 magic = 0x950412de;
constexpr quint32 swappedMagic = 0xde120495;

} // namespace

QHash<QByteArray, QString> MessageCatalog::read(const QString& path, const QSet<QByteArray>& ids)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll(), ids);
}

QHash<QByteArray, QString> MessageCatalog::parse(const QByteArray& data, const QSet<QByteArray>& ids)
{
    const auto size = quint64(data.size());
    if (size < 20)
        return {};
    quint32 first = 0;
    std::memcpy(&first, data.constData(), 4);
    if (first != magic && first != swappedMagic)
        return {};
    const bool swap = first == swappedMagic;
    // Every number is checked against the file's size before it is used.
    auto word = [&](quint64 offset) -> std::optional<quint32> {
        if (offset + 4 > size)
            return std::nullopt;
        quint32 value = 0;
        std::memcpy(&value, data.constData() + offset, 4);
        return swap ? qbswap(value) : value;
    };
    auto string = [&](quint64 table, quint32 index) -> std::optional<QByteArray> {
        const std::optional<quint32> length = word(table + quint64(index) * 8);
        const std::optional<quint32> offset = word(table + quint64(index) * 8 + 4);
        // The sum is taken in 64 bits, so two large 32-bit numbers cannot wrap round to a small
        // one and pass.
        if (!length || !offset || quint64(*offset) + *length > size)
            return std::nullopt;
        return QByteArray(data.constData() + *offset, qsizetype(*length));
    };

    const std::optional<quint32> count = word(8);
    const std::optional<quint32> originals = word(12);
    const std::optional<quint32> translations = word(16);
    if (!count || !originals || !translations)
        return {};
    QHash<QByteArray, QString> result;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<QByteArray> id = string(*originals, i);
        if (!id)
            break;
        // Tested before the text is read, so a bad text position matters only for a wanted id.
        if (!ids.contains(*id))
            continue;
        const std::optional<QByteArray> text = string(*translations, i);
        if (!text)
            break;
        // Plural forms follow the first after a NUL; a name has only one.
        const qsizetype end = text->indexOf('\0');
        const QString translated = QString::fromUtf8(end < 0 ? *text : text->left(end));
        // An untranslated gettext entry has an empty text; it is left out rather than returned as
        // an empty name.
        if (!translated.isEmpty())
            result.insert(*id, translated);
    }
    return result;
}
