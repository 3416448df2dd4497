// The A2L import of functions and groups: categories for FUNCTIONs and
// GROUPs, their members and annotations.
#include "ecu/a2l/import/LoaderA2L.h"

namespace vellora {

void LoaderA2L::importFunction(const A2L::FUNCTION& object)
{
    (void)object;
}

void LoaderA2L::importGroup(const A2L::GROUP& object)
{
    (void)object;
}

} // namespace vellora
