#include "ecu/a2l/AmlInstance.h"

#include "ecu/a2l/AmlClass.h"

namespace A2L {

Object* AmlInstance::child(int index) const
{
    if (index == 0 && children.empty())
        return value ? &value->object() : nullptr;
    const auto i = static_cast<unsigned>(index);
    return i < children.size() ? children[i].get() : nullptr;
}

void AmlInstance::parse(TokenCursor&)
{
    throw InternalError("Not implemented");
}

void AmlInstance::write(TokenCursor& cursor)
{
    if (value)
        value->write(cursor);
    for (const auto& c : children)
        c->write(cursor);
}

void AmlInstance::bind(AmlClass* c)
{
    cls = c;
    classKind = c ? c->classKind : -1;
    tagFirst = c && !c->tag.text().empty() ? c->tag.text()[0] : 0;
}

AmlInstance& AmlInstance::addChild(AmlClass* c)
{
    children.push_back(std::make_unique<AmlInstance>(this));
    children.back()->bind(c);
    return *children.back();
}

void AmlInstance::removeChild(AmlInstance& child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == &child) {
            children.erase(it);
            return;
        }
    }
}

} // namespace A2L
