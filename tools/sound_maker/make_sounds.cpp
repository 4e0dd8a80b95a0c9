// Synthesises the game's own short sounds and writes them as Ogg Vorbis files
// into the folder given (media/sounds/ in the repository):
//   zk_make_sounds <folder>
// The sounds are plain tones, sweeps and noise bursts shaped by envelopes, so
// the files are small and the same every run.
#include "ogg_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

struct Voice
{
    double startHz;
    double endHz;
    double level;
    double noise; // share of white noise mixed in, 0..1
};

// A mono sound of `seconds`: each voice sweeps exponentially from its start to
// its end frequency; a short attack and an exponential decay shape the whole.
std::vector<std::int16_t> synthesise(double seconds, const std::vector<Voice>& voices, double decay)
{
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    std::vector<double> phase(voices.size(), 0.0);
    std::uint32_t seed = 0x2545f491u;
    const int attack = kRate / 400;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / frames;
        double envelope = std::exp(-decay * t);
        if (i < attack)
            envelope *= static_cast<double>(i) / attack;
        if (frames - i < attack)
            envelope *= static_cast<double>(frames - i) / attack;
        double value = 0.0;
        for (std::size_t v = 0; v < voices.size(); ++v) {
            const Voice& voice = voices[v];
            const double hz = voice.startHz * std::pow(voice.endHz / voice.startHz, t);
            phase[v] += kTwoPi * hz / kRate;
            seed = seed * 1664525u + 1013904223u;
            const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            value += voice.level * ((1.0 - voice.noise) * std::sin(phase[v]) + voice.noise * white);
        }
        value = std::tanh(value * envelope * 1.2) * 0.8;
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(value * 32767.0));
    }
    return out;
}

// A seamless loop of `seconds`: a soft chord whose every partial makes a
// whole number of cycles in the loop, each swelling and fading a whole
// number of times, so the end joins the start without a click.
std::vector<std::int16_t> synthesiseLoop(int seconds, const std::vector<double>& hz, double level)
{
    const int frames = seconds * kRate;
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0.0;
        for (std::size_t v = 0; v < hz.size(); ++v) {
            const double cycles = std::round(hz[v] * seconds) / seconds;
            const double swell = 0.6 + 0.4 * std::sin(kTwoPi * (v + 1) * t / seconds + v);
            value += swell * std::sin(kTwoPi * cycles * t) / static_cast<double>(v + 1);
        }
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(std::tanh(value * level) * 0.6 * 32767.0));
    }
    return out;
}

bool writeSound(const std::string& folder, const std::string& name, const std::vector<std::int16_t>& samples)
{
    const std::string bytes = ZKTools::encodeOggVorbis(samples, 1, kRate, 0.2f, 0x4f4d4252u);
    const std::string path = folder + "/" + name + ".ogg";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (bytes.empty() || !out) {
        std::fprintf(stderr, "zk_make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_make_sounds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // A short bright tick for buttons.
    ok &= writeSound(folder, "button_clicked", synthesise(0.07, {{1800, 1400, 0.6, 0.15}, {3600, 2800, 0.2, 0.0}}, 9.0));
    // A dull falling double buzz for a click that selects nothing.
    ok &= writeSound(folder, "wrong_click", synthesise(0.22, {{220, 150, 0.6, 0.05}, {233, 159, 0.4, 0.05}}, 4.0));
    // A soft thud for a click outside the chips.
    ok &= writeSound(folder, "click_miss", synthesise(0.12, {{330, 260, 0.6, 0.1}}, 6.0));
    // A crackle for a broken tile.
    ok &= writeSound(folder, "tile_destroy", synthesise(0.18, {{900, 500, 0.4, 0.7}, {1200, 700, 0.3, 0.3}}, 5.0));
    // Rising chimes for combos of 3 to 11 chips, a whole tone apart.
    for (int combo = 3; combo <= 11; ++combo) {
        const double base = 523.25 * std::pow(2.0, (combo - 3) * 2.0 / 12.0);
        ok &= writeSound(folder, "combo" + std::to_string(combo),
                         synthesise(0.3, {{base, base, 0.5, 0.0}, {base * 2.0, base * 2.0, 0.2, 0.0},
                                          {base * 3.0, base * 3.0, 0.1, 0.0}},
                                    5.0));
    }
    // The level's ambient loop: a quiet chord in A minor.
    ok &= writeSound(folder, "game_level_ambient_sound_1",
                     synthesiseLoop(6, {110.0, 164.81, 220.0, 261.63, 329.63}, 0.35));
    // The granted moves or seconds flying into the counter: a bright rising sparkle.
    ok &= writeSound(folder, "flight_silver_star_the_level",
                     synthesise(0.4, {{880, 1760, 0.45, 0.0}, {1320, 2640, 0.2, 0.05}, {2640, 3520, 0.1, 0.2}}, 4.0));
    // A group fusing into a bonus chip: a quick rising whoosh closing on a bright chime.
    ok &= writeSound(folder, "fusion_chip_effect",
                     synthesise(0.45, {{330, 1320, 0.4, 0.25}, {660, 2640, 0.25, 0.0}, {1567.98, 1567.98, 0.2, 0.0}},
                                3.5));
    // The comet bonus's meteor: a falling roar with a rumble under it.
    ok &= writeSound(folder, "comet_bonus",
                     synthesise(0.9, {{1400, 180, 0.35, 0.6}, {220, 60, 0.45, 0.2}}, 3.0));
    // The light bonus's bolt: a sharp crack fading into a buzz.
    ok &= writeSound(folder, "light_bonus",
                     synthesise(0.5, {{4200, 900, 0.4, 0.8}, {120, 110, 0.3, 0.1}}, 6.0));
    return ok ? 0 : 1;
}
