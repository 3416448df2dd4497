/*
 * Builds the math context on the first call and returns that one afterwards.
 */
#include "analysis/math/testsupport/MathContextHost.h"

#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "core/units/UnitSystem.h"

#include <memory>

namespace lumo::test {

MathInfoPtr MathContextHost::context()
{
    static const std::shared_ptr<korr::units::UnitSystem> units =
        korr::units::UnitSystem::createDefault();
    static const MathInfoPtr info = [] {
        MathLibrary library;
        library.functions() = builtinFunctions();
        // Points at the quantities but shares ownership of the whole unit system, which keeps them
        // alive.
        return MathInfoPtr(
            new MathInfo(std::shared_ptr<const korr::units::UnitsModel>(units, &units->quantities),
                         {}, &library));
    }();
    return info;
}

} // namespace lumo::test
