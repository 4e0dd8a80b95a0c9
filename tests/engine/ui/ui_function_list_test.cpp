/*
 * Checks that a function list runs its entries in the order they were added and deletes them when
 * it is destroyed. Each entry writes to a log declared outside the inner scope, so the deletions
 * can still be read once the list is gone.
 */
#include "ui/ui_function_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its runs and its deletion in a shared log.
class LoggingFunction : public ZK::IFunction
{
public:
    LoggingFunction(std::vector<std::string>* log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~LoggingFunction() override { mLog->push_back("delete " + mName); }
    void call() override { mLog->push_back("run " + mName); }

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

TEST(UIFunctionListTest, RunsInOrderAddsOnceAndDeletesOnDestruction)
{
    std::vector<std::string> log;
    {
        ZK::UIFunctionList list(nullptr);
        EXPECT_TRUE(list.empty());
        auto* a = new LoggingFunction(&log, "a");
        list.add(a);
        list.add(new LoggingFunction(&log, "b"));
        // Neither the repeated pointer nor the null counts, so the size stays 2.
        list.add(a);
        list.add(nullptr);
        EXPECT_EQ(list.size(), 2u);

        list.run();
        list.run();
        EXPECT_EQ(log, (std::vector<std::string>{"run a", "run b", "run a", "run b"}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"delete a", "delete b"}));
}

} // namespace
