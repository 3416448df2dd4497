#pragma once
// The item model through which the math compiler and the math editors see
// the functions of the language: one row per function, a counted reference
// to a read-only record, in lookup order (the built-ins first, then the
// functions of a log's library).
//
// Filled on one thread, then only read; the records it refers to never
// change.
#include "analysis/logs/MathLibrary.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace lumo {

using MathFunctionRef = korr::RCPtr<const MathFunction>;

// One column: the display text (role 5) is the function's signature, the
// second text (role 6) its help; every other role is empty. The column has no
// setter, so setting data on a row is refused. Sorting compares the
// signatures without regard to case (a text equal to the start of a longer
// one sorts first); the search compares the text of the asked role.
struct MathFunctionModelTraits : korr::FieldTraits<MathFunctionRef>
{
    MathFunctionModelTraits()
    {
        Field& field = addField(korr::String());
        field.displayTextFunction = [](const MathFunctionRef& function) {
            return function ? function->signature : korr::String();
        };
        field.secondTextFunction = [](const MathFunctionRef& function) {
            return function ? function->help : korr::String();
        };
    }
};

template <class Traits = MathFunctionModelTraits>
using TMathFunctionModel = korr::DequeModel<MathFunctionRef, Traits>;

class ConstMathFunctionModel : public TMathFunctionModel<>
{
public:
    ConstMathFunctionModel() = default;
    // Appends the rows of the other model: the same records, shared.
    void appendRowsOf(const ConstMathFunctionModel& other)
    {
        for (const MathFunctionRef& function : other.items())
            append(function);
    }
    // Appends a heap copy of the record, which keeps its id.
    void appendCopy(const MathFunction& function)
    {
        append(MathFunctionRef(new MathFunction(function)));
    }
};

} // namespace lumo
