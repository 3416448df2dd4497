#pragma once
// /begin PROJECT Name LongIdentifier [HEADER] MODULE* /end PROJECT: the root
// keyword of an A2L file. Single-threaded.
#include "ecu/a2l/Block.h"
#include "ecu/a2l/HEADER.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/List.h"
#include "ecu/a2l/MODULE.h"
#include "ecu/a2l/Ptr.h"
#include "ecu/a2l/String.h"

namespace A2L {

class PROJECT : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5026;

    explicit PROJECT(Object* parent);

    Identifier Name;
    String LongIdentifier;
    Ptr<HEADER> header;
    List<MODULE> modules;

protected:
    bool parseChild(TokenCursor& cursor, std::string_view keyword) override;
};

} // namespace A2L
