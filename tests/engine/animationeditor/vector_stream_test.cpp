/*
 * Pins the byte format that the scene and save data share, and how reading behaves when the bytes
 * run out. The first test compares single values with hand-written bytes; the second writes a
 * mixed sequence and reads it back in the same order, which matters because the stream stores no
 * types or names. The last test feeds short or damaged buffers, where a read has to set the failed
 * flag and give zero or empty values, not go past the end.
 */
#include "animationeditor/vector_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using AE::VectorStream;

// char may be signed, so a byte such as 0xFF would not compare equal to 255 without this
// conversion.
std::vector<unsigned char> bytesOf(const std::vector<char>& buffer)
{
    return std::vector<unsigned char>(buffer.begin(), buffer.end());
}

TEST(VectorStreamTest, EncodesEachValueLittleEndian)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*write)(AE::DataStream&);
        std::vector<unsigned char> bytes;
    };
    // Strings end in a 0 byte, while vectors start with a four-byte count. A colour is stored as
    // blue, green, red, alpha, so Color(1, 2, 3, 4) gives 3, 2, 1, 4.
    const Case cases[] = {
        {"string", [](AE::DataStream& s) { s << std::string("abc"); }, {0x61, 0x62, 0x63, 0x00}},
        {"float 1", [](AE::DataStream& s) { s << 1.0f; }, {0x00, 0x00, 0x80, 0x3F}},
        {"empty int32 vector", [](AE::DataStream& s) { s << std::vector<int32_t>(); }, {0, 0, 0, 0}},
        {"int64 -2", [](AE::DataStream& s) { s << int64_t(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint64", [](AE::DataStream& s) { s << uint64_t(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"int32", [](AE::DataStream& s) { s << int32_t(0x11223344); }, {0x44, 0x33, 0x22, 0x11}},
        {"bools", [](AE::DataStream& s) { s << true << false; }, {1, 0}},
        {"colour", [](AE::DataStream& s) { s << ZK::Color(1, 2, 3, 4); }, {3, 2, 1, 4}},
        {"vector2", [](AE::DataStream& s) { s << ZK::Vector2(1.0f, -2.0f); }, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
        {"int vector", [](AE::DataStream& s) { s << std::vector<int32_t>{7, -1}; },
         {2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer;
        VectorStream stream(buffer);
        c.write(stream);
        EXPECT_EQ(bytesOf(buffer), c.bytes) << c.what;
        EXPECT_EQ(stream.size(), static_cast<int>(c.bytes.size())) << c.what;
    }
}

TEST(VectorStreamTest, ReadsBackWhatWasWritten)
{
    std::vector<char> buffer;
    VectorStream out(buffer);
    Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    out << std::string("abc") << int32_t(-5) << uint32_t(4000000000u) << int64_t(-2) << uint64_t(1) << 2.5f << true
        << 'x' << ZK::Color::fromValue(0x80FF0102u) << ZK::Vector2(3, 4) << m << std::vector<float>{1.5f, 2.5f}
        << std::vector<std::string>{"a", ""};
    // The terms follow the order of writing. The matrix takes 9 * 4 = 36, the floats 4 + 2 * 4 =
    // 12, and the strings a count of 4 plus 3 bytes for "a" and "" with their zeros.
    EXPECT_EQ(buffer.size(), 4u + 4 + 4 + 8 + 8 + 4 + 1 + 1 + 4 + 8 + 36 + 12 + 4 + 3);

    VectorStream in(buffer);
    std::string s;
    in >> s;
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(in.getCursor(), 4);
    int32_t i = 0;
    uint32_t u = 0;
    int64_t l = 0;
    uint64_t ul = 0;
    float f = 0;
    bool b = false;
    char c = 0;
    ZK::Color colour;
    ZK::Vector2 v;
    Matrix3 readM;
    // Starts with an item, so the comparison below fails if reading appends instead of replacing.
    std::vector<float> floats{9.0f};
    std::vector<std::string> strings;
    in >> i >> u >> l >> ul >> f >> b >> c >> colour >> v >> readM >> floats >> strings;
    EXPECT_FALSE(in.isFailed());
    EXPECT_EQ(i, -5);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(ul, 1u);
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(colour.getValue(), 0x80FF0102u);
    EXPECT_EQ(v, ZK::Vector2(3, 4));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(readM[r][k], m[r][k]);
    EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_EQ(strings, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(in.getRemaining(), 0);
}

// The same operators read the player's save blobs, so a short or damaged blob
// must fail the stream, not end the process or read outside the bytes.
TEST(VectorStreamTest, ReadsPastTheEndFailWithZeroes)
{
    {
        std::vector<char> empty;
        VectorStream in(empty);
        char c = 'z';
        in >> c;
        EXPECT_EQ(c, 0);
        EXPECT_TRUE(in.isFailed());
    }
    {
        std::vector<char> bytes{'a', 'b'};
        VectorStream in(bytes);
        std::string s = "old";
        in >> s;
        EXPECT_TRUE(in.isFailed()) << "a string without its 0 byte";
        EXPECT_EQ(s, "");
    }
    {
        // A count of 2^31 items of 8 bytes over 8 bytes of data.
        std::vector<char> bytes{0, 0, 0, static_cast<char>(0x80), 1, 2, 3, 4, 5, 6, 7, 8};
        VectorStream in(bytes);
        std::vector<int64_t> items{1};
        in >> items;
        // The count times 8 is 2^34, which does not fit in 32 bits, so the size cannot be checked
        // by multiplying in an int. Nothing is read and the old item is gone.
        EXPECT_TRUE(in.isFailed());
        EXPECT_TRUE(items.empty());
    }
    {
        // A large positive count with too few items keeps those read so far.
        std::vector<char> bytes{0x10, 0x27, 0, 0, 1, 0, 0, 0};
        // The count 0x2710 is 10000, but only four bytes follow: one item, the 1.
        VectorStream in(bytes);
        std::vector<int32_t> items;
        in >> items;
        EXPECT_TRUE(in.isFailed());
        EXPECT_EQ(items, std::vector<int32_t>{1});
    }
    {
        // The failure is sticky: later reads that would fit read zeroes.
        std::vector<char> bytes{1, 2, 3};
        VectorStream in(bytes);
        int32_t i = 7;
        in >> i;
        EXPECT_EQ(i, 0);
        char c = 'z';
        in >> c;
        EXPECT_EQ(c, 0);
        EXPECT_TRUE(in.isFailed());
        // The failed int32 consumed none of the three bytes, so the later char would have fitted;
        // it reads as 0 only because the stream had already failed.
        EXPECT_EQ(in.getCursor(), 0);
    }
}

} // namespace
