#pragma once
// /begin IF_DATA NAME ... /end IF_DATA: interface-specific data of a module
// or object. When the document interprets A2ML and the enclosing module's
// A2ML has an IF_DATA block, the content is read through that block's member
// into instance (a module without A2ML reports 4008 and the content is
// passed over; an A2ML without IF_DATA block reports 2006 "IF_DATA").
// Otherwise the content is read generically into content. Either way the
// reader then goes to "/end IF_DATA". Single-threaded.
#include "ecu/a2l/AmlInstance.h"
#include "ecu/a2l/Block.h"
#include "ecu/a2l/DynamicBlock.h"
#include "ecu/a2l/List.h"

#include <string>

namespace A2L {

class IF_DATA : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5019;

    explicit IF_DATA(Object* parent) : Block(parent, kKind), instance(this), content(this) {}

    // The first value of the generic content when it is an identifier
    // ("XCP"), else the tag of the instance's class.
    std::string name() const;

    AmlInstance instance;
    DynamicBlock content;
    bool raw() const { return raw_; }

protected:
    void parseBody(TokenCursor& cursor) override;
    void writeBody(TokenCursor& cursor) override;

private:
    bool raw_ = false;
};

// The first element of a keyword list whose name() equals `name`; null when
// none. An element without object raises A2L::NullOptionalError.
template <class T>
T* findByName(const List<T>& list, std::string_view name)
{
    for (T& element : list)
        if (element.name() == name)
            return &element;
    return nullptr;
}

} // namespace A2L
