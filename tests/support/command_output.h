#pragma once
// Runs a shell command (a test's own, such as the Lua interpreter over a
// shipped file) and collects what it prints.
#include <cstdio>
#include <string>

namespace ZKTest {

// The command's standard output in `output`; the result is pclose's status
// (0 when the command ran and ended with 0), -1 when it could not start.
inline int runCommand(const std::string& command, std::string* output)
{
    output->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        *output += buffer;
    return pclose(pipe);
}

} // namespace ZKTest
