/*
 * Keeps the current parent window on the archive's own context stack, as an object entry with one
 * tagged pointer member. The constructor pushes the entry, the destructor pops it, and current
 * searches the stack from the top. The archive must outlive the scope, which holds a reference to
 * it.
 */
#include "app/docking/model/WindowArchiveScope.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/Variant.h"

namespace txcore {

namespace {

// A window entry of the context stack: an object with this one member, so
// that it never reads as a session's plain pointer.
const wchar_t* const kWindowKey = L"parentWindow";

wxWindow* windowOf(const korr::Variant& entry)
{
    if (!entry.isObject())
        return nullptr;
    korr::Variant copy = entry;
    const korr::Variant::Map& members = copy.objectMembers();
    const auto it = members.find(korr::String(kWindowKey));
    if (it == members.end() || !it->second.isPointer())
        return nullptr;
    return static_cast<wxWindow*>(it->second.toPointer());
}

} // namespace

WindowArchiveScope::WindowArchiveScope(korr::Archive& archive, wxWindow* window)
    : archive_(archive), window_(window)
{
    korr::Variant::Map entry;
    entry[korr::String(kWindowKey)] = korr::Variant(static_cast<const void*>(window));
    archive_.pushContext(korr::Variant(entry));
}

WindowArchiveScope::~WindowArchiveScope()
{
    // If an entry for something else is on top, nothing is popped, since popContext would remove
    // that entry instead.
    const auto& context = archive_.context();
    if (!context.empty() && context.back().isObject() && windowOf(context.back()) == window_)
        archive_.popContext();
}

wxWindow* WindowArchiveScope::current(const korr::Archive& archive)
{
    const auto& context = archive.context();
    // Entries that hold no window, or a null one, are passed over, so an outer scope's window can
    // still be found.
    for (auto it = context.rbegin(); it != context.rend(); ++it)
        if (wxWindow* window = windowOf(*it))
            return window;
    return nullptr;
}

} // namespace txcore
