/*
 * Marks sessions on an archive's context stack and finds them again. A scope object pushes a
 * one-member map that holds the session as a raw pointer, and the lookup walks from the innermost
 * entry outwards until it meets a tagged one.
 */
#include "app/views/IViewSession.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/Variant.h"

namespace txcore {

namespace {

// A session entry of the context stack: an object with this one member.
const wchar_t* const kSessionKey = L"viewSession";

// Whether the entry is a session entry, and its session.
bool sessionEntry(const korr::Variant& entry, IViewSession*& session)
{
    if (!entry.isObject())
        return false;
    korr::Variant copy = entry;
    const korr::Variant::Map& members = copy.objectMembers();
    const auto it = members.find(korr::String(kSessionKey));
    if (it == members.end() || !it->second.isPointer())
        return false;
    // The pointer was stored from an IViewSession*, so it must be cast back to exactly that type.
    session = static_cast<IViewSession*>(it->second.toPointer());
    return true;
}

} // namespace

IViewSession* IViewSession::fromContextEntry(const korr::Variant& entry)
{
    IViewSession* session = nullptr;
    return sessionEntry(entry, session) ? session : nullptr;
}

IViewSession* IViewSession::fromContext(const korr::Archive& archive)
{
    const auto& context = archive.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it) {
        IViewSession* session = nullptr;
        // The first tagged entry ends the search, whatever its pointer is.
        if (sessionEntry(*it, session))
            return session;
    }
    return nullptr;
}

ViewSessionArchiveScope::ViewSessionArchiveScope(korr::Archive& archive, IViewSession* session)
    : archive_(archive), session_(session)
{
    korr::Variant::Map entry;
    entry[korr::String(kSessionKey)] = korr::Variant(static_cast<const void*>(session));
    archive_.pushContext(korr::Variant(entry));
}

ViewSessionArchiveScope::~ViewSessionArchiveScope()
{
    const auto& context = archive_.context();
    IViewSession* session = nullptr;
    // If another entry is now on top, the stack is left as it is.
    if (!context.empty() && sessionEntry(context.back(), session) && session == session_)
        archive_.popContext();
}

} // namespace txcore
