/*
 * Reads the sound format and the place of the samples from a RIFF/WAVE file without loading the
 * samples. The reader checks the 12-byte file header, walks the chunks up to the samples, then
 * judges the collected values in one test at the end. Two helpers put little-endian numbers
 * together byte by byte, so the host's byte order does not matter.
 */
#include "Tarvo/Sound/WaveInfo.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

quint32 le32(const char* p)
{
    // Without quint8, a byte of 0x80 or more would be sign-extended where char is signed.
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16
        | quint32(quint8(p[3])) << 24;
}

quint16 le16(const char* p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

} // namespace

std::optional<WaveInfo> WaveInfo::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    char riff[12];
    if (file.read(riff, 12) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;

    WaveInfo info;
    bool haveFormat = false;
    const qint64 fileSize = file.size();
    // Walk the chunks; a broken size can only move forward, so this ends.
    qint64 at = 12;
    while (at + 8 <= fileSize) {
        char head[8];
        if (!file.seek(at) || file.read(head, 8) != 8)
            return std::nullopt;
        const qint64 size = le32(head + 4);
        if (memcmp(head, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || file.read(fmt, 16) != 16)
                return std::nullopt;
            info.formatTag = le16(fmt);
            info.channels = le16(fmt + 2);
            info.sampleRate = int(le32(fmt + 4));
            info.bitsPerSample = le16(fmt + 14);
            haveFormat = true;
        } else if (memcmp(head, "data", 4) == 0) {
            if (!haveFormat)
                return std::nullopt;
            info.dataOffset = at + 8;
            // A size beyond the end of the file is cut: 1000 declared with 600 left gives 600.
            info.dataBytes = std::min(size, fileSize - info.dataOffset);
            break;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }

    const bool knownFormat = info.formatTag == 1 || info.formatTag == 0xFFFE
        || (info.formatTag == 3 && info.bitsPerSample == 32);
    const bool knownDepth = info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 24
        || info.bitsPerSample == 32;
    // frames() divides by the channels and the depth, so their checks must come first.
    if (!haveFormat || info.dataOffset == 0 || !knownFormat || !knownDepth || info.channels < 1
        || info.channels > 8 || info.sampleRate < 1000 || info.sampleRate > 384000 || info.frames() < 1)
        return std::nullopt;
    return info;
}
