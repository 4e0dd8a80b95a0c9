#include "lex_binder.h"

namespace ZK {

LexBindedFunctionManager::~LexBindedFunctionManager()
{
    for (auto& entry : mFunctions)
        delete entry.second;
    mFunctions.clear();
}

void LexBindedFunctionManager::registerFunction(const std::string& name, ILexBinder* binder)
{
    auto inserted = mFunctions.emplace(name, binder);
    if (!inserted.second && inserted.first->second != binder)
        delete binder;
}

void LexBindedFunctionManager::unregisterFunction(const std::string& name)
{
    auto it = mFunctions.find(name);
    if (it == mFunctions.end())
        return;
    ILexBinder* binder = it->second;
    mFunctions.erase(it);
    delete binder;
}

ILexBinder* LexBindedFunctionManager::findFunction(const std::string& name) const
{
    auto it = mFunctions.find(name);
    return it == mFunctions.end() ? nullptr : it->second;
}

void LexBindedFunctionManager::parseCommand(const std::string& command, std::string& name,
                                            std::vector<std::string>& arguments)
{
    arguments.clear();
    const std::string::size_type colon = command.find(':');
    name = command.substr(0, colon);
    if (colon == std::string::npos)
        return;
    // Empty pieces are dropped before the spaces are removed, so a piece of
    // spaces alone stays as an empty argument.
    std::string piece;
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

} // namespace ZK
