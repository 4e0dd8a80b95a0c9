// Arbitrary bytes as the main mode's blob of the profile file, read over a
// tree of two episodes of two parts of two or three levels. A blob that fails
// the stream leaves the mode as a fresh one; a blob that reads gives a
// position inside the tree and saves back to bytes that read and save the
// same again.
#include "animationeditor/vector_stream.h"
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "modes/main_mode.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kTree = R"(episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "p0", levels = { { file = "a" }, { file = "b" } } },
      { openMarker = "p1", levels = { { file = "c" }, { file = "d" }, { file = "e" } } } } },
  { mapScene = "m2", parts = {
      { openMarker = "p2", levels = { { file = "f" }, { file = "g" } } },
      { openMarker = "p3", levels = { { file = "h" }, { file = "i" }, { file = "j" } } } } },
}
)";

std::vector<char> saved(MainMode& mode)
{
    std::vector<char> bytes;
    AE::VectorStream stream(bytes);
    mode.save(stream);
    return bytes;
}

// True when the stream failed.
bool load(MainMode& mode, std::vector<char> bytes)
{
    AE::VectorStream stream(bytes);
    mode.load(stream);
    return stream.isFailed();
}

struct Modes
{
    Modes()
    {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        files = new ZK::FileSystem();
        ZKFuzz::writeInput("main_mode.lua", reinterpret_cast<const std::uint8_t*>(kTree), std::strlen(kTree));
        files->setFileLocation("main_mode_lua", "/main_mode.lua", "default");
        mode = new MainMode("");
        again = new MainMode("");
        fresh = saved(*mode);
    }
    ZK::FileSystem* files;
    MainMode* mode;
    MainMode* again;
    std::vector<char> fresh;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Modes modes;
    MainMode& mode = *modes.mode;
    if (load(mode, modes.fresh))
        __builtin_trap();
    const std::vector<char> input(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    if (load(mode, input)) {
        if (saved(mode) != modes.fresh)
            __builtin_trap();
        return 0;
    }
    if (mode.getPositionLevel() == nullptr)
        __builtin_trap();
    // The input's last bytes as the clock: any saved time against any now.
    int64_t now = 0;
    if (size >= 8)
        std::memcpy(&now, data + size - 8, 8);
    const int32_t restore = mode.getLifeRestoreTimeAt(now);
    if (mode.getLives() > 5 || (restore == -1) != (mode.getLives() == 5) || restore < -1)
        __builtin_trap();
    const std::vector<char> first = saved(mode);
    if (load(*modes.again, first) || saved(*modes.again) != first)
        __builtin_trap();
    return 0;
}
