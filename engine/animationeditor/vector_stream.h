#pragma once
#include "color.h"
#include "matrix3.h"
#include "vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AE {

// The engine's byte stream. The typed operators below fix how each value
// becomes bytes (little-endian, no gaps); scene node snapshots and the game's
// save blobs share that encoding.
//
// A read that runs past the end reads nothing outside the bytes, zeroes its
// output and marks the stream failed; once failed, every later read gives
// zeroes too, so a reader checks isFailed() once at the end.
class DataStream
{
public:
    virtual ~DataStream() = default;
    virtual void write(const void* data, int count) = 0;
    virtual void read(void* data, int count) = 0;
    virtual int size() { return -1; }

    bool isFailed() const { return mFailed; }
    // Marks the stream failed (logs "Read data from out of range!").
    void markFailed();

protected:
    // Zeroes the output of a read that cannot be served and marks the stream.
    void failRead(void* data, int count);

private:
    bool mFailed = false;
};

// A stream over a caller-owned byte vector: writes append, reads run from a
// cursor that starts at 0.
class VectorStream : public DataStream
{
public:
    explicit VectorStream(std::vector<char>& buffer) : mBuffer(&buffer) {}
    ~VectorStream() override = default;

    void write(const void* data, int count) override;
    void read(void* data, int count) override;
    int size() override { return static_cast<int>(mBuffer->size()); }

    int getCursor() const { return mCursor; }
    // Bytes left between the cursor and the end.
    int getRemaining() const { return static_cast<int>(mBuffer->size()) - mCursor; }

private:
    std::vector<char>* mBuffer;
    int mCursor = 0;
};

DataStream& operator<<(DataStream& s, bool v);
DataStream& operator<<(DataStream& s, char v);
DataStream& operator<<(DataStream& s, int32_t v);
DataStream& operator<<(DataStream& s, uint32_t v);
DataStream& operator<<(DataStream& s, int64_t v);
DataStream& operator<<(DataStream& s, uint64_t v);
DataStream& operator<<(DataStream& s, float v);
DataStream& operator<<(DataStream& s, const ZK::Color& v);
DataStream& operator<<(DataStream& s, const ZK::Vector2& v);
DataStream& operator<<(DataStream& s, const Matrix3& v);
DataStream& operator<<(DataStream& s, const std::string& v);
DataStream& operator<<(DataStream& s, const char* v);

DataStream& operator>>(DataStream& s, bool& v);
DataStream& operator>>(DataStream& s, char& v);
DataStream& operator>>(DataStream& s, int32_t& v);
DataStream& operator>>(DataStream& s, uint32_t& v);
DataStream& operator>>(DataStream& s, int64_t& v);
DataStream& operator>>(DataStream& s, uint64_t& v);
DataStream& operator>>(DataStream& s, float& v);
DataStream& operator>>(DataStream& s, ZK::Color& v);
DataStream& operator>>(DataStream& s, ZK::Vector2& v);
DataStream& operator>>(DataStream& s, Matrix3& v);
// Clears the string, then appends characters up to the 0 byte. A string that
// ends without its 0 byte fails the stream and reads as empty.
DataStream& operator>>(DataStream& s, std::string& v);

// int32 count, then each item.
template <class T>
DataStream& operator<<(DataStream& s, const std::vector<T>& v)
{
    s << static_cast<int32_t>(v.size());
    for (const T& item : v)
        s << item;
    return s;
}

// Clears the vector, then reads the count and appends that many items. The
// items are read one by one (nothing is reserved ahead of the bytes), and a
// negative count or a stream that runs dry fails the stream.
template <class T>
DataStream& operator>>(DataStream& s, std::vector<T>& v)
{
    v.clear();
    int32_t count = 0;
    s >> count;
    if (count < 0) {
        s.markFailed();
        return s;
    }
    for (int32_t i = 0; i < count && !s.isFailed(); ++i) {
        T item{};
        s >> item;
        if (s.isFailed())
            break;
        v.push_back(item);
    }
    return s;
}

} // namespace AE
