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

// An owner of commands that logs to a list outside itself, so a test can
// delete it and still read what ran. Registers "show" (and "exit") through its
// holder, which unregisters them when the owner goes.
struct LoggingOwner
{
    LoggingOwner(const std::string& name, std::vector<std::string>* log, int* deletions = nullptr)
        : name(name), log(log)
    {
        commands.add("show", ZK_NEW ZK::LexBinder1<LoggingOwner>(this, &LoggingOwner::show));
        if (deletions != nullptr)
            commands.add("exit", ZK_NEW CountedBinder(&exits, deletions));
    }
    void show(const std::string& what) { log->push_back(name + " " + what); }

    std::string name;
    std::vector<std::string>* log;
    Owner exits;
    ZK::LexCommandHolder commands;
};

} // namespace

TEST(FunctionTest, CallsTheMemberOrTheFallback)
{
    Owner owner;
    ZK::Function<Owner> f(&owner, &Owner::exit);
    f.call();
    f.run();
    EXPECT_EQ(owner.exits, 2);

    // A plain function reaches only statics: counted afresh on every run of the test.
    static int plainCalls;
    plainCalls = 0;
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

TEST(LexCommandHolderTest, CommandsGoWithTheirOwnerAndTheFirstLiveOwnerKeepsTheName)
{
    ZK::LexBindedFunctionManager registry;
    std::vector<std::string> log;
    int firstDeleted = 0, secondDeleted = 0;
    auto first = std::make_unique<LoggingOwner>("first", &log, &firstDeleted);
    auto second = std::make_unique<LoggingOwner>("second", &log, &secondDeleted);
    // Two live owners of one name: the first stays, the second's binder goes.
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(firstDeleted, 0);
    std::unique_ptr<ZK::ILexBinder> bound(registry.bindCommand("show:a"));
    bound->call();
    EXPECT_EQ(log, (std::vector<std::string>{"first a"}));

    // The owner that lost the name leaves the winner's registration alone.
    const std::uint64_t held = registry.getRegistration("show");
    EXPECT_NE(held, 0u);
    second.reset();
    EXPECT_EQ(registry.getRegistration("show"), held);

    first.reset();
    EXPECT_EQ(firstDeleted, 1);
    EXPECT_EQ(registry.findFunction("show"), nullptr);
    EXPECT_EQ(registry.findFunction("exit"), nullptr);

    // A name registered again after its owner went is the new owner's, under a
    // number never given out before.
    LoggingOwner third("third", &log);
    EXPECT_NE(registry.getRegistration("show"), 0u);
    EXPECT_NE(registry.getRegistration("show"), held);
    bound.reset(registry.bindCommand("show:b"));
    bound->call();
    EXPECT_EQ(log.back(), "third b");

    third.commands.clear();
    EXPECT_EQ(registry.findFunction("show"), nullptr);
}

TEST(LexCommandHolderTest, WithoutARegistryNothingIsHeldAndAHolderMayOutliveItsRegistry)
{
    std::vector<std::string> log;
    int deletions = 0;
    {
        // No registry: the binders are deleted at once.
        LoggingOwner alone("alone", &log, &deletions);
        EXPECT_EQ(deletions, 1);
    }
    auto registry = std::make_unique<ZK::LexBindedFunctionManager>();
    auto early = std::make_unique<LoggingOwner>("early", &log);
    registry.reset(); // deletes the early owner's binders
    registry = std::make_unique<ZK::LexBindedFunctionManager>();
    LoggingOwner late("late", &log);
    // The early owner's holder goes after its registry did: it leaves the new
    // registry's command of the same name alone.
    early.reset();
    std::unique_ptr<ZK::ILexBinder> bound(registry->bindCommand("show:x"));
    ASSERT_NE(bound, nullptr);
    bound->call();
    EXPECT_EQ(log, (std::vector<std::string>{"late x"}));
}

// A function bound for a widget event outlives owners, even registries: when
// it runs, it calls the owner that holds the name then, or nothing; never one
// that has gone (the deleted owners are freed memory under the sanitizers).
TEST(LexCommandHolderTest, AFunctionBoundForAnEventFollowsTheNameToItsCurrentOwner)
{
    std::vector<std::string> log;
    auto registry = std::make_unique<ZK::LexBindedFunctionManager>();
    auto owner = std::make_unique<LoggingOwner>("first", &log);
    EXPECT_EQ(registry->bindFunction("x:menu"), nullptr);
    EXPECT_EQ(registry->bindFunction("nosuch:menu"), nullptr);
    std::unique_ptr<ZK::LexBindedFunction> function(registry->bindFunction("show: me nu, other"));
    ASSERT_NE(function, nullptr);

    struct Step
    {
        const char* what;
        void (*change)(std::unique_ptr<ZK::LexBindedFunctionManager>&, std::unique_ptr<LoggingOwner>&,
                       std::vector<std::string>*);
        std::vector<std::string> ran;
    };
    const Step steps[] = {
        {"the owner that bound it", [](auto&, auto&, auto*) {}, {"first menu"}},
        {"its owner gone", [](auto&, auto& o, auto*) { o.reset(); }, {}},
        {"a new owner of the name",
         [](auto&, auto& o, auto* l) { o = std::make_unique<LoggingOwner>("second", l); }, {"second menu"}},
        {"the name unregistered by hand",
         [](auto& r, auto&, auto*) { r->unregisterFunction("show"); }, {}},
        {"the owner gone after that", [](auto&, auto& o, auto*) { o.reset(); }, {}},
        {"the registry gone", [](auto& r, auto&, auto*) { r.reset(); }, {}},
        {"a new registry and owner",
         [](auto& r, auto& o, auto* l) {
             r = std::make_unique<ZK::LexBindedFunctionManager>();
             o = std::make_unique<LoggingOwner>("third", l);
         },
         {"third menu"}},
        {"the registry gone with its owner living", [](auto& r, auto&, auto*) { r.reset(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(registry, owner, &log);
        log.clear();
        function->run();
        function->run();
        std::vector<std::string> twice = step.ran;
        twice.insert(twice.end(), step.ran.begin(), step.ran.end());
        EXPECT_EQ(log, twice);
    }
    owner.reset();
}
