/*
 * Keeps one tab's target and description, passes view operations on to the target, and saves and
 * restores the tab. The passing methods test the target first, so a tab without one answers null,
 * zero sizes or false. Separately, the tabs are linked through their own pointers into one list in
 * order of use, whose head and renumbering flag are shared by the whole process. That list owns
 * nothing: a tab has to unlink itself before it dies. In archives the target comes in two forms, a
 * window reference or a registered kind, and reading has to follow the same order as writing.
 */
#include "app/docking/model/DockedWindowInfo.h"

#include "app/docking/model/DockArchive.h"
#include "core/foundation/archive/Archive.h"

#include <list>

namespace txcore {

using korr::String;

namespace {

struct AttributeName
{
    DockedWindowAttributes value;
    const wchar_t* name;
};

constexpr AttributeName kAttributeNames[] = {
    {DockedWindowAttributesNone, L"DockedWindowAttributesNone"},
    {DockedWindowNonDestructiveClose, L"DockedWindowNonDestructiveClose"},
};

// The most-recently-used list of every tab that was active in a focused
// docked window.
struct MruList
{
    // Not counted, like the links in the tabs; the destructor of a tab keeps it from dangling.
    DockedWindowInfo* head = nullptr;
    // Set by each change of the links, cleared by mruIndex, so several moves in a row cost one
    // renumbering.
    bool outOfDate = false;
};

MruList& mruList()
{
    static MruList list;
    return list;
}

} // namespace

// Tests the bits from 0 to 31, so the names come out lowest bit first. The entry with value 0 can
// match no single bit, which is why 0 gives the empty text. For example, 3 gives just
// "DockedWindowNonDestructiveClose": bit 1 has no entry and is lost in text archives.
String dockedWindowAttributesText(DockedWindowAttributes attributes)
{
    String text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const DockedWindowAttributes value = DockedWindowAttributes(1) << bit;
        if ((attributes & value) == 0)
            continue;
        for (const AttributeName& entry : kAttributeNames) {
            if (entry.value != value)
                continue;
            if (!text.empty())
                text += L"|";
            text += entry.name;
        }
    }
    return text;
}

// The reverse of dockedWindowAttributesText. The order of the names and repeated names make no
// difference, since the values are combined with OR; the name of the zero value is accepted and
// adds nothing.
DockedWindowAttributes dockedWindowAttributesFromText(const String& text)
{
    std::list<String> parts;
    korr::split(parts, text, L'|', false);
    DockedWindowAttributes attributes = 0;
    for (const String& part : parts) {
        const String name = part.trimmed();
        for (const AttributeName& entry : kAttributeNames)
            if (name == String(entry.name))
                attributes |= entry.value;
    }
    return attributes;
}

// ---- DockedWindowInfo ------------------------------------------------------------

DockedWindowInfo::DockedWindowInfo(wxWindow* viewWindow, const String& tabTitle,
                                   const korr::gui::wx::Icon& tabIcon,
                                   DockedWindowAttributes tabAttributes, std::int32_t bestWidth,
                                   std::int32_t bestHeight)
    : view(viewWindow), target(viewWindow ? new DockedWindowTargetWindow(viewWindow) : nullptr),
      title(tabTitle), icon(tabIcon), attributes(tabAttributes), bestSize(bestWidth, bestHeight)
{}

DockedWindowInfo::~DockedWindowInfo()
{
    unlinkFromMru();
}

// Without a target of its own the tab matches nothing, not even a null `other`.
bool DockedWindowInfo::isSameTarget(DockedWindowTarget* other)
{
    return target && target->isSameTarget(other);
}

void DockedWindowInfo::setFocus()
{
    if (target)
        target->setFocus();
}

wxWindow* DockedWindowInfo::window()
{
    return target ? target->window() : nullptr;
}

void DockedWindowInfo::handleContextMenu(wxContextMenuEvent& event)
{
    if (target)
        target->handleContextMenu(event);
}

void DockedWindowInfo::handleDockQuery(DockQueryEvent& event)
{
    if (target)
        target->handleDockQuery(event);
}

void DockedWindowInfo::handleSourceQuery(DockSourceQueryEvent& event)
{
    if (target)
        target->handleSourceQuery(event);
}

void DockedWindowInfo::handleDockInsert(DockInsertEvent& event)
{
    if (target)
        target->handleDockInsert(event);
}

void DockedWindowInfo::handleNotify(NotifyDockedWindowEvent& event)
{
    if (target)
        target->handleNotify(event);
}

void DockedWindowInfo::handleFlags(DockedWindowFlagsEvent& event)
{
    if (target)
        target->handleFlags(event);
}

void DockedWindowInfo::show(bool on)
{
    if (target)
        target->show(on);
}

wxSize DockedWindowInfo::minSize()
{
    return target ? target->minSize() : wxSize(0, 0);
}

wxSize DockedWindowInfo::maxSize()
{
    return target ? target->maxSize() : wxSize(0, 0);
}

wxPoint DockedWindowInfo::position()
{
    return target ? target->position() : wxPoint(0, 0);
}

wxRect DockedWindowInfo::rect()
{
    return target ? target->rect() : wxRect();
}

