#pragma once
// /begin HEADER Comment ... /end HEADER: the project's header. The comment is
// read; the optional VERSION and PROJECT_NO are kept in the text as they
// stand. Single-threaded.
#include "ecu/a2l/Block.h"
#include "ecu/a2l/String.h"

namespace A2L {

class HEADER : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5018;

    explicit HEADER(Object* parent) : Block(parent, kKind), Comment(this)
    {
        parameters = {&Comment};
    }

    String Comment;
};

} // namespace A2L
