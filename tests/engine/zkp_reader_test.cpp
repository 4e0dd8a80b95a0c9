/*
 * Checks the reader of data.zkp archives, from the name hash up to parallel reading. An archive is
 * a 12-byte header, a table of 136-byte slots and the entry data; a lookup hashes the name to a
 * home slot and probes onward until the names match. The tests write archives with a support
 * writer, or patch single words of the built bytes, then open entries as views bounded to their
 * own data. Damage to the header or table keeps the archive from loading, while a bad slot makes
 * only its own entry unfindable. An archive whose table has no slots ends the program.
 */
#include "application.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "support/zkp_writer.h"
#include "zkp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

std::string packPath()
{
    return mediaRoot + "/data.zkp";
}

// Overwrites four bytes in place, lowest first, so 0xDEADBEEF is written as EF BE AD DE. The
// caller must leave at least four bytes from the given position.
void putWord(std::string& bytes, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string readView(ZK::File* file, int piece)
{
    std::string out;
    std::string buffer(static_cast<size_t>(piece), '\0');
    int got;
    while ((got = file->read(buffer.data(), piece)) > 0)
        out.append(buffer.data(), static_cast<size_t>(got));
    // A view must end with 0, so an error during the loop fails the test even if the bytes so far
    // look right.
    EXPECT_EQ(got, 0);
    return out;
}

// Names of the form "/n<i>" whose home slots in a table of `count` slots equal `slot`.
std::vector<std::string> namesWithHomeSlot(std::uint32_t slot, std::uint32_t count, size_t how_many)
{
    std::vector<std::string> names;
    // Tries "/n0", "/n1" and so on until enough names match. The slot must be below count, or no
    // name ever matches and the loop does not end.
    for (int i = 0; names.size() < how_many; ++i) {
        const std::string name = "/n" + std::to_string(i);
        if (ZK::ZKPHashTable::hash(name) % count == slot)
            names.push_back(name);
    }
    return names;
}

// The expected values follow h = h * 31 + byte. For 2F 61 E9 the first two bytes give 48174 and
// the signed last byte adds -23, making 48151 and slot 5 of 7. Read as unsigned, it would add 233
// and land in slot 2, so archives with accented names would no longer be found.
TEST(ZKPHashTableTest, HashReadsBytesAsSigned)
{
    struct Case
    {
        std::string name;
        std::uint32_t hash;
        std::uint32_t count;
        std::uint32_t slot;
    } cases[] = {
        {"abc", 96354u, 10, 4},
        {"\x2F\x61\xE9", 48151u, 7, 5},
        {"", 0u, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZK::ZKPHashTable::hash(c.name), c.hash) << c.name;
        EXPECT_EQ(ZK::ZKPHashTable::hash(c.name) % c.count, c.slot) << c.name;
        EXPECT_EQ(ZKTest::zkpHomeSlot(c.name, c.count), c.slot) << "the test writer agrees";
    }
}

class ZKPReaderTest : public testing::Test
{
protected:
    ZKTest::TempMediaRoot mRoot;
};

TEST_F(ZKPReaderTest, CollidingNamesAreFoundByProbingWithWrapAround)
{
    const std::uint32_t count = 8;
    // Three names whose home is the last slot: the second wraps to slot 0.
    const std::vector<std::string> last = namesWithHomeSlot(count - 1, count, 3);
    const std::vector<std::string> middle = namesWithHomeSlot(3, count, 2);
    // The order matters, since earlier entries take their slots first: the first three names get
    // slots 7, 0 and 1, the next two get 3 and 4, and the accented name takes what is left.
    std::vector<ZKTest::PackEntry> entries;
    for (const std::string& name : last)
        entries.push_back({name, "data of " + name});
    for (const std::string& name : middle)
        entries.push_back({name, "data of " + name});
    entries.push_back({"/\xC3\xA9t\xC3\xA9.txt", "accented"});
    ZKTest::writeZkpArchive(packPath(), entries, count);

    ZK::ZKPReader reader;
    ASSERT_TRUE(reader.isLoaded());
    const ZK::ZKPHashTable* table = reader.getTable();
    ASSERT_EQ(table->getCount(), count);
    EXPECT_STREQ(table->getSlot(count - 1).name, last[0].c_str());
    EXPECT_STREQ(table->getSlot(0).name, last[1].c_str());
    EXPECT_STREQ(table->getSlot(1).name, last[2].c_str());
    // Each search sets this count afresh, so the expected numbers are per lookup and do not add
    // up.
    int comparisons = 0;
    EXPECT_NE(table->find(last[0], &comparisons), nullptr);
    EXPECT_EQ(comparisons, 1);
    EXPECT_NE(table->find(last[1], &comparisons), nullptr);
    EXPECT_EQ(comparisons, 2);
    EXPECT_NE(table->find(last[2], &comparisons), nullptr);
    EXPECT_EQ(comparisons, 3);
    EXPECT_NE(table->find(middle[1], &comparisons), nullptr);
    EXPECT_EQ(comparisons, 2);
    EXPECT_EQ(table->find("/absent", &comparisons), nullptr);
    // Six entries leave two of the eight slots empty, yet a miss costs 9 comparisons: the probe
    // does not stop at an empty slot, and compares once more after going round the whole table.
    EXPECT_EQ(comparisons, static_cast<int>(count) + 1);

    for (const ZKTest::PackEntry& entry : entries) {
        std::unique_ptr<ZK::File> file(reader.open(entry.name));
        ASSERT_NE(file, nullptr) << entry.name;
        EXPECT_EQ(readView(file.get(), 3), entry.data);
    }
    EXPECT_EQ(reader.open("/N0"), nullptr) << "names are compared exactly";
    // This name is longer than the 128-byte name field of a slot and must simply not be found.
    EXPECT_EQ(reader.open(std::string(200, 'x')), nullptr);
}

TEST_F(ZKPReaderTest, OneEntryArchiveComparesTwiceBeforeGivingUp)
{
    ZKTest::writeZkpArchive(packPath(), {{"/only.txt", "x"}});
    ZK::ZKPReader reader;
    int comparisons = 0;
    // With one slot the same rule gives 1 + 1 = 2 comparisons before the search gives up.
    EXPECT_EQ(reader.getTable()->find("/other.txt", &comparisons), nullptr);
    EXPECT_EQ(comparisons, 2);
    EXPECT_EQ(reader.open("/other.txt"), nullptr);
    std::unique_ptr<ZK::File> file(reader.open("/only.txt"));
    ASSERT_NE(file, nullptr);
}

TEST_F(ZKPReaderTest, ViewsReadOnlyTheirEntryAndClampSeeks)
{
    std::string hundred(100, '\0');
    for (int i = 0; i < 100; ++i)
        hundred[static_cast<size_t>(i)] = static_cast<char>(i);
    // The neighbours hold letters, so a view reaching outside its own entry would return bytes
    // that differ from the numbered ones.
    std::string bytes = ZKTest::buildZkpArchive({{"/before", "BEFORE"}, {"/hundred", hundred}, {"/empty", ""},
                                                 {"/after", "AFTER"}});
    putWord(bytes, 0, 0xDEADBEEF); // header words are not interpreted
    putWord(bytes, 4, 12345);
    mRoot.write("data.zkp", bytes);
    ZK::ZKPReader reader;
    ASSERT_TRUE(reader.isLoaded());
    EXPECT_EQ(reader.getHeaderWord(0), 0xDEADBEEFu);

    std::unique_ptr<ZK::File> file(reader.open("/hundred"));
    ASSERT_NE(file, nullptr);
    // This reader's files are ZKPFile objects, which is what makes the unchecked cast valid.
    auto* view = static_cast<ZK::ZKPFile*>(file.get());
    std::string buffer(4096, '\0');
    EXPECT_EQ(view->getSize(), 100);
    EXPECT_EQ(view->read(buffer.data(), 4096), 100);
    EXPECT_EQ(buffer.substr(0, 100), hundred);
    EXPECT_EQ(view->read(buffer.data(), 4096), 0);
    EXPECT_EQ(view->tell(), 100);
    EXPECT_EQ(view->read(buffer.data(), -5), 0) << "a negative count reads nothing";

    struct Seek
    {
        int to;
        int position;
    } seeks[] = {{1000, 99}, {-5, 0}, {42, 42}, {99, 99}, {100, 99}};
    // Seeking stops at the last byte, not behind it: 100 and 1000 both end at 99, although reading
    // to the end leaves the position at 100. The call returns 0 even when it had to clamp.
    for (const Seek& s : seeks) {
        EXPECT_EQ(view->seek(s.to), 0);
        EXPECT_EQ(view->tell(), s.position) << s.to;
    }
    view->seek(98);
    EXPECT_EQ(view->read(buffer.data(), 10), 2);
    EXPECT_EQ(buffer[0], 98);
    EXPECT_EQ(buffer[1], 99);

    std::unique_ptr<ZK::File> empty(reader.open("/empty"));
    ASSERT_NE(empty, nullptr);
    // An empty entry has no last byte. Size minus one would give -1, so the position has to stay
    // at 0.
    static_cast<ZK::ZKPFile*>(empty.get())->seek(7);
    EXPECT_EQ(empty->tell(), 0);
    EXPECT_EQ(empty->read(buffer.data(), 10), 0);
}

TEST_F(ZKPReaderTest, DamagedArchivesFindNothingAndReadNothingOutside)
{
    const std::string good = ZKTest::buildZkpArchive({{"/a", "alpha"}, {"/b", "bravo"}});
    // A slot holds a 128-byte name, then the offset at +128 and the size at +132. The patches
    // below use these positions after the 12-byte header.
    const size_t slotA = 12 + 136 * ZKTest::zkpHomeSlot("/a", 2);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loaded;
        bool findsA;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than the header", good.substr(0, 10), false, false});
    // Two slots need 12 + 272 = 284 bytes, but only 198 are kept, so the second slot is
    // incomplete.
    cases.push_back({"table cut short", good.substr(0, 12 + 136 + 50), false, false});
    std::string huge = good;
    // The slot count is the third header word, at byte 8. This count times 136 does not fit in 32
    // bits, so a check made in that width could accept it.
    putWord(huge, 8, 0xFFFFFFFFu);
    cases.push_back({"slot count beyond the file", huge, false, false});
    std::string offset = good;
    putWord(offset, slotA + 128, 1u << 30);
    cases.push_back({"offset beyond the file", offset, true, false});
    std::string size = good;
    // The data starts behind the header and table, so a size equal to the whole file must run past
    // its end.
    putWord(size, slotA + 132, static_cast<std::uint32_t>(good.size()));
    cases.push_back({"size reaching past the end", size, true, false});
    std::string wraps = good;
    putWord(wraps, slotA + 128, 0xFFFFFFF0u);
    // The sum is 0x100000010, which cut to 32 bits becomes 0x10 and would look like a place inside
    // the file.
    putWord(wraps, slotA + 132, 0x20u);
    cases.push_back({"offset + size wraps around 32 bits", wraps, true, false});
    // The missing 3 bytes belong to "/b", whose data comes last, so "/a" must still read in full.
    cases.push_back({"data cut short", good.substr(0, good.size() - 3), true, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mRoot.write("data.zkp", c.bytes);
        ZK::ZKPReader reader;
        EXPECT_EQ(reader.isLoaded(), c.loaded);
        std::unique_ptr<ZK::File> a(reader.open("/a"));
        EXPECT_EQ(a != nullptr, c.findsA);
        if (a) {
            EXPECT_EQ(readView(a.get(), 64), "alpha");
        }
        // "/b" may be found or not, depending on the damage. If it opens, it must not give more
        // than its 5 bytes.
        std::unique_ptr<ZK::File> b(reader.open("/b"));
        if (b) {
            char buffer[64];
            const int got = b->read(buffer, 64);
            EXPECT_LE(got, 5);
        }
    }
}

TEST_F(ZKPReaderTest, NamesWithoutTerminatorAreCutAtTheirField)
{
    std::string bytes = ZKTest::buildZkpArchive({{"/x", "payload"}});
    // With a single slot every name has home slot 0, so the changed name does not move the entry.
    // The last byte of the field serves as terminator, which leaves a name of 127 characters.
    std::memset(&bytes[12], 'n', 128); // no zero byte in the whole name field
    mRoot.write("data.zkp", bytes);
    ZK::ZKPReader reader;
    ASSERT_TRUE(reader.isLoaded());
    EXPECT_EQ(reader.open("/x"), nullptr);
    EXPECT_EQ(reader.open(std::string(128, 'n')), nullptr);
    std::unique_ptr<ZK::File> cut(reader.open(std::string(127, 'n')));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(readView(cut.get(), 16), "payload");
}

TEST_F(ZKPReaderTest, MissingArchiveFindsNothing)
{
    ZK::ZKPReader reader;
    EXPECT_FALSE(reader.isLoaded());
    EXPECT_EQ(reader.open("/anything"), nullptr);
}

TEST_F(ZKPReaderTest, EmptyTableIsFatal)
{
    // Twelve zero bytes form a complete header with a slot count of 0, so this reaches the check
    // for an empty table, not the one for a short file.
    mRoot.write("data.zkp", std::string(12, '\0'));
    // The block runs in a child process, so the exit with code 255 and the prepared answer do not
    // touch the other tests.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            ZK::ZKPReader reader;
        },
        testing::ExitedWithCode(255), "ZKP must contain at least one file");
}

