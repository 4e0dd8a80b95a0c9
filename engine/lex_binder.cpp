/*
 * Maps command names to callbacks and lets widgets run them by a string such as "name:arg1,arg2".
 * The registry owns one binder per name together with a registration number; bindFunction() parses
 * the string and returns a function holding its own bound copy, the name, the arguments and that
 * number. Each run of that function compares its number with the registry's, which tells it
 * whether its copy is still current. LexCommandHolder uses the same numbers to remove only what
 * its owner registered.
 */
#include "lex_binder.h"

#include <atomic>

namespace ZK {

namespace {

// Registration numbers, unique in the process (across registries too).
std::atomic<std::uint64_t> gNextRegistration{1};

} // namespace

void LexBindedFunction::execute()
{
    if (!mName.empty()) {
        LexBindedFunctionManager* registry =
            LexBindedFunctionManager::hasInstance() ? LexBindedFunctionManager::getInstance() : nullptr;
        // A missing registry and an unregistered name both give 0, which no registration ever has,
        // since numbering starts at 1.
        const std::uint64_t current = registry != nullptr ? registry->getRegistration(mName) : 0;
        // The binder copied from a registration that has gone would call into
        // its owner, which may have gone with it.
        if (current != mRegistration) {
            delete mBinder;
            // Bound under 5, then unregistered: the binder becomes null and the number 0, so
            // nothing runs. If the name returns as 9, the next run differs again and binds anew
            // with the stored arguments.
            mBinder = current != 0 ? registry->findFunction(mName)->bind(mArguments) : nullptr;
            mRegistration = current;
        }
    }
    if (mBinder != nullptr)
        mBinder->call();
}

LexBindedFunctionManager::~LexBindedFunctionManager()
{
    for (auto& entry : mFunctions)
        delete entry.second.binder;
    mFunctions.clear();
}

std::uint64_t LexBindedFunctionManager::registerFunction(const std::string& name, ILexBinder* binder)
{
    auto found = mFunctions.find(name);
    if (found != mFunctions.end()) {
        // The same binder offered again under its name is already owned here, so it must not be
        // deleted as a duplicate would be.
        if (found->second.binder == binder)
            return found->second.registration;
        delete binder;
        return 0;
    }
    const std::uint64_t registration = gNextRegistration++;
    mFunctions.emplace(name, Entry{binder, registration});
    return registration;
}

void LexBindedFunctionManager::unregisterFunction(const std::string& name)
{
    auto it = mFunctions.find(name);
    if (it == mFunctions.end())
        return;
    ILexBinder* binder = it->second.binder;
    // The entry goes first, so the map never holds a pointer to a deleted binder.
    mFunctions.erase(it);
    delete binder;
}

ILexBinder* LexBindedFunctionManager::findFunction(const std::string& name) const
{
    auto it = mFunctions.find(name);
    return it == mFunctions.end() ? nullptr : it->second.binder;
}

std::uint64_t LexBindedFunctionManager::getRegistration(const std::string& name) const
{
    auto it = mFunctions.find(name);
    return it == mFunctions.end() ? 0 : it->second.registration;
}

void LexBindedFunctionManager::parseCommand(const std::string& command, std::string& name,
                                            std::vector<std::string>& arguments)
{
    arguments.clear();
    const std::string::size_type colon = command.find(':');
    // Without a colon the count is npos, which makes substr() take the whole string. Spaces in the
    // name are kept.
    name = command.substr(0, colon);
    if (colon == std::string::npos)
        return;
    // Empty pieces are dropped before the spaces are removed, so a piece of
    // spaces alone stays as an empty argument.
    std::string piece;
    // Notes whether the piece had any character, spaces included; piece itself can't tell, as
    // spaces are never added to it. "go:a b,, ,c" gives "ab", "" and "c".
    bool pieceEmpty = true;
    auto flush = [&]() {
        if (!pieceEmpty)
            arguments.push_back(piece);
        piece.clear();
        pieceEmpty = true;
    };
    for (std::string::size_type i = colon + 1; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ',') {
            flush();
            continue;
        }
        pieceEmpty = false;
        if (c != ' ')
            piece += c;
    }
    // The last piece has no comma after it to flush it.
    flush();
}

ILexBinder* LexBindedFunctionManager::bindCommand(const std::string& command) const
{
    std::string name;
    std::vector<std::string> arguments;
    parseCommand(command, name, arguments);
    if (name.size() < 2)
        return nullptr;
    ILexBinder* binder = findFunction(name);
    return binder == nullptr ? nullptr : binder->bind(arguments);
}

LexBindedFunction* LexBindedFunctionManager::bindFunction(const std::string& command) const
{
    std::string name;
    std::vector<std::string> arguments;
    parseCommand(command, name, arguments);
    if (name.size() < 2)
        return nullptr;
    auto it = mFunctions.find(name);
    if (it == mFunctions.end())
        return nullptr;
    // Number and binder come from the same entry, so the first run calls this binder directly
    // unless the registration changes before then.
    return ZK_NEW LexBindedFunction(name, arguments, it->second.registration, it->second.binder->bind(arguments));
}

bool LexCommandHolder::add(const std::string& name, ILexBinder* binder)
{
    if (!LexBindedFunctionManager::hasInstance()) {
        delete binder;
        return false;
    }
    const std::uint64_t registration = LexBindedFunctionManager::getInstance()->registerFunction(name, binder);
    if (registration == 0)
        return false;
    // Only successful registrations are remembered; a refused name belongs to another owner and
    // must survive clear().
    mRegistrations.emplace_back(name, registration);
    return true;
}

void LexCommandHolder::clear()
{
    // A registry made since holds other registrations under these names.
    if (LexBindedFunctionManager::hasInstance()) {
        LexBindedFunctionManager* registry = LexBindedFunctionManager::getInstance();
        for (const auto& [name, registration] : mRegistrations) {
            // The number must match, not just the name, since the name may have been registered
            // anew by someone else.
            if (registry->getRegistration(name) == registration)
                registry->unregisterFunction(name);
        }
    }
    mRegistrations.clear();
}

} // namespace ZK
