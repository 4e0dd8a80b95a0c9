/*
 * Turns typed values into little-endian bytes and back on top of two raw calls, write and read.
 * The integer, float and colour operators go through writeLittle and readLittle, while the vector,
 * matrix and string ones are built from smaller operators or raw characters. A read that cannot be
 * served zeroes its output and sets a failed flag that nothing here clears, so a caller can chain
 * reads and check once. Values must be read in the order and with the types they were written,
 * since the bytes carry no tags.
 */
#include "animationeditor/vector_stream.h"

#include "log_system.h"

#include <cstring>

namespace AE {

void DataStream::markFailed()
{
    // Logged on the first failure only, however many reads fail after it.
    if (!mFailed)
        ZK::logMessage("Read data from out of range!");
    mFailed = true;
}

void DataStream::failRead(void* data, int count)
{
    // The count check also keeps a negative count from turning into a huge size_t.
    if (data != nullptr && count > 0)
        std::memset(data, 0, static_cast<size_t>(count));
    markFailed();
}

void VectorStream::write(const void* data, int count)
{
    if (count <= 0)
        return;
    const char* bytes = static_cast<const char*>(data);
    mBuffer->insert(mBuffer->end(), bytes, bytes + count);
}

void VectorStream::read(void* data, int count)
{
    // An empty read succeeds even on a failed stream and leaves the flag as it is.
    if (count == 0)
        return;
    // A refused read does not move the cursor: with 3 bytes left, a 4-byte read gives four zeroes
    // and fails the stream.
    if (isFailed() || count < 0 || mCursor < 0 || count > getRemaining()) {
        failRead(data, count);
        return;
    }
    std::memcpy(data, mBuffer->data() + mCursor, static_cast<size_t>(count));
    mCursor += count;
}

namespace {

// Shifts rather than copies memory, so the host's byte order does not matter: 0x01020304 goes out
// as 04 03 02 01.
template <class U>
void writeLittle(DataStream& s, U value)
{
    unsigned char bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    s.write(bytes, static_cast<int>(sizeof(U)));
}

template <class U>
U readLittle(DataStream& s)
{
    unsigned char bytes[sizeof(U)];
    s.read(bytes, static_cast<int>(sizeof(U)));
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        value |= static_cast<U>(bytes[i]) << (8 * i);
    return value;
}

uint32_t floatBits(float f)
{
    // Copies the bit pattern instead of converting the number, so 1.0f travels as 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

DataStream& operator<<(DataStream& s, bool v)
{
    const unsigned char b = v ? 1 : 0;
    s.write(&b, 1);
    return s;
}

DataStream& operator<<(DataStream& s, char v)
{
    s.write(&v, 1);
    return s;
}

DataStream& operator<<(DataStream& s, int32_t v)
{
    writeLittle<uint32_t>(s, static_cast<uint32_t>(v));
    return s;
}

DataStream& operator<<(DataStream& s, uint32_t v)
{
    writeLittle<uint32_t>(s, v);
    return s;
}

DataStream& operator<<(DataStream& s, int64_t v)
{
    writeLittle<uint64_t>(s, static_cast<uint64_t>(v));
    return s;
}

DataStream& operator<<(DataStream& s, uint64_t v)
{
    writeLittle<uint64_t>(s, v);
    return s;
}

DataStream& operator<<(DataStream& s, float v)
{
    writeLittle<uint32_t>(s, floatBits(v));
    return s;
}

DataStream& operator<<(DataStream& s, const ZK::Color& v)
{
    writeLittle<uint32_t>(s, v.getValue());
    return s;
}

DataStream& operator<<(DataStream& s, const ZK::Vector2& v)
{
    return s << v.x << v.y;
}

DataStream& operator<<(DataStream& s, const Matrix3& v)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s << v.m[r][c];
    return s;
}

DataStream& operator<<(DataStream& s, const std::string& v)
{
    // No length is written, so the text must not contain a 0 byte: the reader stops at the first
    // one.
    s.write(v.data(), static_cast<int>(v.size()));
    return s << '\0';
}

DataStream& operator<<(DataStream& s, const char* v)
{
    return s << std::string(v != nullptr ? v : "");
}

DataStream& operator>>(DataStream& s, bool& v)
{
    unsigned char b = 0;
    s.read(&b, 1);
    v = b != 0;
    return s;
}

DataStream& operator>>(DataStream& s, char& v)
{
    s.read(&v, 1);
    return s;
}

DataStream& operator>>(DataStream& s, int32_t& v)
{
    v = static_cast<int32_t>(readLittle<uint32_t>(s));
    return s;
}

DataStream& operator>>(DataStream& s, uint32_t& v)
{
    v = readLittle<uint32_t>(s);
    return s;
}

DataStream& operator>>(DataStream& s, int64_t& v)
{
    v = static_cast<int64_t>(readLittle<uint64_t>(s));
    return s;
}

DataStream& operator>>(DataStream& s, uint64_t& v)
{
    v = readLittle<uint64_t>(s);
    return s;
}

DataStream& operator>>(DataStream& s, float& v)
{
    v = bitsFloat(readLittle<uint32_t>(s));
    return s;
}

DataStream& operator>>(DataStream& s, ZK::Color& v)
{
    v.setValue(readLittle<uint32_t>(s));
    return s;
}

DataStream& operator>>(DataStream& s, ZK::Vector2& v)
{
    return s >> v.x >> v.y;
}

DataStream& operator>>(DataStream& s, Matrix3& v)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s >> v.m[r][c];
    return s;
}

DataStream& operator>>(DataStream& s, std::string& v)
{
    v.clear();
    for (;;) {
        char c = 0;
        s.read(&c, 1);
        // Tested before the terminator, because a failed read also yields 0 and would pass for the
        // end of the string.
        if (s.isFailed()) {
            v.clear();
            return s;
        }
        if (c == '\0')
            return s;
        v.push_back(c);
    }
}

} // namespace AE
