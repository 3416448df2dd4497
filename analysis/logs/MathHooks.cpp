#include "analysis/logs/MathHooks.h"

#include <mutex>

namespace lumo {

namespace {

std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const MathHooks>& installed()
{
    static std::shared_ptr<const MathHooks> hooks = std::make_shared<const MathHooks>();
    return hooks;
}

void replace(std::shared_ptr<const MathHooks> hooks)
{
    std::lock_guard<std::mutex> lock(hooksMutex());
    installed() = std::move(hooks);
}

} // namespace

void installMathHooks(MathHooks hooks)
{
    replace(std::make_shared<const MathHooks>(std::move(hooks)));
}

std::shared_ptr<const MathHooks> mathHooks()
{
    std::lock_guard<std::mutex> lock(hooksMutex());
    return installed();
}

ScopedMathHooks::ScopedMathHooks(MathHooks hooks) : previous_(mathHooks())
{
    installMathHooks(std::move(hooks));
}

ScopedMathHooks::~ScopedMathHooks()
{
    replace(std::move(previous_));
}

korr::String printLoggerExpression(const std::vector<LoggerToken>& tokens,
                                   const std::vector<korr::String>& channelNames)
{
    const std::shared_ptr<const MathHooks> hooks = mathHooks();
    return hooks->printLoggerExpression ? hooks->printLoggerExpression(tokens, channelNames)
                                        : korr::String();
}

void appendBuiltinSymbols(std::vector<MathConstant>& symbols)
{
    const std::shared_ptr<const MathHooks> hooks = mathHooks();
    if (hooks->appendBuiltinSymbols)
        hooks->appendBuiltinSymbols(symbols);
}

void appendBuiltinFunctions(ConstMathFunctionModel& model)
{
    const std::shared_ptr<const MathHooks> hooks = mathHooks();
    if (hooks->appendBuiltinFunctions)
        hooks->appendBuiltinFunctions(model);
}

void readTraceSettings(const Zephrin5::Item& item, LogChannelInfo& description)
{
    const std::shared_ptr<const MathHooks> hooks = mathHooks();
    if (hooks->readTraceSettings)
        hooks->readTraceSettings(item, description);
}

} // namespace lumo
