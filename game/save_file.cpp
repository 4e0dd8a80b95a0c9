/*
 * Writes and reads checksummed files in the save folder, either at once or through a background
 * thread. writeSaveFileLater puts a copy of the payload in a queue keyed by file name; the writer
 * thread takes entries out under the mutex and passes them to writeSaveFile with the mutex
 * released. Readers first wait for that queue to empty, so a file is not read while a newer
 * version is still queued. The writer is started and stopped from the main thread, and without it
 * writeSaveFileLater writes directly. Failures on either thread go through one reporting function.
 */
#include "save_file.h"

#include "animationeditor/vector_stream.h"
#include "platform/user_data_path.h"
#include "platform_config.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kSaveSubFolder = "Nimbrook/Quillmora";
constexpr int kHeaderSize = 8;

// Needed because both the main thread and the save writer report failures; it guards gLastReport
// and keeps the lines whole.
std::mutex gReportMutex;
std::string gLastReport;

// One line on standard error. A failure that repeats itself (a save that
// fails the same way on every change) prints once, unless told otherwise.
void report(const std::string& line, bool repeat = false)
{
    std::lock_guard<std::mutex> lock(gReportMutex);
    // Just the latest line is remembered, so two different failures that take turns are both
    // printed every time.
    if (line == gLastReport && !repeat)
        return;
    gLastReport = line;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Why the save folder could not be had: the folder that was tried and the
// reason, found by walking its levels the way the folder maker does.
std::string describeMissingFolder()
{
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return "Save files are not written: neither XDG_DATA_HOME nor HOME names an absolute folder";
    const std::string folder = base + "/" + kSaveSubFolder + "/";
    // The search starts at 1 to pass over the root's slash, and the trailing slash makes the last
    // folder count too: "/data/Nimbrook/Quillmora/" is tried as "/data", "/data/Nimbrook" and
    // "/data/Nimbrook/Quillmora".
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        // A doubled slash in the base path yields a level such as "/data/", which was already
        // looked at as "/data".
        if (level.empty() || level.back() == '/')
            continue;
        struct stat info;
        if (stat(level.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return "Save files are not written to " + folder + ": " + level + " is not a folder";
            continue;
        }
        const int error = errno;
        if (error != ENOENT)
            return "Save files are not written to " + folder + ": " + level + ": " + std::strerror(error);
        // The walk really makes the missing levels, open to the owner alone, because trying is how
        // the reason is found. If every level succeeds, the general message at the end is
        // returned.
        if (mkdir(level.c_str(), 0700) != 0)
            return "Save files are not written to " + folder + ": cannot make " + level + ": " +
                   std::strerror(errno);
    }
    return "Save files are not written to " + folder + ": the folder cannot be made";
}

// Shifts instead of copying memory, so the bytes are the same on any processor: 0x01020304 is
// stored as 04 03 02 01.
void putLittle32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t getLittle32(const unsigned char* in)
{
    // Each byte is widened to unsigned before the shift; a byte of 128 or more shifted by 24 as a
    // plain int would run into the sign bit.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// Writes every byte, going on after partial writes and interruptions.
bool writeAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes nothing sets no errno. Giving it one ends the loop, which would
        // otherwise spin, and gives the caller a reason to print.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads exactly size bytes; false on an error or when the file ends early.
bool readAll(int fd, void* data, size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Opens the save file for reading and learns its length; -1 when it cannot
// be opened or is not a plain file.
int openForReading(const std::string& name, off_t& length)
{
    waitForSaveFiles();
    std::string folder;
    if (!getSaveFolder(folder))
        return -1;
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Asked of the open descriptor and not of the path, so the length belongs to the very file
    // that will be read.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    length = info.st_size;
    return fd;
}

// The payload length a file of that length holds, or -1 when it falls
// outside the format (shorter than the header, longer than the largest
// payload).
long payloadLength(off_t fileLength)
{
    // A file of 7 bytes gives -1, one of 8 gives 0, and the longest accepted is 16777216 + 8 =
    // 16777224 bytes.
    if (fileLength < kHeaderSize || fileLength - kHeaderSize > kMaxSavePayload)
        return -1;
    return static_cast<long>(fileLength - kHeaderSize);
}

} // namespace

namespace {

// The save writer: one thread taking payloads by file name.
struct SaveWriter
{
    // Guards order, pending, writing and stopping, which the writer thread shares with its
    // callers.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // A name stands here exactly while it has an entry in pending; both are changed under the same
    // lock, and a name is queued once at most.
    std::deque<std::string> order;
    std::map<std::string, std::vector<char>> pending;
    // True from the moment a payload leaves the queue until its write has ended. Without it an
    // empty queue would look finished while the last file is still being written.
    bool writing = false;
    bool stopping = false;
    std::thread thread;
    // Changed by the main thread only (start and stop).
    bool running = false;
};

SaveWriter gWriter;

void runSaveWriter()
{
    std::unique_lock<std::mutex> lock(gWriter.mutex);
    for (;;) {
        gWriter.wake.wait(lock, [] { return !gWriter.order.empty() || gWriter.stopping; });
        // Tested on the queue and not on stopping, so a stop request still lets the remaining
        // files be written before the thread ends.
        if (gWriter.order.empty())
            return;
        const std::string name = gWriter.order.front();
        gWriter.order.pop_front();
        // The entry is taken out before the write begins, so a payload that arrives for the same
        // name meanwhile is queued as a new write and is not lost.
        std::vector<char> payload = std::move(gWriter.pending[name]);
        gWriter.pending.erase(name);
        gWriter.writing = true;
        // The lock is released for the slow disk work; otherwise a caller handing over a save
        // would wait for the disk.
        lock.unlock();
        writeSaveFile(name, payload.data(), static_cast<int>(payload.size()));
        lock.lock();
        gWriter.writing = false;
        gWriter.idle.notify_all();
    }
}

bool outsideFormat(const std::string& name, const void* data, int length)
{
    // An empty payload may come with a null pointer; any other length needs data.
    if (length >= 0 && length <= kMaxSavePayload && (data != nullptr || length == 0))
        return false;
    report("Save file " + name + " is not written: a payload of " + std::to_string(length) +
           " bytes is outside the save format");
    return true;
}

} // namespace

int writeSaveFileLater(const std::string& name, const void* data, int length)
{
    if (outsideFormat(name, data, length))
        return 1;
    if (!gWriter.running)
        return writeSaveFile(name, data, length);
    const char* bytes = static_cast<const char*>(data);
    // Copied before the lock is taken: the caller may reuse its buffer at once, and the writer is
    // not held up by the copying.
    std::vector<char> payload(bytes, bytes + length);
    {
        std::lock_guard<std::mutex> lock(gWriter.mutex);
        // A name already waiting keeps its place: after A, B and a newer A, the order is still A,
        // B and A's newer bytes are written first.
        if (gWriter.pending.find(name) == gWriter.pending.end())
            gWriter.order.push_back(name);
        gWriter.pending[name] = std::move(payload);
    }
    gWriter.wake.notify_one();
    return 0;
}

void startSaveWriter()
{
    if (gWriter.running)
        return;
    // Still true after an earlier stop; a new thread would then find the queue empty and return at
    // once.
    gWriter.stopping = false;
    gWriter.thread = std::thread(runSaveWriter);
    gWriter.running = true;
}

void stopSaveWriter()
{
    if (!gWriter.running)
        return;
    {
        // Set under the mutex so that the change cannot fall between the writer's check and its
        // going to sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> lock(gWriter.mutex);
        gWriter.stopping = true;
    }
    gWriter.wake.notify_one();
    // Returns after the queue has been written out. Running is cleared after that, so later saves
    // are written directly and cannot overtake a queued one.
    gWriter.thread.join();
    gWriter.running = false;
}

bool isSaveWriterRunning()
{
    return gWriter.running;
}

// Must not be called on the writer thread: writing is true during its write, so it would wait for
// itself. That is why writeSaveFile does not call it.
void waitForSaveFiles()
{
    if (!gWriter.running)
        return;
    std::unique_lock<std::mutex> lock(gWriter.mutex);
    gWriter.idle.wait(lock, [] { return gWriter.order.empty() && !gWriter.writing; });
}

bool waitForSaveFilesFor(int milliseconds)
{
    // Not running, the queue is empty: nothing is written but by the writer.
    std::unique_lock<std::mutex> lock(gWriter.mutex);
    // Does not look at running, which the main thread changes without the lock; the fields tested
    // here are guarded, which is what allows calls from another thread.
    return gWriter.idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [] { return gWriter.order.empty() && !gWriter.writing; });
}

uint32_t computeByteSum(const void* data, unsigned length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The largest payload, all bytes 255, sums to 16777216 * 255 = 4278190080, which still fits 32
    // bits, so no accepted payload wraps.
    uint32_t sum = 0;
    for (unsigned i = 0; i < length; ++i)
        sum += bytes[i];
    return sum;
}

uint32_t getSaveFileTag()
{
    // Platform code 2 gives 0x00020041. readSaveFile compares the whole value, so a file written
    // under a different platform code is refused.
    return (static_cast<uint32_t>(PlatformConfig::getInstance()->getPlatformCode()) << 16) | 0x41u;
}

bool getSaveFolder(std::string& folder)
{
    if (ZK::getUserDataPath(folder, "", kSaveSubFolder) != 0) {
        folder.clear();
        report(describeMissingFolder());
        return false;
    }
    // The empty file name leaves a doubled separator at the end.
    while (folder.size() > 1 && folder.back() == '/' && folder[folder.size() - 2] == '/')
        folder.pop_back();
    return true;
}

int writeSaveFile(const std::string& name, const void* data, int length)
{
    if (outsideFormat(name, data, length))
        return 1;
    std::string folder;
    if (!getSaveFolder(folder))
        return 1;
    const std::string path = folder + name;
    // Placed in the same folder as the final file, so the rename stays within one directory and
    // replaces the old file in a single step.
    const std::string temporary = path + ".tmp";

    unsigned char header[kHeaderSize];
    putLittle32(header, computeByteSum(data, static_cast<unsigned>(length)));
    putLittle32(header + 4, getSaveFileTag());

    // The old file stays as it is until the new one is complete on the disk:
    // a crash, a full disk or a failed write never leaves a cut file behind.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        report("Save file " + temporary + " cannot be made: " + std::strerror(errno));
        return 1;
    }
    // The order matters: the data is flushed before the rename below, or after a power loss the
    // new name could stand for a file whose contents had not reached the disk.
    bool ok = writeAll(fd, header, sizeof header) && writeAll(fd, data, static_cast<size_t>(length)) &&
              ::fsync(fd) == 0;
    // Kept now, because the close and unlink calls that follow may change errno. A failed close
    // counts just when nothing failed before it, so the first reason is the one reported.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        report("Save file " + path + " is not written: " + std::strerror(error));
        return 1;
    }
    // The rename itself lasts once the folder's entry is on the disk.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder does not fail the save, since the new file is already in place by
    // then.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

