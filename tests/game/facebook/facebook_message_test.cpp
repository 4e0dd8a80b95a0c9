#include "facebook/facebook_message.h"

#include "game/facebook/social_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

bool sOpen = false;
bool sessionFlag()
{
    return sOpen;
}

// Writes "<name>:<type>" for every message it hears, then runs its action.
class Recorder : public FacebookMessageListener
{
public:
    Recorder(std::string name, std::vector<std::string>& log, bool subscribe = true)
        : FacebookMessageListener(subscribe), mName(std::move(name)), mLog(log)
    {
    }
    void onFacebookMessage(const FacebookMessage& message) override
    {
        mLog.push_back(mName + ":" + std::to_string(message.type));
        if (action)
            action(message);
    }

    std::function<void(const FacebookMessage&)> action;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class DispatcherTest : public ::testing::Test
{
public:
    DispatcherTest()
    {
        sOpen = true;
        dispatcher->setSessionQuery(sessionFlag);
    }
    ~DispatcherTest() override { sOpen = false; }

    void post(int type) { dispatcher->dispatch(FacebookMessage(type)); }
    // The log since the last call.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::unique_ptr<FacebookMessageDispatcher> dispatcher = std::make_unique<FacebookMessageDispatcher>();
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// While the session is closed only the session-closed message (2) gets
// through; a message dropped then is lost, not kept for later.
TEST_F(DispatcherTest, WhileTheSessionIsClosedOnlySessionClosedArrives)
{
    Recorder a("a", log);
    sOpen = false;
    for (int type : {1, 2, 3, 4, 6, 8, 13, 15, 19, 22, 23})
        post(type);
    EXPECT_EQ(take(), (Log{"a:2"}));
    sOpen = true;
    post(6);
    EXPECT_EQ(take(), (Log{"a:6"})) << "the type 1 posted while closed stays lost";

    // With no query set the dispatcher asks the social integration: closed
    // while there is none.
    dispatcher->setSessionQuery(nullptr);
    post(1);
    post(2);
    EXPECT_EQ(take(), (Log{"a:2"}));
}

// Without a query of its own the dispatcher follows the integration's
// session flag: a message posted before the flag is on is lost.
class DispatcherSessionTest : public ZKTest::SocialFixture
{
};

TEST_F(DispatcherSessionTest, TheIntegrationsSessionFlagDecides)
{
    FacebookMessageDispatcher* dispatcher = FacebookMessageDispatcher::getInstance();
    dispatcher->dispatch(FacebookMessage(6));
    EXPECT_TRUE(listener->types().empty()) << "closed";
    integration->openSession();
    listener->heard.clear();
    dispatcher->dispatch(FacebookMessage(8));
    integration->closeSession();
    dispatcher->dispatch(FacebookMessage(8));
    EXPECT_EQ(listener->types(), (std::vector<int>{8, 2}));
}

// Subscribing twice keeps one entry; removing one that is not subscribed
// does nothing; the constructor's flag decides whether the listener joins,
// and its destructor always leaves.
TEST_F(DispatcherTest, SubscriptionsAreKeptOnceAndEndWithTheListener)
{
    Recorder a("a", log);
    Recorder b("b", log, false);
    EXPECT_TRUE(dispatcher->hasListener(&a));
    EXPECT_FALSE(dispatcher->hasListener(&b));
    dispatcher->addListener(&a);
    dispatcher->removeListener(&b);
    dispatcher->addListener(&b);
    dispatcher->addListener(&b);
    post(2);
    EXPECT_EQ(take(), (Log{"a:2", "b:2"}));
    {
        Recorder c("c", log);
        EXPECT_TRUE(dispatcher->hasListener(&c));
    }
    post(2);
    EXPECT_EQ(take(), (Log{"a:2", "b:2"}));
    dispatcher->removeListener(&a);
    post(2);
    EXPECT_EQ(take(), (Log{"b:2"}));
}

// Incoming requests, even none, reach every listener, and the payloads of
// every kind are the producer's values while the delivery runs.
TEST_F(DispatcherTest, PayloadsReachEveryListener)
{
    Recorder a("a", log), b("b", log);
    std::vector<size_t> counts;
    a.action = b.action = [&](const FacebookMessage& m) { counts.push_back(m.requests.size()); };
    post(8);
    EXPECT_EQ(take(), (Log{"a:8", "b:8"}));
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0}));

    FacebookMessage entry(13);
    entry.entry.userId = 7;
    entry.entry.name = "score";
    FacebookValue text;
    text.key = "t";
    text.kind = FacebookValue::kText;
    text.text = "hello";
    FacebookValue raw;
    raw.key = "r";
    raw.kind = 1;
    raw.bytes.fill(0xAB);
    entry.entry.values = {text, raw};
    entry.requests.resize(3);
    FacebookDataEntry kept;
    a.action = [&](const FacebookMessage& m) { kept = m.entry; };
    b.action = nullptr;
    dispatcher->dispatch(entry);
    ASSERT_EQ(kept.values.size(), 2u);
    EXPECT_EQ(kept.userId, 7u);
    EXPECT_EQ(kept.values[0].text, "hello");
    EXPECT_EQ(kept.values[1].bytes[63], 0xAB);
}