void DockedWindowInfo::setRect(const wxRect& rect)
{
    if (target)
        target->setRect(rect);
}

// Compares what the target reports before and after, not the requested rectangle: a request that
// the target does not follow counts as no change.
bool DockedWindowInfo::setRectIfChanged(const wxRect& rect)
{
    if (!target)
        return false;
    const wxRect before = target->rect();
    target->setRect(rect);
    return target->rect() != before;
}

// ---- most-recently-used order ----------------------------------------------------

void DockedWindowInfo::unlinkFromMru()
{
    MruList& list = mruList();
    // A tab that is alone in the list has no neighbours either, so only the head tells it from a
    // tab outside the list. Returning here keeps the numbering valid when an unlisted tab is
    // destroyed.
    if (list.head != this && !mruPrevious && !mruNext)
        return;
    if (mruPrevious)
        mruPrevious->mruNext = mruNext;
    if (mruNext)
        mruNext->mruPrevious = mruPrevious;
    if (list.head == this)
        list.head = mruNext;
    // Cleared so that moveToFront can link the tab afresh and a second unlink finds nothing to do.
    mruPrevious = nullptr;
    mruNext = nullptr;
    list.outOfDate = true;
}

// With A, B, C in the list, moving C to the front unlinks it (A, B), then puts it before A: C, A,
// B, with indices 0, 1, 2 at the next mruIndex.
void DockedWindowInfo::moveToFront()
{
    MruList& list = mruList();
    if (list.head == this)
        return;
    // Has to come before the head is read: the old neighbours must be joined while this tab still
    // knows them. It also leaves mruPrevious null, as the head needs.
    unlinkFromMru();
    mruNext = list.head;
    if (list.head)
        list.head->mruPrevious = this;
    list.head = this;
    list.outOfDate = true;
}

// Walks the whole list only after a change. A tab outside the list is not reached by the walk and
// keeps kNotInMruList, which sorts it after every listed tab.
std::int32_t DockedWindowInfo::mruIndex()
{
    MruList& list = mruList();
    if (list.outOfDate) {
        std::int32_t index = 0;
        for (DockedWindowInfo* tab = list.head; tab; tab = tab->mruNext)
            tab->mruIndexValue = index++;
        list.outOfDate = false;
    }
    return mruIndexValue;
}

DockedWindowInfo* DockedWindowInfo::mruHead()
{
    return mruList().head;
}

// ---- archive form ------------------------------------------------------------------

void DockedWindowInfo::serialize(korr::Archive& archive)
{
    transferDockAttribute(archive, L"title", title);
    transferDockAttribute(archive, L"id", id);
    // Binary archives keep the raw number, including bits that have no name.
    if (archive.binary()) {
        korr::transfer(archive, attributes);
    } else {
        String text = dockedWindowAttributesText(attributes);
        // Parsed only when loading and only when the attribute was transferred; otherwise the
        // present bits stay.
        if (transferDockAttribute(archive, L"attributes", text) && archive.loading())
            attributes = dockedWindowAttributesFromText(text);
    }
    transferDockAttribute(archive, L"hidden", hidden);
    serializeTarget(archive);
    {
        DockArchiveElement element(L"icon", archive);
        if (element)
            icon.serialize(archive);
    }
    DockArchiveElement element(L"best_size", archive);
    if (element) {
        // The copies serve both directions: saving writes them and puts the same values back,
        // loading replaces them.
        std::int32_t width = bestSize.GetWidth();
        std::int32_t height = bestSize.GetHeight();
        transferDockAttribute(archive, L"width", width);
        transferDockAttribute(archive, L"height", height);
        bestSize = wxSize(width, height);
    }
}

// Writes or reads the target in one of two forms. Archives with names tell them apart by the
// element, "window" or "target"; the others need a bool in front, true for a window.
void DockedWindowInfo::serializeTarget(korr::Archive& archive)
{
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        // A null target gives false here as well and so takes the path of the registered kinds.
        const bool isWindow = dynamic_cast<DockedWindowTargetWindow*>(target.get()) != nullptr;
        bool windowFlag = isWindow;
        if (!named)
            korr::transfer(archive, windowFlag);
        if (isWindow) {
            target->serialize(archive);
            return;
        }
        DockArchiveElement element(L"target", archive);
        if (element)
            dockTargetKinds().serializeTarget(archive, target);
        return;
    }

    // Dropped first, so that a record without a usable target leaves the tab with none and not
    // with its former one.
    target = DockedWindowTargetPtr();
    bool windowFlag = true;
    if (named) {
        DockArchiveElement element(L"target", archive);
        // The registered kinds return early and do not touch `view`; only a window reference sets
        // it.
        if (element) {
            dockTargetKinds().serializeTarget(archive, target);
            return;
        }
    } else {
        korr::transfer(archive, windowFlag);
        if (!windowFlag) {
            dockTargetKinds().serializeTarget(archive, target);
            return;
        }
    }
    wxWindow* window = nullptr;
    {
        DockArchiveElement element(L"window", archive);
        if (element)
            serializeWindowReference(archive, window);
    }
    // A reference that gives no window leaves both view and target null, and the tab list then
    // drops the record.
    view = window;
    if (window)
        target = new DockedWindowTargetWindow(window);
}

} // namespace txcore
