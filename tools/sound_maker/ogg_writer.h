#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZKTools {

// Encodes interleaved 16-bit samples (frames x channels values) as an Ogg
// Vorbis stream of the given quality (-0.1 .. 1.0) and returns the file's bytes.
// The stream decodes to exactly the number of frames given. Empty on an
// encoder failure (for example a channel count the encoder refuses).
std::string encodeOggVorbis(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                            float quality = 0.3f, std::uint32_t serial = 0x5a4b);

// A sine tone: frames x channels interleaved samples; each channel gets its own
// pitch (frequency x (1 + channel / 2)), with short linear fades at both ends.
std::vector<std::int16_t> synthesiseTone(int frames, int channels, int rate, double frequency,
                                         double amplitude = 0.5);

} // namespace ZKTools