int readSaveFile(const std::string& name, void* destination, unsigned maxSize)
{
    off_t fileLength = 0;
    const int fd = openForReading(name, fileLength);
    if (fd < 0)
        return -1;
    // Sized from the file itself; files outside the format are refused
    // before anything is read.
    const long n = payloadLength(fileLength);
    // Covers both -1 and 0: a file with a header and no payload is refused as well.
    if (n <= 0) {
        ::close(fd);
        return -1;
    }
    // The whole file is read even when maxSize is small, because the sum covers the full payload.
    std::vector<unsigned char> bytes(static_cast<size_t>(fileLength));
    const bool complete = readAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (!complete)
        return -1;
    const unsigned char* payload = bytes.data() + kHeaderSize;
    if (getLittle32(bytes.data()) != computeByteSum(payload, static_cast<unsigned>(n)) ||
        getLittle32(bytes.data() + 4) != getSaveFileTag())
        return -1;
    size_t count = static_cast<size_t>(n);
    // With 250 payload bytes and maxSize 100, the first 100 are copied and 100 is returned. With
    // maxSize 0 the destination has to hold the full payload.
    if (maxSize != 0 && maxSize < count)
        count = maxSize;
    // A null destination copies nothing but still returns the count, after the same checks.
    if (count > 0 && destination != nullptr)
        std::memcpy(destination, payload, count);
    return static_cast<int>(count);
}

