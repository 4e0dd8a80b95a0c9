#include "ui/ui_function_list.h"

#include <algorithm>

namespace ZK {

UIFunctionList::~UIFunctionList()
{
    for (IFunction* function : mFunctions)
        delete function;
}

void UIFunctionList::add(IFunction* function)
{
    if (function == nullptr || std::find(mFunctions.begin(), mFunctions.end(), function) != mFunctions.end())
        return;
    mFunctions.push_back(function);
}

void UIFunctionList::run()
{
    // By index: a handler may add to the list it runs from.
    for (std::size_t i = 0; i < mFunctions.size(); ++i)
        mFunctions[i]->run();
}

} // namespace ZK
