// Zip packages of any shape: damaged directories and data give null files or
// negative reads, never a crash.
#include "fuzz_support.h"
#include "zip_reader.h"

#include <minizip/unzip.h>

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = ZKFuzz::writeInput("data.zip", data, size);
    // The entry names, listed with minizip itself.
    std::vector<std::string> names;
    if (unzFile handle = unzOpen64(path.c_str())) {
        int status = unzGoToFirstFile(handle);
        while (status == UNZ_OK && names.size() < 32) {
            char name[256] = {};
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(handle, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            names.push_back("/" + std::string(name));
            status = unzGoToNextFile(handle);
        }
        unzClose(handle);
    }
    names.push_back("/absent");
    ZK::ZipReader reader(path);
    char buffer[4096];
    for (const std::string& name : names) {
        std::unique_ptr<ZK::File> file(reader.open(name));
        if (!file)
            continue;
        // Bounded: a damaged entry may claim more than it holds.
        for (int total = 0; total < (1 << 22);) {
            const int got = file->read(buffer, sizeof(buffer));
            if (got <= 0)
                break;
            total += got;
        }
    }
    return 0;
}
