#pragma once
// Shared by the fuzz targets: a scratch file the input is written to.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ZKFuzz {

// A folder of this process under the temporary folder, made once and removed
// when the fuzzer ends its run (libFuzzer keeps a crash's input itself).
inline const std::string& scratchFolder()
{
    // Never destroyed: the exit handler runs after static destructors.
    static const std::string* folder = [] {
        char pattern[] = "/tmp/zkfuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        const std::string* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

} // namespace ZKFuzz
