#pragma once
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class Clock;

// What the sound manager needs from an audio output. Handles are small
// positive integers; 0 means none. All calls come from the main thread.
class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    virtual std::string name() const = 0;
    virtual bool silent() const = 0;

    // Decodes or opens a file (absolute path). Returns a data handle and its
    // length in ms, or 0 when the file is no playable sound. short_ asks for a
    // fully decoded copy (effects that may overlap).
    virtual int load(const std::string& path, bool short_, double& lengthMs) = 0;
    virtual void unload(int data) = 0;

    // Starts a playback of loaded data; 0 when no voice is free. Playbacks
    // with notify set are reported by takeFinished when they end by themselves.
    virtual int play(int data, double volume, double pan, bool notify) = 0;
    virtual void stop(int playback) = 0;  // ends it without a report
    virtual void pause(int playback) = 0;
    virtual void resume(int playback) = 0;
    virtual bool paused(int playback) const = 0;
    virtual double positionMs(int playback) const = 0;

    // Notifying playbacks that reached their end since the last call, in the
    // order they ended; they are forgotten.
    virtual std::vector<int> takeFinished() = 0;
};

// The backend that plays nothing but keeps time on the given clock.
std::unique_ptr<SoundBackend> makeSilentBackend(const Clock& clock);
// SDL_mixer on the default audio driver, else the dummy driver; nullptr
// when neither opens.
std::unique_ptr<SoundBackend> makeMixerBackend();

}  // namespace korvel
