#include "app/scripting/IScriptable.h"

namespace txcore {

IScriptable::~IScriptable()
{
    destroyed.emit();
}

korr::String IScriptable::scriptSourceName() const
{
    return {};
}

} // namespace txcore
