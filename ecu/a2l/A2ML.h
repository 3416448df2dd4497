#pragma once
// /begin A2ML ... /end A2ML (type code 0x5001): the A2ML declarations of a
// module. They are kept as text (keptAsText): reading passes the section up
// to its "/end A2ML" and writing leaves its tokens untouched. Only when the
// document interprets A2ML (an option nothing in the program sets) the
// section is parsed into the class tree under root, and the root's block
// class tagged IF_DATA is kept. child() is the root's. Single-threaded.
#include "ecu/a2l/AmlClass.h"
#include "ecu/a2l/Block.h"

namespace A2L {

class A2ML : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5001;
    static const KeywordInfo kInfo;

    explicit A2ML(Object* parent) : Block(parent, kKind), root(this) {}

    const KeywordInfo& info() const override { return kInfo; }
    Object* child(int index) const override { return root.child(index); }
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    // The block class tagged IF_DATA; null when there is none (or as text).
    AmlClass* ifDataBlock() const { return ifDataBlock_; }
    bool raw() const { return keptAsText; }

    AmlRoot root;
    bool keptAsText = false;

private:
    AmlClass* ifDataBlock_ = nullptr;
};

} // namespace A2L
