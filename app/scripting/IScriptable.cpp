/*
 * Supplies the defaults of an owner without a script; when `destroyed` is emitted the derived part
 * is already gone, so virtual calls reach only these bodies.
 */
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

korr::String IScriptable::script() const
{
    return {};
}

void IScriptable::setScript(const korr::String&) {}

korr::String IScriptable::defaultScript() const
{
    return {};
}

korr::String IScriptable::scriptTitle() const
{
    return scriptSourceName();
}

JScriptContext* IScriptable::scriptContext() const
{
    return nullptr;
}

} // namespace txcore
