/*
 * Carries the docked window's requests to a view window and saves or restores the targets in a
 * layout. The window target forwards each call to the wxWindow it holds and, without one, does
 * nothing or answers with empty geometry. Its serialize opens the element and leaves the content
 * to serializeWindowReference, which finds the parent through the archive and hands the work to
 * the installed archiver. Other targets go through the registry, which pairs a run-time type with
 * a name for writing and that name with a factory for reading, so both maps must be filled before
 * a layout uses the kind.
 */
#include "app/docking/model/DockedWindowTarget.h"

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"

#include <wx/window.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace txcore {

using korr::String;

namespace {

void processOn(wxWindow* window, wxEvent& event)
{
    // Going through GetEventHandler lets handlers pushed onto the window see the event first.
    // Processing is synchronous, so answers a handler stores in the event are there on return.
    if (window)
        window->GetEventHandler()->ProcessEvent(event);
}

String typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return String::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

// ---- DockedWindowTargetWindow -------------------------------------------------

bool DockedWindowTargetWindow::isSameTarget(DockedWindowTarget* other)
{
    // The cast yields null for a null other or another kind of target, so both compare as
    // different. Two window targets without a window count as the same.
    auto* windowTarget = dynamic_cast<DockedWindowTargetWindow*>(other);
    return windowTarget && windowTarget->window_ == window_;
}

void DockedWindowTargetWindow::setFocus()
{
    if (window_)
        window_->SetFocus();
}

void DockedWindowTargetWindow::handleContextMenu(wxContextMenuEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::handleDockQuery(DockQueryEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::handleSourceQuery(DockSourceQueryEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::handleDockInsert(DockInsertEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::handleNotify(NotifyDockedWindowEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::handleFlags(DockedWindowFlagsEvent& event)
{
    processOn(window_, event);
}

void DockedWindowTargetWindow::show(bool on)
{
    if (window_)
        window_->Show(on);
}

wxSize DockedWindowTargetWindow::minSize()
{
    return window_ ? window_->GetMinSize() : wxSize(0, 0);
}

wxSize DockedWindowTargetWindow::maxSize()
{
    return window_ ? window_->GetMaxSize() : wxSize(0, 0);
}

wxPoint DockedWindowTargetWindow::position()
{
    return window_ ? window_->GetPosition() : wxPoint(0, 0);
}

wxRect DockedWindowTargetWindow::rect()
{
    return window_ ? window_->GetRect() : wxRect();
}

void DockedWindowTargetWindow::setRect(const wxRect& rect)
{
    // wxSIZE_USE_EXISTING is what gives -1 its meaning: (-1, -1, 300, -1) changes only the width,
    // to 300.
    if (window_)
        window_->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_USE_EXISTING);
}

void DockedWindowTargetWindow::serialize(korr::Archive& archive)
{
    DockArchiveElement element(L"window", archive);
    // window_ is passed by reference, so reading replaces the pointer this target holds. If the
    // element tests false, it stays as it was.
    if (element)
        serializeWindowReference(archive, window_);
}

// ---- window references -----------------------------------------------------------

void serializeWindowReference(korr::Archive& archive, wxWindow*& window)
{
    wxWindow* parent = WindowArchiveScope::current(archive);
    if (!parent)
        throw korr::Exception(String("serialize: invalid Window parent"));
    // Cleared only after the parent check, so a missing parent throws with the caller's pointer
    // untouched.
    if (archive.loading())
        window = nullptr;
    // A copy: reading a view may end guards while it runs.
    const WindowArchiver archiver = WindowArchiverHook::get();
    if (archiver)
        archiver(archive, window, parent);
}

// ---- target kinds ----------------------------------------------------------------

DockTargetKindRegistry& dockTargetKinds()
{
    static DockTargetKindRegistry registry;
    return registry;
}

void DockTargetKindRegistry::registerKind(std::type_index type, const String& name,
                                          DockTargetFactory factory)
{
    // Registering a type again under a second name changes what is written, while the first name
    // can still be read.
    names_[type] = name;
    factories_[name] = std::move(factory);
}

String DockTargetKindRegistry::kindName(const DockedWindowTarget& target) const
{
    // The match is on the exact dynamic type: a class derived from a registered one is not found.
    const auto it = names_.find(std::type_index(typeid(target)));
    return it == names_.end() ? String() : it->second;
}

DockedWindowTargetPtr DockTargetKindRegistry::createTarget(const String& name) const
{
    const auto it = factories_.find(name);
    if (it == factories_.end() || !it->second)
        return DockedWindowTargetPtr();
    return it->second();
}

void DockTargetKindRegistry::serializeTarget(korr::Archive& archive, DockedWindowTargetPtr& target)
{
    if (!archive.loading()) {
        String kind = target ? kindName(*target) : String();
        // Thrown before the attribute is transferred, so no class is written for an unknown type.
        if (target && kind.empty())
            throw korr::ArchiveException(
                String(korr::translate(String("Unrecognized type when writing, '%1'")))
                    .arg(typeName(typeid(*target))));
        transferDockAttribute(archive, L"class", kind);
        if (target)
            target->serialize(archive);
        return;
    }
    target = DockedWindowTargetPtr();
    String kind;
    transferDockAttribute(archive, L"class", kind);
    DockedWindowTargetPtr made = createTarget(kind);
    if (!made)
        return;
    made->serialize(archive);
    // Assigned last: if the target's own serialize throws, the caller is left with null, not a
    // half-read target.
    target = made;
}

} // namespace txcore
