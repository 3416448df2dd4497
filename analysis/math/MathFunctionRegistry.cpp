/*
 * Builds the table of built-in functions and a model of copies of it, each once through OnceBuilt,
 * and finds functions by name and argument count. The model is filled from the table, so asking
 * for the model first builds the table too.
 */
#include "analysis/math/MathFunctionRegistry.h"

#include "analysis/math/OnceBuilt.h"

#include <algorithm>

namespace lumo {

namespace {

struct RegistryBuilder
{
    static std::vector<MathFunction> build() { return buildBuiltinFunctions(); }
};

struct BuiltinModel
{
    korr::RCPtr<ConstMathFunctionModel> model{new ConstMathFunctionModel};

    BuiltinModel()
    {
        for (const MathFunction& function : builtinFunctions())
            model->appendCopy(function);
    }
};

struct BuiltinModelBuilder
{
    static BuiltinModel build() { return BuiltinModel(); }
};

} // namespace

const std::vector<MathFunction>& builtinFunctions()
{
    return OnceBuilt<std::vector<MathFunction>, RegistryBuilder>::get();
}

std::size_t builtinFunctionCount()
{
    return builtinFunctions().size();
}

const MathFunction& builtinFunctionAt(std::size_t index)
{
    return builtinFunctions()[index];
}

const ConstMathFunctionModel& builtinFunctionModel()
{
    return *OnceBuilt<BuiltinModel, BuiltinModelBuilder>::get().model;
}

const MathFunction* findFunction(const ConstMathFunctionModel& model, const korr::String& name,
                                 std::int32_t count, ArityReport* report)
{
    const MathFunction* variadic = nullptr;
    bool seen = false;
    std::int32_t minArity = 0;
    std::int32_t maxArity = 0;
    for (const MathFunctionRef& function : model.items()) {
        if (!function || !function->isEnabled() || function->name != name)
            continue;
        if (function->arity == -1)
            variadic = function.get();
        // An exact arity wins at once, even when a variadic record came earlier. The variadic one
        // is only remembered, since an exact match may still follow.
        if (function->arity == count)
            return function.get();
        minArity = seen ? std::min(minArity, function->arity) : function->arity;
        maxArity = seen ? std::max(maxArity, function->arity) : function->arity;
        seen = true;
    }
    if (seen && minArity < 0 && variadic)
        return variadic;
    // The report is written only when the lookup fails. With records of 1 and 3 arguments and a
    // call with 2, it reads notFound 0, minArity 1, maxArity 3.
    if (report) {
        report->notFound = seen ? 0 : 1;
        report->minArity = minArity;
        report->maxArity = maxArity;
    }
    return nullptr;
}

} // namespace lumo
