#include "analysis/logdata/AnalysisServices.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

namespace lumo {

const std::shared_ptr<const AnalysisServices>& AnalysisServices::none()
{
    static const std::shared_ptr<const AnalysisServices> empty =
        std::make_shared<const AnalysisServices>();
    return empty;
}

MathHooksPtr mathHooksOf(const AnalysisServicesPtr& services)
{
    return services ? MathHooksPtr(services, &services->math) : nullptr;
}

void throwNoMathChannelFactory()
{
    throw korr::Exception(korr::translate(kNoMathChannelFactoryText));
}

MathChannelFactory& requireMathChannelFactory(const AnalysisServices& services)
{
    if (!services.mathChannels)
        throwNoMathChannelFactory();
    return *services.mathChannels;
}

} // namespace lumo
