#include "single_instance.h"

#include "timing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ZK::Platform {

namespace {

constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The one hold of this process, reachable from signal handlers and fork: plain
// descriptors and a fixed buffer, taken over by exchange so that only one
// caller closes them.
std::atomic<int> gHeldLockFd{-1};
std::atomic<int> gHeldListenFd{-1};
std::atomic<const SingleInstance*> gHolder{nullptr};
char gHeldSocketPath[kMaxSocketPath + 1] = {};

void closeHeldInForkedChild()
{
    // The child holds nothing: it neither keeps the descriptors nor removes
    // the parent's socket when it ends.
    gHolder.store(nullptr);
    const int listenFd = gHeldListenFd.exchange(-1);
    if (listenFd >= 0)
        close(listenFd);
    const int lockFd = gHeldLockFd.exchange(-1);
    if (lockFd >= 0)
        close(lockFd);
}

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
    if (mHolder) {
        // Unless already given up (and perhaps held anew by another object).
        if (gHolder.load() == this)
            releaseSingleInstance();
        return;
    }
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
    // The first holder of the process is the one a fatal error gives up.
    int none = -1;
    if (gHeldLockFd.compare_exchange_strong(none, mLockFd)) {
        mHolder = true;
        gHolder.store(this);
        const std::size_t length = std::min(mSocketPath.size(), kMaxSocketPath);
        std::memcpy(gHeldSocketPath, mSocketPath.c_str(), length);
        gHeldSocketPath[length] = '\0';
        static const bool childHandlerSet = pthread_atfork(nullptr, nullptr, &closeHeldInForkedChild) == 0;
        (void)childHandlerSet;
    }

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
    if (mHolder)
        gHeldListenFd.store(mListenFd);
    return false;
}

bool SingleInstance::takeRaiseRequest()
{
    if (mListenFd < 0)
        return false;
    // Given up by releaseSingleInstance: the descriptor is no longer ours.
    if (mHolder && gHolder.load() != this)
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

void releaseSingleInstance()
{
    // The socket goes before the lock: once the lock is free a new start may
    // make its own socket at the same path.
    gHolder.store(nullptr);
    const int listenFd = gHeldListenFd.exchange(-1);
    if (listenFd >= 0) {
        unlink(gHeldSocketPath);
        close(listenFd);
    }
    const int lockFd = gHeldLockFd.exchange(-1);
    if (lockFd >= 0)
        close(lockFd);
}

} // namespace ZK::Platform
