#pragma once
#include "function.h"

#include <vector>

namespace ZK {

// The handlers of one widget event: an ordered list of owned functions. The
// widget that raises the event owns the list; the UI manager's pending-event
// queue only points at it.
class UIWidget;

class UIFunctionList
{
public:
    // `owner` is the widget whose event the list holds (made in its
    // constructor): when the UI manager deletes a tree, the queued lists of
    // its widgets are dropped unrun. A list without owner is never dropped.
    explicit UIFunctionList(UIWidget* owner) : mOwner(owner) {}
    ~UIFunctionList();
    UIFunctionList(const UIFunctionList&) = delete;
    UIFunctionList& operator=(const UIFunctionList&) = delete;

    // Takes ownership of the function; the very same object is not added twice.
    void add(IFunction* function);
    // Runs every function in the order they were added.
    void run();

    bool empty() const { return mFunctions.empty(); }
    std::size_t size() const { return mFunctions.size(); }
    UIWidget* getOwner() const { return mOwner; }

private:
    UIWidget* mOwner;
    std::vector<IFunction*> mFunctions;
};

} // namespace ZK
