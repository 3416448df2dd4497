#include "analysis/logs/MathHooks.h"

namespace lumo {

korr::String printLoggerExpression(const MathHooks* hooks, const std::vector<LoggerToken>& tokens,
                                   const std::vector<korr::String>& channelNames)
{
    return hooks && hooks->printLoggerExpression
               ? hooks->printLoggerExpression(tokens, channelNames)
               : korr::String();
}

void appendBuiltinSymbols(const MathHooks* hooks, std::vector<MathConstant>& symbols)
{
    if (hooks && hooks->appendBuiltinSymbols)
        hooks->appendBuiltinSymbols(symbols);
}

void appendBuiltinFunctions(const MathHooks* hooks, ConstMathFunctionModel& model)
{
    if (hooks && hooks->appendBuiltinFunctions)
        hooks->appendBuiltinFunctions(model);
}

} // namespace lumo