// A handler that posts has its message delivered completely before the
// outer delivery goes on.
TEST_F(DispatcherTest, ANestedMessageIsDeliveredBeforeTheOuterGoesOn)
{
    Recorder a("a", log), b("b", log);
    a.action = [&](const FacebookMessage& m) {
        if (m.type == 1)
            post(6);
    };
    post(1);
    EXPECT_EQ(take(), (Log{"a:1", "a:6", "b:6", "b:1"}));
}

// Listeners that change the subscriptions while a delivery runs: every
// listener subscribed when it began and still there at its turn is called
// exactly once; one removed or destroyed meanwhile never; one added meanwhile
// waits for the next message, in nested deliveries too.
TEST_F(DispatcherTest, ChangesDuringADeliveryTakeEffectForTheRightListeners)
{
    struct Listeners
    {
        std::unique_ptr<Recorder> a, b, c, d;
    };
    struct Case
    {
        const char* what;
        std::function<void(Listeners&, DispatcherTest&)> arrange;
        Log first;
        Log second;
    } cases[] = {
        {"a unsubscribes itself",
         [](Listeners& l, DispatcherTest& t) {
             l.a->action = [&l, &t](const FacebookMessage&) { t.dispatcher->removeListener(l.a.get()); };
         },
         {"a:1", "b:1", "c:1"},
         {"b:1", "c:1"}},
        {"a destroys c before its turn",
         [](Listeners& l, DispatcherTest&) { l.a->action = [&l](const FacebookMessage&) { l.c.reset(); }; },
         {"a:1", "b:1"},
         {"a:1", "b:1"}},
        {"b destroys a, already called, and itself stays",
         [](Listeners& l, DispatcherTest&) { l.b->action = [&l](const FacebookMessage&) { l.a.reset(); }; },
         {"a:1", "b:1", "c:1"},
         {"b:1", "c:1"}},
        {"a removes c and adds it back: skipped this time",
         [](Listeners& l, DispatcherTest& t) {
             l.a->action = [&l, &t, done = false](const FacebookMessage&) mutable {
                 if (!std::exchange(done, true)) {
                     t.dispatcher->removeListener(l.c.get());
                     t.dispatcher->addListener(l.c.get());
                 }
             };
         },
         {"a:1", "b:1"},
         {"a:1", "b:1", "c:1"}},
        {"a adds d: d waits for the next message",
         [](Listeners& l, DispatcherTest& t) {
             l.a->action = [&l, &t](const FacebookMessage&) {
                 if (l.d == nullptr)
                     l.d = std::make_unique<Recorder>("d", t.log, false);
                 t.dispatcher->addListener(l.d.get());
             };
         },
         {"a:1", "b:1", "c:1"},
         {"a:1", "b:1", "c:1", "d:1"}},
        {"a posts; inside, b destroys c and subscribes d",
         [](Listeners& l, DispatcherTest& t) {
             l.a->action = [&t](const FacebookMessage& m) {
                 if (m.type == 1)
                     t.post(2);
             };
             l.b->action = [&l, &t](const FacebookMessage& m) {
                 if (m.type == 2 && l.c != nullptr) {
                     l.c.reset();
                     l.d = std::make_unique<Recorder>("d", t.log, true);
                 }
             };
         },
         {"a:1", "a:2", "b:2", "b:1"},
         {"a:1", "a:2", "b:2", "d:2", "b:1", "d:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Listeners l;
        l.a = std::make_unique<Recorder>("a", log);
        l.b = std::make_unique<Recorder>("b", log);
        l.c = std::make_unique<Recorder>("c", log);
        c.arrange(l, *this);
        post(1);
        EXPECT_EQ(take(), c.first);
        post(1);
        EXPECT_EQ(take(), c.second);
    }
}

// A listener made while no dispatcher exists, or outliving it, neither joins
// nor fails when it leaves.
TEST(FacebookMessageListenerTest, WithoutADispatcherThereIsNothingToJoin)
{
    std::vector<std::string> log;
    auto dispatcher = std::make_unique<FacebookMessageDispatcher>();
    auto outliving = std::make_unique<Recorder>("o", log);
    dispatcher.reset();
    Recorder alone("a", log);
    outliving.reset();
    EXPECT_FALSE(FacebookMessageDispatcher::hasInstance());
}

} // namespace
