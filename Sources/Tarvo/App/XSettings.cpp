/*
 * Looks up one integer in an XSETTINGS byte list by walking its entries from the start. Entries
 * vary in length, so each one before the match must be read or skipped in full to find the next.
 * Reader holds the position and refuses to pass the end of the data, and a refusal ends the lookup
 * with no value.
 */
#include "Tarvo/App/XSettings.h"

namespace {

enum : quint8 { kInteger = 0, kString = 1, kColor = 2 };

// A cursor over the property bytes in the byte order the list declares.
class Reader
{
public:
    Reader(const QByteArray& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    bool skip(qsizetype n)
    {
        // Comparing with the bytes left, not adding n to the position, keeps a huge n from
        // overflowing.
        if (n < 0 || n > m_bytes.size() - m_at)
            return false;
        m_at += n;
        return true;
    }

    std::optional<quint32> card(int width)
    {
        if (m_bytes.size() - m_at < width)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order: bytes 01 02 give 258 when
            // big-endian and 513 when little-endian.
            const quint32 byte = quint8(m_bytes.at(m_at + (m_bigEndian ? i : width - 1 - i)));
            value = (value << 8) | byte;
        }
        m_at += width;
        return value;
    }

    std::optional<QByteArray> text(qsizetype length)
    {
        if (length < 0 || length > m_bytes.size() - m_at)
            return std::nullopt;
        QByteArray t = m_bytes.mid(m_at, length);
        m_at += length;
        // The padding must be present as well, even after the last text.
        if (!skip(padding(length)))
            return std::nullopt;
        return t;
    }

    // Length 5 gives 3 and length 8 gives 0; the outer remainder turns a 4 into 0.
    static qsizetype padding(qsizetype length) { return (4 - length % 4) % 4; }

private:
    const QByteArray& m_bytes;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

} // namespace

std::optional<qint32> XSettings::integer(const QByteArray& property, const QByteArray& name)
{
    if (property.size() < 12)
        return std::nullopt;
    Reader r(property, property.at(0) != 0);
    if (!r.skip(4) || !r.card(4)) // byte order and padding, serial
        return std::nullopt;
    const std::optional<quint32> count = r.card(4);
    if (!count)
        return std::nullopt;

    // A count larger than the data holds is harmless, as the first read past the end returns.
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint32> type = r.card(1);
        if (!type || !r.skip(1))
            return std::nullopt;
        const std::optional<quint32> nameLength = r.card(2);
        if (!nameLength)
            return std::nullopt;
        const std::optional<QByteArray> settingName = r.text(*nameLength);
        if (!settingName || !r.card(4)) // last-change serial
            return std::nullopt;

        switch (*type) {
        case kInteger: {
            const std::optional<quint32> value = r.card(4);
            if (!value)
                return std::nullopt;
            // The cast restores the sign: 0xFFFFFFFF becomes -1.
            if (*settingName == name)
                return qint32(*value);
            break;
        }
        case kString: {
            const std::optional<quint32> length = r.card(4);
            if (!length || !r.text(qsizetype(*length)))
                return std::nullopt;
            // The name matched but the type is wrong, so the search stops without looking at later
            // entries.
            if (*settingName == name)
                return std::nullopt;
            break;
        }
        case kColor:
            if (!r.skip(8))
                return std::nullopt;
            if (*settingName == name)
                return std::nullopt;
            break;
        default:
            return std::nullopt; // an unknown type has an unknown length
        }
    }
    return std::nullopt;
}
