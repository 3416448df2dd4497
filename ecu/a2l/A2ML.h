#pragma once
// /begin A2ML ... /end A2ML: the A2ML declarations of a module. When the
// document interprets A2ML the section is parsed into the class tree under
// root and the class of its block tagged IF_DATA is kept; otherwise the
// section is passed over and kept as text (raw). Single-threaded.
#include "ecu/a2l/AmlClass.h"
#include "ecu/a2l/Block.h"

namespace A2L {

class A2ML : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5001;

    explicit A2ML(Object* parent) : Block(parent, kKind) {}

    // The block class tagged IF_DATA; null when there is none (or raw).
    AmlClass* ifDataBlock() const { return ifDataBlock_; }
    bool raw() const { return raw_; }

    AmlRoot root;

protected:
    void parseBody(TokenCursor& cursor) override;
    void writeBody(TokenCursor& cursor) override;

private:
    AmlClass* ifDataBlock_ = nullptr;
    bool raw_ = false;
};

} // namespace A2L
