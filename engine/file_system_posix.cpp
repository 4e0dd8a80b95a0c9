/*
 * Wraps the POSIX calls the content readers use to check, open and read files. Failures come back
 * as false or -1, and open and pread are retried when a signal interrupts them, so EINTR is not
 * reported to callers.
 */
#include "file_system_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZK {

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::int64_t getRegularFileSize(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

int openForReading(const std::string& path)
{
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

void closeDescriptor(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

std::int64_t readAt(int descriptor, void* buffer, std::int64_t count, std::int64_t offset)
{
    // A negative count must stop here: cast to size_t it would become a huge length.
    if (descriptor < 0 || count < 0 || offset < 0)
        return -1;
    ssize_t got;
    do {
        got = ::pread(descriptor, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return static_cast<std::int64_t>(got);
}

} // namespace ZK
