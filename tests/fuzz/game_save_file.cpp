// Reads arbitrary bytes as a save file: files outside the format are refused
// with -1, nothing is read or copied past the reader's buffers, and an
// accepted payload is the file minus its header.
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "platform_config.h"
#include "save_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_DATA_HOME", ZKFuzz::scratchFolder().c_str(), 1);
    // Platform code 1, read from a configuration of our own.
    mediaRoot = ZKFuzz::scratchFolder() + "/";
    const char config[] = "platformCode = 1\nmodes = {}";
    ZKFuzz::writeInput("platform_config.lua", reinterpret_cast<const uint8_t*>(config), sizeof config - 1);
    auto* fileSystem = new ZK::FileSystem();
    fileSystem->setFileLocation("platform_config_lua", "/platform_config.lua", "default");
    new PlatformConfig();
    std::string folder;
    if (!getSaveFolder(folder))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZKFuzz::writeInput("Nimbrook/Quillmora/input.dat", data, size);
    const int length = getSaveFileSize("input.dat");
    const bool outside = size < 8 || size - 8 > static_cast<size_t>(kMaxSavePayload);
    if (length != (outside ? -1 : static_cast<int>(size) - 8))
        __builtin_trap();
    // The exact buffer the callers give, and a one-byte one.
    std::vector<uint8_t> out(length > 0 ? length : 0);
    const int read = readSaveFile("input.dat", out.data(), static_cast<unsigned>(out.size()));
    if (read != -1 && (read != length || std::memcmp(out.data(), data + 8, out.size()) != 0))
        __builtin_trap();
    uint8_t one = 0;
    const int first = readSaveFile("input.dat", &one, 1);
    if (first != (read == -1 ? -1 : 1) || (first == 1 && one != data[8]))
        __builtin_trap();
    return 0;
}
