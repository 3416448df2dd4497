#include "analysis/math/MathBuiltinHooks.h"

#include "analysis/logs/MathInfo.h"
#include "analysis/math/LoggerExpression.h"
#include "analysis/math/MathConstants.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"

namespace lumo {

namespace {

void addBuiltins(MathHooks& hooks)
{
    hooks.appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        appendMathConstants(symbols);
    };
    hooks.appendBuiltinFunctions = [](ConstMathFunctionModel& model) {
        model.appendRowsOf(builtinFunctionModel());
    };
}

// The built-in symbols and functions alone, for the compiler's information.
const MathHooks& builtins()
{
    static const MathHooks hooks = [] {
        MathHooks made;
        addBuiltins(made);
        return made;
    }();
    return hooks;
}

} // namespace

void addBuiltinMathHooks(MathHooks& hooks)
{
    addBuiltins(hooks);
    addLoggerExpressionHook(hooks);
    // A formula output's text compiles when it parses and every name in it
    // but the channels (bound when the channel is read) is known: functions
    // of the library and the built-ins, constants, units.
    hooks.compileFormula = [](const std::shared_ptr<LogChannelInfo>&, const korr::String& text,
                              const MathLibrary& library) {
        const MathInfoPtr info(new MathInfo(nullptr, {}, &library, &builtins()));
        MathProgram program(info);
        return parseMathProgram(text, program, nullptr, info).ok && program.errors().empty();
    };
}

} // namespace lumo