TEST(ZKPReaderConcurrencyTest, TwoThreadsReadTwoViewsAtOnce)
{
    ZKTest::TempMediaRoot root;
    std::string first(300000, '\0'), second(300000, '\0');
    // The two patterns differ at every position: their difference, 6 * i + 1, is odd and so never
    // a multiple of 256. A single byte from the wrong view is noticed.
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<char>(i * 7);
        second[i] = static_cast<char>(i * 13 + 1);
    }
    ZKTest::writeZkpArchive(packPath(), {{"/first", first}, {"/second", second}});
    ZK::ZKPReader reader;
    std::string got[2];
    std::thread threads[2];
    const char* names[] = {"/first", "/second"};
    for (int t = 0; t < 2; ++t) {
        threads[t] = std::thread([&, t] {
            for (int round = 0; round < 5; ++round) {
                // Both threads open entries without a lock, and each view must keep its own
                // position while the archive is shared.
                std::unique_ptr<ZK::File> file(reader.open(names[t]));
                got[t] = file ? readView(file.get(), 777) : std::string();
                // Stops at the first mismatch so that the wrong bytes stay in place for the checks
                // after the join; a later good round would overwrite them.
                if (got[t] != (t == 0 ? first : second))
                    return;
            }
        });
    }
    threads[0].join();
    threads[1].join();
    EXPECT_TRUE(got[0] == first);
    EXPECT_TRUE(got[1] == second);
}

} // namespace
