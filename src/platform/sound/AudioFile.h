#pragma once
#include <string>

namespace korvel {

// What a sound file's headers say. Reads only the headers and, for Ogg, the
// last page; anything malformed gives ok = false.
struct AudioFileInfo {
    bool ok = false;
    enum class Format { None, Wav, OggVorbis } format = Format::None;
    int channels = 0;
    int sampleRate = 0;
    double lengthMs = 0;
};

AudioFileInfo probeAudioFile(const std::string& path);

}  // namespace korvel
