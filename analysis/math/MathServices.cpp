#include "analysis/math/MathServices.h"

#include "analysis/math/MathBuiltinHooks.h"
#include "analysis/math/MathChannelFactoryImpl.h"

#include <memory>

namespace lumo {

AnalysisServicesPtr makeAnalysisServices()
{
    auto services = std::make_shared<AnalysisServices>();
    services->mathChannels = std::make_shared<MathChannelFactoryImpl>();
    addBuiltinMathHooks(services->math);
    return services;
}

} // namespace lumo
