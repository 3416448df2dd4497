#pragma once
// One value read through an A2ML class (kind 0x7001): bound to its class, it
// holds the value of a value, enum or string class, or the child instances of
// a composite class. Instances refer to their classes without owning them.
// Single-threaded.
#include "ecu/a2l/Dynamic.h"
#include "ecu/a2l/Node.h"

#include <memory>
#include <vector>

namespace A2L {

class AmlClass;

class AmlInstance : public Node
{
public:
    static constexpr std::uint16_t kKind = 0x7001;

    explicit AmlInstance(Object* parent) : Node(parent, kKind) {}

    // Index 0 of an instance without children: the value's object.
    Object* child(int index) const override;
    // Instances are read through their class: InternalError "Not implemented".
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    void bind(AmlClass* cls);
    AmlInstance& addChild(AmlClass* cls);
    void removeChild(AmlInstance& child);
    void setValue(std::unique_ptr<Dynamic::Impl> value) { this->value = std::move(value); }

    int classKind = -1;
    char tagFirst = 0;
    AmlClass* cls = nullptr;
    std::unique_ptr<Dynamic::Impl> value;
    std::vector<std::unique_ptr<AmlInstance>> children;
};

} // namespace A2L
