#pragma once
#include "singleton.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A friend's request that arrived for the player (incoming requests, type 8).
struct FacebookRequest
{
    std::string requestId;
    uint64_t senderId = 0;
    std::u16string senderName;
    // The request's XML text: element "params" with "type" and "value".
    std::string data;
};

// One value of a user's data entry: kind 3 carries text, every other kind
// 64 bytes kept as they came.
struct FacebookValue
{
    static constexpr int32_t kText = 3;

    std::string key;
    int32_t kind = 0;
    std::string text;
    std::array<uint8_t, 64> bytes{};
};

// A named piece of data that belongs to a user (types 13, 14, 22, 23).
struct FacebookDataEntry
{
    uint64_t userId = 0;
    // Entries are matched and removed by this name.
    std::string name;
    std::string text;
    std::vector<FacebookValue> values;
};

// What the social layer announces: 1 session opened, 2 session closed,
// 3 session failed, 4 the user's data present, 6 the friends' data present,
// 8 incoming requests (`requests`), 13 and 14 a user's data entry (`entry`),
// 15 a user's data complete (`userId`), 19 a request sent, 20 and 21 a request
// not sent (`requestHandle`), 22 remove a data entry and 23 a data entry
// (`entry`). The producer owns the message: its payload is gone once the
// dispatch has returned, so a listener that wants to keep anything copies it.
struct FacebookMessage
{
    explicit FacebookMessage(int32_t messageType) : type(messageType) {}

    int32_t type;
    std::vector<FacebookRequest> requests;
    FacebookDataEntry entry;
    uint64_t userId = 0;
    int32_t requestHandle = 0;
};

// Hears the social layer's messages, on the main thread. With `subscribe` the
// new listener joins the dispatcher at once, otherwise its owner adds it; the
// destructor always leaves the dispatcher. While no dispatcher exists (a
// listener made on its own, as tests do) there is nothing to join or leave.
class FacebookMessageListener
{
public:
    explicit FacebookMessageListener(bool subscribe);
    virtual ~FacebookMessageListener();
    FacebookMessageListener(const FacebookMessageListener&) = delete;
    FacebookMessageListener& operator=(const FacebookMessageListener&) = delete;

    virtual void onFacebookMessage(const FacebookMessage& message) = 0;
};

// Hands every social message to the subscribed listeners, in the order they
// subscribed, synchronously on the posting thread (the main thread). A
// handler may post again: the inner message is delivered completely before
// the outer delivery goes on.
class FacebookMessageDispatcher : public ZK::Singleton<FacebookMessageDispatcher>
{
public:
    // Whether the social session is open; messages but type 2 (session
    // closed) are dropped while it is not.
    using SessionQuery = bool (*)();

    FacebookMessageDispatcher() = default;
    ~FacebookMessageDispatcher() override = default;

    // Appended unless already subscribed.
    void addListener(FacebookMessageListener* listener);
    // Nothing happens for a listener that is not subscribed.
    void removeListener(FacebookMessageListener* listener);
    bool hasListener(const FacebookMessageListener* listener) const;

    void dispatch(const FacebookMessage& message);

    // Null asks the social integration (closed while none exists).
    void setSessionQuery(SessionQuery query) { mSessionQuery = query; }
    bool isSessionOpen() const;

private:
    std::vector<FacebookMessageListener*> mListeners;
    // The listener lists of the deliveries under way, innermost last.
    std::vector<std::vector<FacebookMessageListener*>*> mWalks;
    SessionQuery mSessionQuery = nullptr;
};
