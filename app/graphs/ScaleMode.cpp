/*
 * Gives the enum registry a name for each ScaleMode value, spelled like the enumerator, and a
 * default.
 */
#include "app/graphs/ScaleMode.h"

namespace txcore {

void registerEnum(korr::EnumRegistry<ScaleMode>& registry)
{
    registry.setDefault(ScaleDefault);
    registry.add(ScaleDefault, "ScaleDefault");
    registry.add(ScaleFit, "ScaleFit");
    registry.add(ScaleEvenSpace, "ScaleEvenSpace");
    registry.add(ScaleNonLinear, "ScaleNonLinear");
}

} // namespace txcore
