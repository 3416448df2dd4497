#pragma once
// Reads the declarations of one A2ML section into a class tree (see
// AmlClass.h), from the token after "/begin A2ML" up to its "/end".
//
// Codes: 2002 when the section holds no declaration; 1001 for a missing
// token, member or body (an empty struct, taggedstruct or taggedunion body
// reports the kind of the token found); 2006 "<kind> <name>" for a reference
// to a named type that no enclosing class defines; 1000 when declarations
// nest deeper than TokenCursor::kMaxDepth. Under a collecting reporter the
// parser goes on where it can. Lives for one section; single-threaded.
#include "ecu/a2l/AmlClass.h"
#include "ecu/a2l/TokenCursor.h"

#include <memory>
#include <string_view>

namespace A2L {

class AmlParser
{
public:
    AmlParser(TokenCursor& cursor, AmlClass& current) : cursor_(cursor), current_(&current) {}

    // True when at least one declaration was read.
    bool parseSection();

private:
    bool declaration();
    AmlClass* typeName();
    AmlClass* blockDefinition();
    AmlClass* tagDefinition();
    AmlClass* member(bool required);
    bool taggedMember();
    void arraySpecifiers();
    AmlClass* predefined();
    AmlClass* composite(int classKind);

    bool isIdent(std::string_view text);
    // Appends a new class to the current class, recording its first token.
    AmlClass* append(std::unique_ptr<AmlClass> cls, Token first);
    // Moves the current class's last child into `wrapper`, which takes its place.
    AmlClass* wrapLast(std::unique_ptr<AmlClass> wrapper);
    AmlClass* findNamed(int classKind, std::string_view name) const;
    bool enterBody();
    void missingMember();

    TokenCursor& cursor_;
    AmlClass* current_;
};

} // namespace A2L
