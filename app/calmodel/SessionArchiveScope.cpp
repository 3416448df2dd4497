#include "app/calmodel/SessionArchiveScope.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/Variant.h"

namespace korr {

namespace {

const wchar_t* const kSessionKey = L"calModelSession";

bool sessionEntry(const Variant& entry, ISession*& session)
{
    if (!entry.isObject())
        return false;
    Variant copy = entry;
    const Variant::Map& members = copy.objectMembers();
    const auto it = members.find(String(kSessionKey));
    if (it == members.end() || !it->second.isPointer())
        return false;
    session = static_cast<ISession*>(it->second.toPointer());
    return true;
}

} // namespace

ISession* sessionFromContextEntry(const Variant& entry)
{
    ISession* session = nullptr;
    return sessionEntry(entry, session) ? session : nullptr;
}

ISession* sessionFromArchive(const Archive& archive)
{
    const auto& context = archive.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it) {
        ISession* session = nullptr;
        if (sessionEntry(*it, session))
            return session;
    }
    return nullptr;
}

SessionArchiveScope::SessionArchiveScope(Archive& archive, ISession* session)
    : archive_(archive), session_(session)
{
    Variant::Map entry;
    entry[String(kSessionKey)] = Variant(static_cast<const void*>(session));
    archive_.pushContext(Variant(entry));
}

SessionArchiveScope::~SessionArchiveScope()
{
    const auto& context = archive_.context();
    ISession* session = nullptr;
    if (!context.empty() && sessionEntry(context.back(), session) && session == session_)
        archive_.popContext();
}

} // namespace korr
