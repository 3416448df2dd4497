/*
 * Carries a lookup table on a function record and answers the calls made to it. makeTableFunction
 * stores the table as the record's body; at run time fnLookupTable gets it back from the called
 * record, checks the argument count against the axes and interpolates lane by lane into the first
 * argument's slot.
 */
#include "analysis/math/MathTableFunction.h"

#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"

#include <utility>

namespace lumo {

MathTableBody::MathTableBody(LookupTable table) : table_(std::move(table))
{
    // Done once here, since the table can be read but not changed after construction.
    for (LookupAxis& axis : table_.axes)
        analyseAxis(axis);
}

const MathTableBody* tableBodyOf(const MathFunction& function)
{
    // A record without a body also gives null, as dynamic_cast of a null pointer does.
    return dynamic_cast<const MathTableBody*>(function.body.get());
}

MathFunction makeTableFunction(const korr::String& name, const korr::String& signature,
                               const korr::String& help, LookupTable table)
{
    // Counted before the table is moved into the body below.
    const auto axes = static_cast<std::int32_t>(table.axes.size());
    MathFunction function(name, signature, machineOperation<&MathVM::fnLookupTable>, axes, help);
    function.body = korr::RCPtr<korr::RCObject>(new MathTableBody(std::move(table)));
    return function;
}

bool MathVM::fnLookupTable()
{
    const std::uint32_t n = callArgumentCount();
    if (n == 0)
        throw MathVMException(korr::translate("No parameters given to lookup table query"));
    requireDepth(n);
    const MathFunction* function = calledFunction();
    const MathTableBody* body = function ? tableBodyOf(*function) : nullptr;
    if (!body)
        throw MathVMException(korr::translate("Unresolved function call"));
    const LookupTable& table = body->table();
    // A call that does not give one value per axis would read past the
    // table's grid: it fails instead.
    if (n != table.axes.size())
        throw MathVMException(
            korr::String(
                korr::translate("Lookup table query with %0 arguments on a table of %1 axes"))
                .arg(static_cast<unsigned long long>(n))
                .arg(static_cast<unsigned long long>(table.axes.size())));
    // point below has a fixed size of kLookupMaxAxes values.
    if (table.axes.size() > kLookupMaxAxes)
        throw MathVMException(
            korr::String(korr::translate("Lookup table of %0 axes exceeds the limit of %1 axes"))
                .arg(static_cast<unsigned long long>(table.axes.size()))
                .arg(static_cast<unsigned long long>(kLookupMaxAxes)));

    for (std::uint32_t i = 0; i < n; ++i)
        castReal(argument(i, n));
    thread_local LookupWork work;
    double point[kLookupMaxAxes];
    // The first argument's slot also takes the answers. Lane k is overwritten after its point has
    // been read, so later lanes still find their inputs.
    MathValueBlock& first = argument(0, n);
    for (std::int32_t lane = 0; lane < first.count; ++lane) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const MathValueBlock& block = argument(i, n);
            // An argument with fewer lanes than the first one repeats its lane 0.
            point[i] = block.lanes[lane < block.count ? lane : 0].realPayload();
        }
        first.lanes[lane] = MathValue::ofReal(lookup(table, point, n, work));
    }
    first.uniform = true;
    pop(n - 1);
    return true;
}

} // namespace lumo
