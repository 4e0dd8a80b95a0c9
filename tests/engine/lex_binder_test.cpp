#include "lex_binder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Owner
{
    int exits = 0;
    std::vector<std::string> shown;
    void exit() { ++exits; }
    void show(const std::string& name) { shown.push_back(name); }
    void setState(std::string name) { shown.push_back("state " + name); }
};

// A binder that counts its own deletion.
class CountedBinder : public ZK::LexBinder<Owner>
{
public:
    CountedBinder(Owner* owner, int* deletions) : ZK::LexBinder<Owner>(owner, &Owner::exit), mDeletions(deletions) {}
    ~CountedBinder() override { ++*mDeletions; }

private:
    int* mDeletions;
};

} // namespace

TEST(FunctionTest, CallsTheMemberOrTheFallback)
{
    Owner owner;
    ZK::Function<Owner> f(&owner, &Owner::exit);
    f.call();
    f.run();
    EXPECT_EQ(owner.exits, 2);

    static int plainCalls = 0;
    ZK::Function<Owner> plain(+[] { ++plainCalls; });
    plain.run();
    EXPECT_EQ(plainCalls, 1);
    ZK::Function<Owner> empty(nullptr, nullptr);
    empty.call(); // neither set: nothing

    ZK::Function1<Owner> one(&owner, &Owner::show, "menu");
    ZK::Function1<Owner> copy(one);
    copy.setArgument("map");
    one.run();
    copy.call();
    ZK::Function1<Owner>(&owner, &Owner::setState, "level").call();
    EXPECT_EQ(owner.shown, (std::vector<std::string>{"menu", "map", "state level"}));
}

TEST(LexBindedFunctionManagerTest, FirstRegistrationWinsAndBindersAreDeletedOnce)
{
    Owner owner;
    int firstDeleted = 0, secondDeleted = 0, thirdDeleted = 0;
    auto registry = std::make_unique<ZK::LexBindedFunctionManager>();
    ZK::ILexBinder* first = ZK_NEW CountedBinder(&owner, &firstDeleted);
    registry->registerFunction("exit", first);
    registry->registerFunction("exit", ZK_NEW CountedBinder(&owner, &secondDeleted));
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(firstDeleted, 0);
    EXPECT_EQ(registry->findFunction("exit"), first);
    EXPECT_EQ(registry->findFunction("never"), nullptr);
    EXPECT_EQ(registry->findFunction("Exit"), nullptr);

    registry->unregisterFunction("exit");
    EXPECT_EQ(firstDeleted, 1);
    EXPECT_EQ(registry->findFunction("exit"), nullptr);
    registry->unregisterFunction("exit"); // nothing left: nothing happens

    registry->registerFunction("other", ZK_NEW CountedBinder(&owner, &thirdDeleted));
    registry.reset();
    EXPECT_EQ(thirdDeleted, 1);
    EXPECT_EQ(firstDeleted, 1);
}

TEST(LexBindedFunctionManagerTest, CommandStringsSplitIntoNameAndArguments)
{
    struct Case
    {
        std::string command;
        std::string name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"exit", "exit", {}},
        {"show:", "show", {}},
        {"show:options_window", "show", {"options_window"}},
        {"show:a,b,c", "show", {"a", "b", "c"}},
        {"show: buy gold ,,x", "show", {"buygold", "x"}},
        {"show:a, ,b", "show", {"a", "", "b"}},
        {"a:b:c", "a", {"b:c"}},
        {":x", "", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string name;
        std::vector<std::string> arguments{"stale"};
        ZK::LexBindedFunctionManager::parseCommand(c.command, name, arguments);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(arguments, c.arguments);
    }
}

TEST(LexBindedFunctionManagerTest, BoundCommandReachesItsFunctionWithTheArgument)
{
    Owner owner;
    ZK::LexBindedFunctionManager registry;
    registry.registerFunction("show", ZK_NEW ZK::LexBinder1<Owner>(&owner, &Owner::show));
    registry.registerFunction("exit", ZK_NEW ZK::LexBinder<Owner>(&owner, &Owner::exit));

    std::unique_ptr<ZK::ILexBinder> bound(registry.bindCommand("show: main_menu , ignored"));
    ASSERT_NE(bound, nullptr);
    bound->call();
    EXPECT_EQ(owner.shown, (std::vector<std::string>{"main_menu"}));

    // The registered binder keeps its empty argument; an empty list binds "".
    std::unique_ptr<ZK::ILexBinder> noArgument(registry.bindCommand("show"));
    noArgument->call();
    EXPECT_EQ(owner.shown.back(), "");
    EXPECT_EQ(static_cast<ZK::LexBinder1<Owner>*>(registry.findFunction("show"))->getArgument(), "");

    std::unique_ptr<ZK::ILexBinder> exit(registry.bindCommand("exit:whatever"));
    ASSERT_NE(exit, nullptr);
    exit->call();
    EXPECT_EQ(owner.exits, 1);

    EXPECT_EQ(registry.bindCommand("x:arg"), nullptr); // name shorter than two characters
    EXPECT_EQ(registry.bindCommand("unknown:arg"), nullptr);

    // A binding survives the registry's change: it holds its own copy.
    registry.unregisterFunction("show");
    bound->call();
    EXPECT_EQ(owner.shown.back(), "main_menu");
}
