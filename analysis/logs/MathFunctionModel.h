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

// The function lists that show columns declare their own traits; the
// lookup model reads the records only.
struct MathFunctionModelTraits : korr::FieldTraits<MathFunctionRef>
{};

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
