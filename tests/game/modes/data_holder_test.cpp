/*
 * Exercises int containers and the holders that own them, from reading and cloning a single value
 * up to copying whole maps. Each holder test changes, empties or erases one holder and then reads
 * another, so a value shared between them would show up as a wrong number.
 */
#include "modes/data_holder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

TEST(DataContainerTest, AnIntAnswersEveryGetter)
{
    struct Case
    {
        int value;
        // A float keeps 24 significant bits, so 2147483647 rounds to 2147483648.0f, while -7
        // converts exactly.
        float asFloat;
        bool asBool;
        const char* asText;
    } cases[] = {
        {-7, -7.0f, true, "-7"},
        {0, 0.0f, false, "0"},
        {1, 1.0f, true, "1"},
        {2147483647, 2147483648.0f, true, "2147483647"},
        {-2147483647 - 1, -2147483648.0f, true, "-2147483648"},
    };
    for (const Case& c : cases) {
        const TDataContainer<int> container(c.value);
        EXPECT_EQ(container.getInt(), c.value);
        EXPECT_EQ(container.getFloat(), c.asFloat) << c.value;
        EXPECT_EQ(container.getBool(), c.asBool) << c.value;
        EXPECT_EQ(container.toString(), c.asText);
        // The caller owns the clone, and the smart pointer deletes it through the interface type.
        const std::unique_ptr<IDataContainer> copy(container.clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), static_cast<const IDataContainer*>(&container));
        EXPECT_EQ(copy->getInt(), c.value);
        EXPECT_EQ(copy->toString(), c.asText);
    }
}

TEST(DataHolderTest, AnEmptyHolderReadsZeroAndEmptiesWhatItIsAssignedTo)
{
    DataHolder empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getInt(), 0);
    EXPECT_EQ(empty.getFlag(), 0);

    DataHolder held(-7);
    EXPECT_FALSE(held.isEmpty());
    EXPECT_EQ(held.getInt(), -7);
    EXPECT_EQ(held.getFlag(), 1);

    // The old -7 must go: assigning an empty holder resets the value and the flag, not just one of
    // them.
    held = empty;
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(held.getInt(), 0);
    EXPECT_EQ(held.getFlag(), 0);
}

TEST(DataHolderTest, CopiesOwnTheirOwnValue)
{
    DataHolder original(42);
    DataHolder copy(original);
    DataHolder assigned(5);
    assigned = original;
    for (const DataHolder* holder : {&copy, &assigned}) {
        EXPECT_EQ(holder->getInt(), 42);
        EXPECT_EQ(holder->getFlag(), 1);
        // Equal numbers alone would also pass with one shared container, so the addresses are
        // compared too.
        EXPECT_NE(holder->getValue(), original.getValue());
    }
    original = DataHolder(9);
    EXPECT_EQ(copy.getInt(), 42);
    EXPECT_EQ(assigned.getInt(), 42);

    // Assigning a holder to itself keeps the value.
    DataHolder& same = copy;
    copy = same;
    EXPECT_EQ(copy.getInt(), 42);
    EXPECT_EQ(copy.getFlag(), 1);
}

// A parameter map as a report builds it, then copied and changed: every
// holder owns its own value, so nothing is freed twice or read after freeing.
TEST(DataHolderTest, CopiedMapsOfHoldersAreIndependent)
{
    std::map<std::string, DataHolder> params;
    params["id"] = DataHolder(12);
    params["stars"] = DataHolder(3);
    // Indexing a missing key inserts a default-constructed holder, so this line adds an empty
    // entry.
    params["empty"];
    std::map<std::string, DataHolder> copy = params;
    {
        // This map dies at the closing brace; neither its 99 nor its destruction may reach the map
        // it was copied from, which still reads 12 below.
        std::map<std::string, DataHolder> another;
        another = copy;
        another["id"] = DataHolder(99);
    }
    params.erase("id");
    params["stars"] = params["empty"];
    EXPECT_EQ(copy["id"].getInt(), 12);
    EXPECT_EQ(copy["stars"].getInt(), 3);
    EXPECT_TRUE(copy["empty"].isEmpty());
    EXPECT_TRUE(params["stars"].isEmpty());
    // Counting is used because indexing would insert the erased key again.
    EXPECT_EQ(params.count("id"), 0u);
}

} // namespace
