#pragma once
// Library functions whose body is a table: a call gives one value per axis
// and answers the table's multilinear interpolation at that point. The
// function's operation is the machine's table query (MathVM::fnLookupTable),
// which reads the table from the called record's body.
//
// A body is shared by the copies of its function record and never changed:
// any thread may read it.
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/LookupTable.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

namespace lumo {

class MathTableBody : public korr::RCObject
{
public:
    // The axes are analysed here.
    explicit MathTableBody(LookupTable table);

    const LookupTable& table() const { return table_; }

private:
    LookupTable table_;
};

// The table body of a function record; null for any other body.
const MathTableBody* tableBodyOf(const MathFunction& function);

// A function of `name` taking one argument per axis of the table, whose
// operation is the machine's table query.
MathFunction makeTableFunction(const korr::String& name, const korr::String& signature,
                               const korr::String& help, LookupTable table);

} // namespace lumo
