#include "support/fatal_answer.h"

#include "platform/message_box.h"

#include <cstdio>

namespace ZKTest {

void answerFatalWithCancel()
{
    ZK::Platform::setMessageBoxHook([](const std::string& text, const std::string&) {
        std::fprintf(stderr, "%s", text.c_str());
        return ZK::Platform::MessageBoxResult::Cancel;
    });
}

} // namespace ZKTest