int getSaveFileSize(const std::string& name)
{
    off_t fileLength = 0;
    const int fd = openForReading(name, fileLength);
    if (fd < 0)
        return -1;
    ::close(fd);
    // Returns 0 for a file with just a header, and looks at neither sum nor tag, so readSaveFile
    // may still refuse a file that has a size here.
    return static_cast<int>(payloadLength(fileLength));
}

bool saveFileExists(const std::string& name)
{
    waitForSaveFiles();
    std::string folder;
    if (!getSaveFolder(folder))
        return false;
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link counts even when its target is missing.
    return lstat((folder + name).c_str(), &info) == 0;
}

bool setSaveFileAside(const std::string& name, const std::string& reason)
{
    waitForSaveFiles();
    std::string folder;
    if (!getSaveFolder(folder))
        return false;
    const std::string path = folder + name;
    // The reason reported when all 1000 names, ".refused" to ".refused.999", are taken.
    int error = EEXIST;
    for (int number = 0; number < 1000; ++number) {
        const std::string aside = path + ".refused" + (number == 0 ? std::string() : "." + std::to_string(number));
        struct stat info;
        // Taken names are passed over because rename would silently replace the file kept there
        // earlier.
        if (lstat(aside.c_str(), &info) == 0)
            continue;
        // ENOENT alone means the name is free. After any other error from lstat the rename is not
        // tried, and errno still holds the reason in both cases.
        if (errno != ENOENT || ::rename(path.c_str(), aside.c_str()) != 0) {
            error = errno;
            break;
        }
        report("Save file " + path + " is refused (" + reason + "); it is kept as " + aside, true);
        return true;
    }
    report("Save file " + path + " is refused (" + reason + ") and cannot be moved aside: " +
           std::strerror(error) + "; it is not saved over");
    return false;
}

void writeSaveBlob(AE::DataStream& stream, const std::vector<char>& blob)
{
    stream << static_cast<int32_t>(blob.size());
    stream.write(blob.data(), static_cast<int>(blob.size()));
}

bool readSaveBlob(AE::DataStream& stream, std::vector<char>& blob)
{
    blob.clear();
    int32_t length = 0;
    stream >> length;
    // A negative length would skip the loop below and pass for an empty blob, so the stream is
    // failed explicitly.
    if (length < 0)
        stream.markFailed();
    constexpr int32_t kChunk = 64 * 1024;
    while (!stream.isFailed() && static_cast<int32_t>(blob.size()) < length) {
        // A blob of 150000 bytes is read as 65536, 65536 and 18928. A false length costs at most
        // one chunk beyond the bytes that arrived, since a failed read ends the loop.
        const int32_t part = std::min(kChunk, length - static_cast<int32_t>(blob.size()));
        const size_t at = blob.size();
        blob.resize(at + static_cast<size_t>(part));
        stream.read(blob.data() + at, part);
    }
    if (stream.isFailed()) {
        blob.clear();
        return false;
    }
    return true;
}
