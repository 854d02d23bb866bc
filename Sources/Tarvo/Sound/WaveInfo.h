#pragma once

#include <QString>

#include <optional>

// What the header of a RIFF/WAVE file says about its sound: enough to refuse a
// file the player could not play and to know how long a cue lasts.
struct WaveInfo
{
    int formatTag = 0; // 1 integer PCM, 3 floating point, 0xFFFE extensible
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataOffset = 0;
    qint64 dataBytes = 0;

    qint64 frames() const { return dataBytes / (qint64(channels) * (bitsPerSample / 8)); }
    double duration() const { return double(frames()) / sampleRate; }

    // No value unless the file is a readable WAVE file with PCM or float
    // samples the player understands and at least one frame of sound.
    static std::optional<WaveInfo> read(const QString& path);
};
