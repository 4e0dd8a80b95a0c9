// Tutorial sequence files of any shape, read as the game reads its own at
// start-up: every "lessons" entry made into its lesson by the game's lesson
// factory, then the sequence reset and its saved index written and read
// back. A file that does not load or run stops the game by design (the
// fatal "<name> file not found!"), so the harness first runs the input under
// an instruction budget and keeps only inputs that load; those are then read
// without a budget.
#include "animationeditor/vector_stream.h"
#include "application.h"
#include "file_system.h"
#include "fuzz_support.h"
#include "lua_budget.h"
#include "lua_script_2.h"
#include "tutorial/tutorial_lesson_factory.h"
#include "tutorial/tutorial_sequence.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (ZKFuzz::skippedLuaChunk(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    static ZK::FileSystem* fileSystem = [] {
        mediaRoot = ZKFuzz::scratchFolder() + "/";
        return new ZK::FileSystem();
    }();
    ZKFuzz::writeInput("sequence.lua", data, size);
    fileSystem->setFileLocation("fuzz_sequence_lua", "/sequence.lua", "default");
    {
        ZK::LuaScript check;
        ZKFuzz::boundLuaState(check.getState());
        if (!check.load("fuzz_sequence_lua", "default"))
            return 0;
    }
    TutorialSequence sequence("fuzz_sequence_lua", createTutorialLesson);
    sequence.reset();
    std::vector<char> blob;
    AE::VectorStream out(blob);
    sequence.save(out);
    AE::VectorStream in(blob);
    sequence.load(in);
    return 0;
}
