#pragma once

#include <functional>

// One playing sound file, a looping bed or a one-shot cue. The engine owns its
// players and drives their volume; the real one sits on QSoundEffect, tests
// hand in their own.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Loop without end, or play once.
    virtual void setLooping(bool looping) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void play() = 0;
    // Silences the sound and lets go of the audio stream until the next play().
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Whether play() was the last of play(), pause() and stop().
    virtual bool isPlaying() const = 0;
    // Length of the sound once through, in seconds.
    virtual double duration() const = 0;

    // Called (at most once, on the main thread) when the sound turns out to be
    // unplayable after the player was made.
    virtual void setFailureHandler(std::function<void()> handler) = 0;
};
