#include "support/fatal_answer.h"

#include "platform/message_box.h"
#include "support/temp_dir.h"

#include <cstdio>

namespace ZKTest {

void answerFatalWithCancel()
{
    ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string&) {
        std::fprintf(stderr, "%s", text.c_str());
        // Cancel ends the process at once (_exit, no exit handlers): the
        // temporary folders it made go now.
        removeTempDirsOfThisProcess();
        return ZK::Platform::MessageBoxResult::Cancel;
    });
}

} // namespace ZKTest
