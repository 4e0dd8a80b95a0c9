// Linked into every test program: a test program started by hand runs as it
// does under ctest, with no sound card, no display and no GPU needed. SDL
// draws off-screen, OpenAL Soft and SDL play to their null devices and GL is
// Mesa's software renderer. A variable the caller has set is kept.
#include <cstdlib>

namespace {

const bool gEnvironmentSet = [] {
    const char* const defaults[][2] = {
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"ALSOFT_DRIVERS", "null"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
    };
    for (const auto& entry : defaults)
        setenv(entry[0], entry[1], 0);
    return true;
}();

} // namespace
