#pragma once

namespace ZKTest {

// Makes the fatal-error box print its text to stderr and answer Cancel, so a
// fatal error ends the process with exit code 255 (for death tests).
void answerFatalWithCancel();

} // namespace ZKTest
