#include "analysis/math/MathBuiltinHooks.h"

#include "analysis/math/LoggerExpression.h"
#include "analysis/math/MathConstants.h"
#include "analysis/math/MathFunctionRegistry.h"

namespace lumo {

void addBuiltinMathHooks(MathHooks& hooks)
{
    hooks.appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        appendMathConstants(symbols);
    };
    hooks.appendBuiltinFunctions = [](ConstMathFunctionModel& model) {
        model.appendRowsOf(builtinFunctionModel());
    };
    addLoggerExpressionHook(hooks);
}

void installBuiltinMathHooks()
{
    MathHooks hooks = *mathHooks();
    addBuiltinMathHooks(hooks);
    installMathHooks(std::move(hooks));
}

} // namespace lumo
