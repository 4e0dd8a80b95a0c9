#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace AE {
class DataStream;
}

// The player's save files. Each lives in the save folder (the user's data
// folder + "Nimbrook/Quillmora/") and is an 8-byte header followed by the
// payload: the 32-bit sum of the payload bytes and the save-file tag, both
// little-endian. The payload length is the file length minus 8.

// The largest payload the game writes or reads back.
constexpr int kMaxSavePayload = 16 * 1024 * 1024;

// Unsigned 32-bit sum of the bytes (each 0..255), wrapping modulo 2^32.
uint32_t computeByteSum(const void* data, unsigned length);

// The tag the save files carry: (platformCode << 16) | 0x41.
uint32_t getSaveFileTag();

// The save folder with a trailing '/', made when missing; false (and the
// folder left empty) when there is no data folder to save in.
bool getSaveFolder(std::string& folder);

// Writes the file: 0 when it was written in full and is in place, 1 when not.
// The header and payload go to "<name>.tmp" beside it first, which is flushed
// to the disk and then renamed over the file, so a failed or interrupted save
// leaves the previous file whole. Without a data folder nothing is written.
int writeSaveFile(const std::string& name, const void* data, int length);

// Saves that must not hold up a frame. While the save writer runs (the game
// starts it in its create step and stops it in its destroy step), the payload
// is copied and written by the writer's one thread, in the order the files
// were first handed over; a newer payload for a file whose write has not
// begun replaces the older one. Failures are reported on standard error as
// writeSaveFile's are. Without the writer the file is written at once.
// 1 when the payload is outside the format (nothing is queued), else 0 (or
// writeSaveFile's result when written at once).
int writeSaveFileLater(const std::string& name, const void* data, int length);
void startSaveWriter();
// Writes what is still queued, then ends the thread.
void stopSaveWriter();
bool isSaveWriterRunning();
// Returns once every queued save is on the disk. The functions below that
// read the save folder wait this way first, so they see the latest save.
void waitForSaveFiles();
// The same for at most `milliseconds`; true when nothing is left queued. Safe
// from another thread while the game runs or is stuck.
bool waitForSaveFilesFor(int milliseconds);

// Reads and checks the whole file; copies the payload (at most maxSize bytes
// when maxSize is not 0) and returns the count copied. -1 when the file is
// missing, unreadable, shorter than its header, empty, larger than the
// largest payload, or its sum or tag do not match; the destination is then
// left untouched.
int readSaveFile(const std::string& name, void* destination, unsigned maxSize);

// The payload length of the file, without reading its contents: -1 when it
// cannot be opened, is shorter than its header or larger than the largest
// payload.
int getSaveFileSize(const std::string& name);

// Whether a file of that name is in the save folder (whatever it holds).
bool saveFileExists(const std::string& name);

// Moves a file that was refused out of the way, to "<name>.refused" (or
// "<name>.refused.1", ".2", ... when that is taken), so that nothing saved
// later replaces what it held; one line on standard error names it and the
// reason. False when it could not be moved.
bool setSaveFileAside(const std::string& name, const std::string& reason);

// A blob inside a payload: a 32-bit length, then that many bytes.
void writeSaveBlob(AE::DataStream& stream, const std::vector<char>& blob);
// Empties the blob and reads one; false (and the stream failed) when the
// length is negative or runs past the bytes the stream holds. Memory grows
// with the bytes that arrive, never with the length a damaged file claims.
bool readSaveBlob(AE::DataStream& stream, std::vector<char>& blob);
