// The tests' own X display must serve a client that connects while the
// display's other clients come and go: with no window manager the game's
// first connection may be the only one left when a short-lived client of
// the test (a look at the window tree) leaves.
#include "support/game_process.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstddef>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A connection to the display's local socket, as Xlib makes one (the
// abstract name first, then the file), whose setup is not sent yet; -1 when
// none could be made.
int connectWithoutSetup(const std::string& display)
{
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte and is not terminated.
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.c_str(), path.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                                        (abstract ? 0 : 1));
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return fd;
        close(fd);
    }
    return -1;
}

// Sends the connection setup (no authorization, as Xlib does on a display
// without access control) and reads the first byte of the server's answer:
// 1 for success; -1 when the connection was closed or no answer came.
int finishSetup(int fd)
{
    // Byte order 'l' (least significant byte first), protocol 11.0, no
    // authorization name or data, padding.
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
        return -1;
    pollfd answer{fd, POLLIN, 0};
    if (poll(&answer, 1, 60000) != 1)
        return -1;
    unsigned char first = 0;
    return recv(fd, &first, 1, 0) == 1 ? first : -1;
}

// A client the server has taken but whose setup it has not read yet is
// served once its setup comes, though the display's last other client left
// in between.
TEST(VirtualDisplayTest, AClientInItsSetupWhenTheLastOtherLeavesIsServed)
{
    const ZKTest::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << display.failure();
    const int waiting = connectWithoutSetup(display.name());
    ASSERT_GE(waiting, 0) << "no connection to " << display.name();
    // The server takes connections in the order they come: once this client
    // is set up, it has taken the one above.
    Display* other = XOpenDisplay(display.name().c_str());
    ASSERT_NE(other, nullptr);
    XCloseDisplay(other);
    // A client set up after the other one left: by then the server has seen
    // it leave (and a server that resets at that has closed the first one).
    Display* later = XOpenDisplay(display.name().c_str());
    EXPECT_NE(later, nullptr);
    const int answer = finishSetup(waiting);
    close(waiting);
    if (later != nullptr)
        XCloseDisplay(later);
    EXPECT_EQ(answer, 1) << "the server did not serve the client (1 is success, -1 a closed connection)";
}

} // namespace
