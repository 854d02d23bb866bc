/*
 * Builds XSETTINGS lists byte by byte and checks that XSettings::integer finds an integer by name
 * in either byte order, and gives nullopt for another type, a missing name or damaged bytes.
 * ListWriter begins with a 12-byte header and appends one record per setting. The setting looked
 * for stands last, so the reader must measure the records before it correctly.
 */
#include "Tarvo/App/XSettings.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Writes an XSETTINGS list the way a settings daemon does.
class ListWriter
{
public:
    explicit ListWriter(bool bigEndian) : m_big(bigEndian)
    {
        m_bytes.append(char(bigEndian ? 1 : 0));
        m_bytes.append(3, '\0');
        card32(7); // serial
        // The count sits at offset 8, after the order byte, three pad bytes and the serial. It
        // stays zero until bytes() fills it in.
        m_countAt = m_bytes.size();
        card32(0);
    }

    ListWriter& integer(const QByteArray& name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        return *this;
    }
    ListWriter& string(const QByteArray& name, const QByteArray& value)
    {
        header(1, name);
        card32(quint32(value.size()));
        padded(value);
        return *this;
    }
    ListWriter& color(const QByteArray& name)
    {
        header(2, name);
        // A colour is four 16-bit channels with no length field, so a reader must know its size to
        // step over it.
        m_bytes.append(8, '\x11');
        return *this;
    }
    QByteArray bytes() const
    {
        // The count goes into a copy, so the writer can take more settings afterwards.
        QByteArray b = m_bytes;
        const quint32 n = m_count;
        for (int i = 0; i < 4; ++i)
            b[m_countAt + i] = char(m_big ? (n >> (24 - 8 * i)) & 0xff : (n >> (8 * i)) & 0xff);
        return b;
    }

private:
    void header(int type, const QByteArray& name)
    {
        ++m_count;
        m_bytes.append(char(type));
        m_bytes.append('\0');
        // The length field holds the unpadded size: 13 for "Net/ThemeName", though the name takes
        // 16 bytes.
        const quint16 n = quint16(name.size());
        if (m_big) {
            m_bytes.append(char(n >> 8));
            m_bytes.append(char(n & 0xff));
        } else {
            m_bytes.append(char(n & 0xff));
            m_bytes.append(char(n >> 8));
        }
        padded(name);
        card32(1); // last-change serial
    }
    void padded(const QByteArray& text)
    {
        m_bytes.append(text);
        // The outer % 4 turns 4 into 0 for text that already fits: 13 bytes get 3 zeros, 20 bytes
        // get none.
        m_bytes.append((4 - text.size() % 4) % 4, '\0');
    }
    void card32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char(m_big ? (v >> (24 - 8 * i)) & 0xff : (v >> (8 * i)) & 0xff));
    }

    bool m_big;
    QByteArray m_bytes;
    qsizetype m_countAt = 0;
    quint32 m_count = 0;
};

const QByteArray kAnimations = QByteArrayLiteral("Gtk/EnableAnimations");

TEST(XSettings, FindsTheIntegerPastOtherSettingsInEitherByteOrder)
{
    for (const bool big : {false, true}) {
        const QByteArray list = ListWriter(big)
                                    .string("Net/ThemeName", "Adwaita-dark")
                                    .color("Gtk/Color")
                                    .integer("Xft/DPI", 98304)
                                    .integer(kAnimations, 0)
                                    .bytes();
        // A stored 0 must stay distinct from "not found".
        EXPECT_EQ(XSettings::integer(list, kAnimations), 0) << big;
        EXPECT_EQ(XSettings::integer(list, "Xft/DPI"), 98304) << big;
        EXPECT_EQ(XSettings::integer(list, "Net/ThemeName"), std::nullopt) << big; // a string
        EXPECT_EQ(XSettings::integer(list, "Gtk/Missing"), std::nullopt) << big;
    }
}

TEST(XSettings, MalformedListsGiveNoValue)
{
    const QByteArray good = ListWriter(false).string("Net/ThemeName", "Adwaita").integer(kAnimations, 1).bytes();
    // Proves the undamaged list readable, so the failures below come from the damage alone.
    ASSERT_EQ(XSettings::integer(good, kAnimations), 1);

    QByteArray hugeString = good;
    // The string's length field (after header 12, type/pad/name-length 4, name 16, serial 4).
    hugeString[36] = '\xff';
    // In little-endian order the field now reads 0x7fffffff, where adding padding or an offset in
    // signed 32-bit arithmetic would overflow.
    hugeString[37] = '\xff';
    hugeString[38] = '\xff';
    hugeString[39] = '\x7f';
    QByteArray unknownType = good;
    // The size of an unknown type is unknown, so the valid integer behind it cannot be reached.
    unknownType[12] = '\x09';
    const QByteArray cases[] = {
        QByteArray(),
        good.left(11),
        good.left(good.size() - 2), // the value cut short
        hugeString,
        unknownType,
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(XSettings::integer(bytes, kAnimations), std::nullopt) << bytes.toHex().constData();
}

} // namespace
