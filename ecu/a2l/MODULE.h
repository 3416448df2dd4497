#pragma once
// /begin MODULE Name LongIdentifier ... /end MODULE: one ECU of a project. The
// A2ML section and the IF_DATA blocks are read into their containers; the
// other sub-keywords are kept in the text as they stand. Single-threaded.
#include "ecu/a2l/A2ML.h"
#include "ecu/a2l/Block.h"
#include "ecu/a2l/IF_DATA.h"
#include "ecu/a2l/Identifier.h"
#include "ecu/a2l/List.h"
#include "ecu/a2l/Ptr.h"
#include "ecu/a2l/String.h"

namespace A2L {

class MODULE : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5021;

    explicit MODULE(Object* parent);

    const std::string& name() const { return Name.text(); }

    Identifier Name;
    String LongIdentifier;
    Ptr<A2ML> a2ml;
    List<IF_DATA> ifData;

protected:
    bool parseChild(TokenCursor& cursor, std::string_view keyword) override;
};

// The MODULE that encloses an object (its parents, from the object's parent
// up); null when none does.
MODULE* enclosingModule(const Object* object);

} // namespace A2L
