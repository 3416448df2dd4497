/*
 * Builds the shared record on the first call, and only once even under concurrent calls.
 */
#include "analysis/math/testsupport/AnalysisServicesForTests.h"

#include "analysis/math/MathServices.h"

namespace lumo::test {

const AnalysisServicesPtr& analysisServices()
{
    static const AnalysisServicesPtr services = makeAnalysisServices();
    return services;
}

} // namespace lumo::test
