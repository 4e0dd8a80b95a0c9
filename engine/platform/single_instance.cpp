#include "single_instance.h"

#include "timing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZK::Platform {

namespace {

constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

std::string runtimeFolderPath(const std::string& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info{};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) {
        std::string path = std::string(runtime) + "/" + name + ".instance";
        if (path.size() + 5 <= kMaxSocketPath)
            return path;
    }
    return "/tmp/" + name + "-" + std::to_string(getuid()) + ".instance";
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.size() > kMaxSocketPath)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects to the running instance and asks for its window. False when no one
// listens (yet).
bool sendRaiseRequest(const std::string& path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        static const char kRequest[] = "raise\n";
        sent = send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) >= 0;
    }
    close(fd);
    return sent;
}

} // namespace

SingleInstance::SingleInstance(const std::string& name)
    : mSocketPath(runtimeFolderPath(name)), mLockPath(mSocketPath + ".lock")
{
}

SingleInstance::~SingleInstance()
{
    if (mListenFd >= 0) {
        close(mListenFd);
        unlink(mSocketPath.c_str());
    }
    if (mLockFd >= 0)
        close(mLockFd);
}

bool SingleInstance::findRunningInstance()
{
    if (mLockFd >= 0)
        return false;
    const int lockFd = open(mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        // Another process holds the lock. It listens once its start is past the
        // lock; give it a moment before giving up on the request.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (sendRaiseRequest(mSocketPath))
                break;
            sleepMilliseconds(20);
        }
        return true;
    }
    mLockFd = lockFd;

    // We are the one instance: a socket file left by a crashed run goes.
    unlink(mSocketPath.c_str());
    sockaddr_un address;
    if (!fillAddress(mSocketPath, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const mode_t oldMask = umask(0077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(oldMask);
    if (!bound || listen(fd, 4) != 0) {
        close(fd);
        return false;
    }
    mListenFd = fd;
    return false;
}

bool SingleInstance::takeRaiseRequest()
{
    if (mListenFd < 0)
        return false;
    bool requested = false;
    for (;;) {
        const int client = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        requested = true;
        close(client);
    }
    return requested;
}

} // namespace ZK::Platform
