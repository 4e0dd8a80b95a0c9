#pragma once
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

// What the social layer announces: 1 session opened, 2 session closed,
// 3 session failed, 4 the user's data present, 6 the friends' data present,
// 8 incoming requests. A listener that wants to keep anything of it copies
// it: the message is gone once its delivery has returned.
struct FacebookMessage
{
    explicit FacebookMessage(int32_t messageType) : type(messageType) {}

    int32_t type;
    // Type 8: the requests, in the order they arrived.
    std::vector<FacebookRequest> requests;
};

// Hears the social layer's messages, on the main thread.
class FacebookMessageListener
{
public:
    virtual ~FacebookMessageListener() = default;
    virtual void onFacebookMessage(const FacebookMessage& message) = 0;
};
