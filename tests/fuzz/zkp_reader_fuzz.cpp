// Pack archives of any shape: the reader must refuse what does not fit and
// never read outside the file; an entry read whole costs no more than the
// archive holds.
#include "file_system.h"
#include "fuzz_support.h"
#include "memory_manager.h"
#include "zkp_reader.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty table is a deliberate fatal error of the format; not a finding.
    if (size >= 12 && data[8] == 0 && data[9] == 0 && data[10] == 0 && data[11] == 0)
        return 0;
    if (!ZK::MemoryManager::hasInstance())
        ZK::MemoryManager::createInstance();
    ZK::MemoryManager* memory = ZK::MemoryManager::getInstance();
    const std::string path = ZKFuzz::writeInput("data.zkp", data, size);
    ZK::ZKPReader reader(path);
    if (!reader.isLoaded())
        return 0;
    const ZK::ZKPHashTable* table = reader.getTable();
    char buffer[512];
    for (std::uint32_t slot = 0; slot < table->getCount() && slot < 64; ++slot) {
        std::unique_ptr<ZK::File> file(reader.open(table->getSlot(slot).name));
        if (!file)
            continue;
        auto* view = static_cast<ZK::ZKPFile*>(file.get());
        int got;
        while ((got = view->read(buffer, sizeof(buffer))) > 0) {
        }
        view->seek(view->getSize() / 2);
        view->read(buffer, sizeof(buffer));

        std::unique_ptr<ZK::File> again(reader.open(table->getSlot(slot).name));
        if (!again)
            std::abort(); // it opened a moment ago
        const std::size_t before = memory->getRamBytes();
        std::unique_ptr<char[]> whole(ZK::readWholeFile(again.get()));
        const std::size_t after = memory->getRamBytes();
        if (after > before + size + 64 || (whole && whole[again->getSize()] != '\0'))
            std::abort();
    }
    std::unique_ptr<ZK::File> absent(reader.open("/not/in/the/pack"));
    return 0;
}
