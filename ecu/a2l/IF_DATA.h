#pragma once
// /begin IF_DATA ... /end IF_DATA (type code 0x5019): the data of one
// interface for a module or object. Its content is read generically into content,
// an embedded DynamicBlock without name whose items start with the
// interface's name (XCP, ...); readGenerically is then set. Only when the
// document interprets A2ML (an option nothing in the program sets) and the
// enclosing module's A2ML has an IF_DATA block, the content is read through
// that block's member into an A2ML instance; a module without A2ML then
// reports 4008 and an A2ML without IF_DATA block 2006 "IF_DATA". Either way
// the reader then goes to "/end IF_DATA".
//
// Writing passes a block read from the text; a new one writes "/begin
// IF_DATA", its items (the first on the "/begin" line), "/end IF_DATA".
// child(0) is the content, child(1) the A2ML instance. Single-threaded.
#include "ecu/a2l/AmlInstance.h"
#include "ecu/a2l/Block.h"
#include "ecu/a2l/DynamicBlock.h"

#include <memory>
#include <string_view>

namespace A2L {

class IF_DATA : public Block
{
public:
    static constexpr std::uint16_t kKind = 0x5019;
    static const KeywordInfo kInfo;

    explicit IF_DATA(Object* parent) : Block(parent, kKind), content(this) {}

    const KeywordInfo& info() const override { return kInfo; }
    Object* child(int index) const override;
    void parse(TokenCursor& cursor) override;
    void write(TokenCursor& cursor) override;

    // The value of the first item when it is an identifier ("XCP"); else
    // the tag of the A2ML instance's class; else empty.
    std::string_view name() const;

    // The A2ML instance (A2ML option only); null otherwise.
    std::unique_ptr<AmlInstance> instance;
    DynamicBlock content;
    bool readGenerically = false;

private:
    // Read against A2ML but the content was passed over.
    bool passedOver_ = false;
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
