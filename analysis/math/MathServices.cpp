/*
 * Fills a new services record on each call, with the given prompt, a channel factory of its own
 * and the built-in hooks, then returns it shared.
 */
#include "analysis/math/MathServices.h"

#include "analysis/math/MathBuiltinHooks.h"
#include "analysis/math/MathChannelFactoryImpl.h"

#include <memory>
#include <utility>

namespace lumo {

AnalysisServicesPtr makeAnalysisServices(AccessPrompt accessPrompt)
{
    auto services = std::make_shared<AnalysisServices>();
    services->accessPrompt = std::move(accessPrompt);
    services->mathChannels = std::make_shared<MathChannelFactoryImpl>();
    addBuiltinMathHooks(services->math);
    return services;
}

} // namespace lumo
