/*
 * Passes construction, copying and assignment of the error records through one setter, so the
 * thread rule for the source link is applied in a single place.
 */
#include "app/scripting/JSError.h"

#include "app/scripting/IScriptable.h"
#include "core/runtime/threads/Thread.h"

namespace txcore {

JSErrorBase::JSErrorBase(IScriptable* source)
{
    setSource(source);
}

JSErrorBase::JSErrorBase(const JSErrorBase& other) : korr::GuardedObject(other)
{
    setSource(other.source());
}

JSErrorBase& JSErrorBase::operator=(const JSErrorBase& other)
{
    if (this != &other)
        setSource(other.source());
    return *this;
}

JSErrorBase::~JSErrorBase() = default;

void JSErrorBase::setSource(IScriptable* source)
{
    // Null gets through on any thread, so a link can be cleared anywhere.
    if (source && !korr::isMainThread())
        return;
    source_ = source;
}

JSError::JSError(IScriptable* source, int line, int column, const korr::String& message)
    : JSErrorBase(source), line_(line), column_(column), message_(message)
{}

JSError::~JSError() = default;

} // namespace txcore
