#include "facebook/facebook_message.h"

#include "facebook/facebook_integration.h"

#include <algorithm>

namespace {

// The social integration's session flag; closed while no integration exists.
bool integrationSessionOpen()
{
    const FacebookIntegration* integration = FacebookIntegration::getInstanceUnchecked();
    return integration != nullptr && integration->isSessionOpen();
}

} // namespace

FacebookMessageListener::FacebookMessageListener(bool subscribe)
{
    if (subscribe && FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::getInstance()->addListener(this);
}

FacebookMessageListener::~FacebookMessageListener()
{
    if (FacebookMessageDispatcher::hasInstance())
        FacebookMessageDispatcher::getInstance()->removeListener(this);
}

void FacebookMessageDispatcher::addListener(FacebookMessageListener* listener)
{
    if (listener != nullptr && !hasListener(listener))
        mListeners.push_back(listener);
}

void FacebookMessageDispatcher::removeListener(FacebookMessageListener* listener)
{
    auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
    // Struck from the deliveries under way too: a listener unsubscribed or
    // destroyed by an earlier handler is never called through a stale pointer.
    for (std::vector<FacebookMessageListener*>* walk : mWalks)
        std::replace(walk->begin(), walk->end(), listener, static_cast<FacebookMessageListener*>(nullptr));
}

bool FacebookMessageDispatcher::hasListener(const FacebookMessageListener* listener) const
{
    return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

bool FacebookMessageDispatcher::isSessionOpen() const
{
    return mSessionQuery != nullptr ? mSessionQuery() : integrationSessionOpen();
}

void FacebookMessageDispatcher::dispatch(const FacebookMessage& message)
{
    if (message.type != 2 && !isSessionOpen())
        return;
    // Walks the listeners subscribed when the delivery began: one added by a
    // handler waits for the next message, one removed meanwhile is skipped.
    std::vector<FacebookMessageListener*> walk = mListeners;
    mWalks.push_back(&walk);
    struct WalkEnd
    {
        std::vector<std::vector<FacebookMessageListener*>*>& walks;
        ~WalkEnd() { walks.pop_back(); }
    } walkEnd{mWalks};
    for (FacebookMessageListener* listener : walk) {
        if (listener != nullptr)
            listener->onFacebookMessage(message);
    }
}
