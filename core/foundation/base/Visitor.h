#pragma once
// The visitor protocol of object hierarchies. A visitor derives from Visitor
// and from one VTarget<T> for every class T it handles; an object's accept
// operation looks, by run-time type check, for the most specific target the
// visitor offers (its own class first, then each base in turn) and calls its
// visit. An object that finds no target at all raises std::bad_cast.
//
// Visitors are plain objects without shared state; use them on one thread.
#include <typeinfo>

namespace korr {

class Visitor
{
public:
    virtual ~Visitor() = default;
};

template <class T>
class VTarget
{
public:
    virtual ~VTarget() = default;
    // The result is handed back by the object's accept operation.
    virtual bool visit(T* object) = 0;
};

// Calls the visitor's VTarget<T> when it has one; `found` tells whether it did.
template <class T>
bool visitAs(Visitor& visitor, T* object, bool& found)
{
    if (auto* target = dynamic_cast<VTarget<T>*>(&visitor)) {
        found = true;
        return target->visit(object);
    }
    found = false;
    return false;
}

// Calls the visitor's VTarget<T>, or raises std::bad_cast when it has none.
template <class T>
bool visitOrThrow(Visitor& visitor, T* object)
{
    return dynamic_cast<VTarget<T>&>(visitor).visit(object);
}

} // namespace korr
