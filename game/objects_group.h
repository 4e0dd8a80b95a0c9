#pragma once
#include <algorithm>
#include <list>

// An ordered list of pointers to T, in the order they were added. The template
// itself owns nothing: its clear does nothing and its destructor deletes
// nothing. The groups of actions, drawables and behaviours derive from it and
// own their objects (they delete them in clear and in their destructors).
// Groups are not copied; copyFrom fills an empty group with clones instead.
template <class T>
class ObjectsGroup
{
public:
    using List = std::list<T*>;

    ObjectsGroup() = default;
    virtual ~ObjectsGroup() = default;
    ObjectsGroup(const ObjectsGroup&) = delete;
    ObjectsGroup& operator=(const ObjectsGroup&) = delete;

    // Appends the object at the back; owning groups take it over.
    virtual void add(T* object) { mObjects.push_back(object); }
    // Unlinks the first entry equal to `object`, which is not deleted: the
    // caller owns it from then on. Nothing happens when it is not listed.
    virtual void remove(T* object)
    {
        const auto it = std::find(mObjects.begin(), mObjects.end(), object);
        if (it != mObjects.end())
            mObjects.erase(it);
    }
    virtual void clear() {}

    int getCount() const { return static_cast<int>(mObjects.size()); }
    bool isEmpty() const { return mObjects.empty(); }

    // Appends a clone of every object of `other`, in order (through add, so an
    // owning group takes the clones over).
    void copyFrom(const ObjectsGroup& other)
    {
        for (const T* object : other.mObjects)
            add(object->clone());
    }

    const List& getObjects() const { return mObjects; }
    typename List::const_iterator begin() const { return mObjects.begin(); }
    typename List::const_iterator end() const { return mObjects.end(); }

protected:
    List mObjects;
};
