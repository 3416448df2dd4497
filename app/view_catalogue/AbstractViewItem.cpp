/*
 * Implements the entries of a view catalogue: a tree that owns its children, archives itself and
 * opens views on pages. Parents hold children by counted pointers, and children point back with a
 * plain parent pointer. Renaming, moving and sorting climb to the root and reset the catalogue
 * model there; adding, removing and replacing children leave that to the caller. Archiving
 * recurses from serialize() through serializeEntry() and serializeChildren(), which keeps its
 * state in one variable for the main thread. A class must be in the registry before its entries
 * can be written or read as children.
 */
#include "app/view_catalogue/AbstractViewItem.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockComponent.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/Thread.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/LoadIcon.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace txcore {

namespace {

using korr::String;

// Element and attribute names of the text form; the binary form uses none of them. Stored
// catalogues contain these words, so changing one makes that part unreadable.
const wchar_t* const kName = L"name";
const wchar_t* const kFlags = L"flags";
const wchar_t* const kIcon = L"icon";
const wchar_t* const kExpandedIcon = L"icon_exp";
const wchar_t* const kItems = L"items";
const wchar_t* const kItem = L"item";
const wchar_t* const kClass = L"class";
const wchar_t* const kLength = L"length";

// The reading of catalogue entries from one archive: the entry whose
// children are read now, how deep the reading is, and how many entries it
// gave so far. Main thread only.
struct ArchiveReading
{
    // Set while children are written as well, so that currentArchiveParent() answers in both
    // directions.
    AbstractViewItem* parent = nullptr;
    int depth = 0;
    int entries = 0;
    bool capReported = false;
};
ArchiveReading reading;

// __cxa_demangle() allocates with malloc(), hence the free() in the pointer. If it fails, the raw
// name is used: N6txcore8ViewItemE instead of txcore::ViewItem.
String demangled(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return String(status == 0 && name ? name.get() : type.name());
}

bool lessByName(const ViewItemPtr& a, const ViewItemPtr& b)
{
    return a->name().CmpNoCase(b->name()) < 0;
}

// A Name property without setter: shown, never written.
template <class P>
class ReadOnlyProperty : public P
{
public:
    using P::P;
    bool isReadOnly() const override { return true; }
};

} // namespace

// ---------------------------------------------------------------------------
// ViewItemItemBase

ViewItemItemBase::~ViewItemItemBase()
{
    // Children that others still hold must not point here any longer.
    for (const ViewItemPtr& child : children_) {
        if (child->parent_ == this)
            child->parent_ = nullptr;
    }
}

// Takes the entry from its old parent and appends it here. Null, a present child, this entry
// itself and its ancestors are refused with nullptr, and then no reference is taken. The count
// sits in the entry, so a ViewItemPtr made from a plain pointer joins the references that exist
// already.
AbstractViewItem* ViewItemItemBase::addChild(AbstractViewItem* entry)
{
    if (!entry || entry->parent_ == this)
        return nullptr;
    // An entry never goes below itself: that would make a loop of entries
    // that own each other.
    for (const ViewItemItemBase* up = this; up; up = up->parent_) {
        if (up == entry)
            return nullptr;
    }
    // The old parent may hold the last other reference; without this one, removeChild() would
    // destroy the entry on its way over.
    const ViewItemPtr keep(entry);
    if (AbstractViewItem* old = entry->parent_)
        old->removeChild(entry);
    entry->parent_ = static_cast<AbstractViewItem*>(this);
    children_.push_back(keep);
    return entry;
}

void ViewItemItemBase::removeChild(AbstractViewItem* entry)
{
    const auto it =
        std::find_if(children_.begin(), children_.end(),
                     [entry](const ViewItemPtr& child) { return child.get() == entry; });
    if (it != children_.end())
        children_.erase(it);
}

int ViewItemItemBase::indexOf(const AbstractViewItem* entry) const
{
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == entry)
            return static_cast<int>(i);
    }
    return -1;
}

ViewItemPtr ViewItemItemBase::childAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(children_.size()))
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Searches the parent's list, so the cost grows with the number of siblings; an entry without
// parent has row -1.
int ViewItemItemBase::row() const
{
    return parent_ ? parent_->indexOf(static_cast<const AbstractViewItem*>(this)) : -1;
}

// Hands the children over with their references, dropping what the list held before. They lose
// their parent here, which lets addChild() accept them again, even on this same entry.
void ViewItemItemBase::takeChildren(ViewItemList& list)
{
    list.clear();
    list.swap(children_);
    for (const ViewItemPtr& child : list)
        child->parent_ = nullptr;
}

void ViewItemItemBase::setChildren(const ViewItemList& list)
{
    // The list may be this entry's own children_, which is cleared next; the copy also keeps the
    // entries alive until they are added again. addChild() leaves out nulls and repeated entries.
    const ViewItemList keep = list;
    clearChildren();
    for (const ViewItemPtr& entry : keep)
        addChild(entry.get());
}

void ViewItemItemBase::clearChildren()
{
    ViewItemList old;
    // children_ is empty before the first child is released, so code run by a child's destructor
    // does not meet a half-cleared list.
    old.swap(children_);
    for (const ViewItemPtr& child : old) {
        if (child->parent_ == this)
            child->parent_ = nullptr;
    }
}

void ViewItemItemBase::moveChildUp(AbstractViewItem* child)
{
    const int at = indexOf(child);
    // at is -1 for an entry that is no child and 0 for the first one; neither can move up.
    if (children_.size() < 2 || at <= 0)
        return;
    std::swap(children_[static_cast<std::size_t>(at)], children_[static_cast<std::size_t>(at - 1)]);
    notifyCatalogue();
}

void ViewItemItemBase::moveChildDown(AbstractViewItem* child)
{
    const int at = indexOf(child);
    if (children_.size() < 2 || at < 0 || at >= static_cast<int>(children_.size()) - 1)
        return;
    std::swap(children_[static_cast<std::size_t>(at)], children_[static_cast<std::size_t>(at + 1)]);
    notifyCatalogue();
}

void ViewItemItemBase::sortChildren()
{
    sortChildrenQuietly();
    notifyCatalogue();
}

// Leaves the reset to the caller. The order ignores case and the sort is stable: Pump and pump
// keep their present order.
void ViewItemItemBase::sortChildrenQuietly()
{
    std::stable_sort(children_.begin(), children_.end(), lessByName);
}

// The root alone knows the model. An entry whose topmost ancestor is no ViewItemRoot, for instance
// a fresh copy, has no catalogue, and notifyCatalogue() then does nothing.
ViewItemModel* ViewItemItemBase::catalogueModel() const
{
    const ViewItemItemBase* top = this;
    while (top->parent_)
        top = top->parent_;
    const auto* root = dynamic_cast<const ViewItemRoot*>(top);
    return root ? root->catalogue() : nullptr;
}

void ViewItemItemBase::notifyCatalogue() const
{
    if (ViewItemModel* model = catalogueModel())
        model->emitReset();
}

// Skips the checks of addChild(), so the child must be non-null and in no other list. The copy
// constructor and the archive reading pass entries just made.
void ViewItemItemBase::appendChild(const ViewItemPtr& child)
{
    child->parent_ = static_cast<AbstractViewItem*>(this);
    children_.push_back(child);
}

// ---------------------------------------------------------------------------
// AbstractViewItem

AbstractViewItem::AbstractViewItem() = default;

AbstractViewItem::AbstractViewItem(const String& name) : name_(name) {}

// The copy starts without a parent. Children are cloned, not shared, so the two trees change
// independently; a child whose clone() gives nothing is left out.
AbstractViewItem::AbstractViewItem(const AbstractViewItem& other)
    : ViewItemItemBase(), name_(other.name_), icon_(other.icon_),
      expandedIcon_(other.expandedIcon_), flags_(other.flags_), object_(other.object_),
      expanded_(other.expanded_)
{
    for (const ViewItemPtr& child : other.children()) {
        if (ViewItemPtr copy = child->clone())
            appendChild(copy);
    }
}

AbstractViewItem::~AbstractViewItem() = default;

bool AbstractViewItem::canMergeWith(const AbstractViewItem*) const
{
    return false;
}

bool AbstractViewItem::mergeWith(AbstractViewItem*)
{
    return false;
}

DockComponent* AbstractViewItem::openInCurrentPage(korr::ISession* session)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    return host ? openInPage(session, host->currentPage()) : nullptr;
}

DockComponent* AbstractViewItem::openInPage(korr::ISession* session, IWorkPage* page)
{
    if (!page)
        return nullptr;
    // Keeps the entry alive while createView() runs, should that drop it from the catalogue.
    const ViewItemPtr keep(this);
    DockComponent* created = createView(session, page);
    if (!created)
        return nullptr;
    // The host made it on the page and docked it there.
    const korr::GuardedPtr<DockComponent> window(created);
    return window.get();
}

DockComponent* AbstractViewItem::createView(korr::ISession*, IWorkPage*)
{
    return nullptr;
}

void AbstractViewItem::setName(const String& name)
{
    name_ = name;
    notifyCatalogue();
}

korr::gui::wx::Icon AbstractViewItem::expandedIcon() const
{
    return expandedIcon_.isEmpty() ? icon() : expandedIcon_;
}

korr::IMetaObjectModel* AbstractViewItem::objectModel(korr::ISession* session) const
{
    vellora::MetaObject* target = object();
    if (!target || !session || !session->modelManager())
        return nullptr;
    return session->modelManager()->modelFor(target);
}

void AbstractViewItem::serialize(korr::Archive& archive)
{
    serializeEntry(archive);
}

// Writes and reads with largely the same statements, so their order is the binary format: name,
// flags, then before each icon a bool that tells whether one follows. The text form has name and
// flags as attributes and the icons as optional elements.
void AbstractViewItem::serializeEntry(korr::Archive& archive)
{
    String name = name_;
    if (archive.binary()) {
        korr::transfer(archive, name);
        korr::transfer(archive, flags_);
        bool hasIcon = !icon_.isEmpty();
        bool hasExpanded = !expandedIcon_.isEmpty();
        korr::transfer(archive, hasIcon);
        if (hasIcon)
            icon_.serialize(archive);
        korr::transfer(archive, hasExpanded);
        if (hasExpanded)
            expandedIcon_.serialize(archive);
    } else {
        korr::transferAttribute(archive, kName, name);
        if (archive.loading()) {
            // If the attribute is missing, the entry keeps the flags it was created with.
            String text;
            if (korr::transferAttribute(archive, kFlags, text))
                flags_ = parseViewItemFlags(text);
        } else {
            String text = viewItemFlagsText(flags_);
            korr::transferAttribute(archive, kFlags, text);
        }
        // On writing, an empty icon leaves no element; on reading, the element is looked for each
        // time, and a missing one leaves the icon as it was.
        if (archive.loading() || !icon_.isEmpty()) {
            korr::ArchiveElement element(kIcon, archive);
            if (element)
                icon_.serialize(archive);
        }
        if (archive.loading() || !expandedIcon_.isEmpty()) {
            korr::ArchiveElement element(kExpandedIcon, archive);
            if (element)
                expandedIcon_.serialize(archive);
        }
    }
    // A loaded name goes through setName(), which resets the model if the entry already hangs in a
    // catalogue.
    if (archive.loading())
        setName(name);
    if (archivesChildren())
        serializeChildren(archive);
}

AbstractViewItem* AbstractViewItem::currentArchiveParent()
{
    assert(korr::isMainThread());
    return reading.parent;
}

void AbstractViewItem::serializeChildren(korr::Archive& archive)
{
    assert(korr::isMainThread());
    const ViewItemClassRegistry& registry = ViewItemClassRegistry::instance();
    if (!archive.loading()) {
        if (children().empty()) {
            // The binary reader expects a count in all cases, so an empty list is written as 0.
            // The text reader takes a missing items element as no children.
            if (archive.binary()) {
                std::uint32_t none = 0;
                korr::transfer(archive, none);
            }
            return;
        }
        // Every child's class must be known before anything is written.
        for (const ViewItemPtr& child : children()) {
            if (registry.classNameOf(*child).empty())
                throw korr::ArchiveException(
                    String(korr::translate("Unrecognized type when writing, '%1'"))
                        .arg(demangled(typeid(*child))));
        }
        // A copy, so that the list holds still while the children write themselves.
        const ViewItemList list = children();
        AbstractViewItem* const outer = reading.parent;
        reading.parent = this;
        try {
            if (archive.binary()) {
                std::uint32_t count = static_cast<std::uint32_t>(list.size());
                korr::transfer(archive, count);
                for (const ViewItemPtr& child : list) {
                    String className = registry.classNameOf(*child);
                    korr::transfer(archive, className);
                    child->serialize(archive);
                    reading.parent = this;
                }
            } else {
                korr::ArchiveElement items(kItems, archive);
                std::uint32_t length = static_cast<std::uint32_t>(list.size());
                korr::transferAttribute(archive, kLength, length);
                for (const ViewItemPtr& child : list) {
                    korr::ArchiveElement item(kItem, archive);
                    String className = registry.classNameOf(*child);
                    korr::transferAttribute(archive, kClass, className);
                    child->serialize(archive);
                    reading.parent = this;
                }
            }
        } catch (...) {
            reading.parent = outer;
            throw;
        }
        reading.parent = outer;
        return;
    }

    // Reading. The outermost level starts the count of entries afresh.
    if (reading.depth == 0) {
        // Nested levels add to the same count, so the cap covers the whole tree and not each
        // folder.
        reading.entries = 0;
        reading.capReported = false;
    }
    AbstractViewItem* const outer = reading.parent;
    ++reading.depth;
    // Declared right after the increment, so that a throw from anything below still lowers the
    // depth; otherwise the next reading would not start its count afresh.
    struct Restore
    {
        AbstractViewItem* outer;
        ~Restore()
        {
            reading.parent = outer;
            --reading.depth;
        }
    } restore{outer};
    // A level of entries counts toward the layouts' nesting limit, so that
    // deep folders end in a report, not in an exhausted stack.
    LayoutNestingScope nesting;
    korr::ISession* session = korr::sessionFromArchive(archive);

    // Answers false just when the cap is reached; the binary loop then throws and the text loop
    // stops. In the text form an unknown class costs that one item, and the next is read.
    const auto readOne = [&](const String& className) {
        if (reading.entries >= kMaxArchivedEntries) {
            if (!reading.capReported) {
                reading.capReported = true;
                archive.report(
                    String(korr::translate("The views hold more than %1 entries; the rest were "
                                           "left out."))
                        .arg(kMaxArchivedEntries));
            }
            return false;
        }
        reading.parent = this;
        ViewItemPtr entry = registry.createByClassName(className, {this, session});
        if (!entry)
            return true;
        ++reading.entries;
        try {
            entry->serialize(archive);
        } catch (const korr::Exception& error) {
            archive.report(korr::messageOf(error));
            // The entry was not appended yet, so no half-read child stays in the list. Whoever
            // still holds it must not find this entry as its parent.
            entry->setParentForArchive(nullptr);
            return true;
        }
        reading.parent = this;
        appendChild(entry);
        return true;
    };

    if (archive.binary()) {
        std::uint32_t count = 0;
        korr::transfer(archive, count);
        // A count beyond the limit is refused before the loop relies on it.
        if (count > archive.itemLimit())
            throw korr::ArchiveReadFailException();
        for (std::uint32_t i = 0; i < count; ++i) {
            String className;
            korr::transfer(archive, className);
            reading.parent = this;
            if (!readOne(className))
                throw korr::ArchiveReadFailException();
            reading.parent = this;
        }
        return;
    }
    korr::ArchiveElement items(kItems, archive);
    if (!items)
        return;
    reading.parent = this;
    for (korr::ArchiveElementIterator it(kItem, archive); it.next();) {
        String className;
        korr::transferAttribute(archive, kClass, className);
        if (!readOne(className))
            break;
        reading.parent = this;
    }
}

void AbstractViewItem::defineProperties(korr::PropertyModel& model)
{
    korr::PropertyCategory* category =
        model.findOrAddCategory(String("item"), korr::translate(String("Item")));
    // The property can outlive the entry: the getter then gives an empty text and the setter does
    // nothing.
    const korr::GuardedPtr<AbstractViewItem> self(this);
    auto getter = [self]() { return self ? self->name() : String(); };
    auto setter = [self](const String& name) {
        if (self)
            self->setName(name);
    };
    using Name = korr::Property2<korr::PropertyAccessor<decltype(getter), decltype(setter)>,
                                 korr::StringPropertyPolicy>;
    auto description = korr::describeProperty(String("Name"), String(), String());
    Name* property =
        hasFlag(ViewItemFlag::CanRename)
            ? new Name(korr::StringPropertyPolicy(), description, getter, setter)
            : new ReadOnlyProperty<Name>(korr::StringPropertyPolicy(), description, getter, setter);
    model.addProperty(property, category);
}

String AbstractViewItem::description() const
{
    vellora::MetaObject* target = object();
    if (!target)
        return String();
    const String text = target->text(vellora::MetaObject::TextKind::Description);
    // A scalar of the ECU that has a place in its memory shows its value.
    if (target->asEcuObject() && target->axisCount() == 0 && target->address().hasAddress()) {
        String line = String("%0: %1 %2")
                          .arg(target->text(vellora::MetaObject::TextKind::DisplayName))
                          .arg(target->getText(0))
                          .arg(target->units());
        return text.empty() ? line : line + String("\n\n") + text;
    }
    return text;
}

void AbstractViewItem::addDragData(korr::gui::wx::ComponentDragData&) const {}

// A null target matches nothing, not even an entry without object.
bool AbstractViewItem::refersTo(const vellora::MetaObject* target) const
{
    return target && object() == target;
}

// Appends without clearing the list or looking for repeats, and does not go down to the children.
void AbstractViewItem::collectObjects(std::vector<vellora::MetaObject*>& objects) const
{
    if (vellora::MetaObject* target = object())
        objects.push_back(target);
}

// Sets bits and clears none, on this entry and those below it. The catalogue is not told.
void AbstractViewItem::addFlagsRecursively(std::uint32_t bits)
{
    flags_ |= bits;
    for (const ViewItemPtr& child : children())
        child->addFlagsRecursively(bits);
}

// ---------------------------------------------------------------------------
// Folders

korr::gui::wx::Icon catalogueIcon(const char* name)
{
    // A failed load gives an empty icon, so callers need no handling of their own.
    try {
        return korr::gui::wx::loadIcon(std::string(name));
    } catch (const korr::Exception&) {
        return korr::gui::wx::Icon();
    }
}

korr::gui::wx::Icon folderIcon()
{
    return catalogueIcon("folder.png");
}

korr::gui::wx::Icon folderExpandedIcon()
{
    return catalogueIcon("folder-expanded.png");
}

korr::gui::wx::Icon AbstractViewItemFolder::icon() const
{
    // The stock icon is chosen on each call and not stored in the entry, so it does not end up in
    // an archive.
    return storedIcon().isEmpty() ? folderIcon() : storedIcon();
}

korr::gui::wx::Icon AbstractViewItemFolder::expandedIcon() const
{
    // Unlike the base class, this does not fall back to icon(): a folder with just its own closed
    // icon expands to the stock one.
    return storedExpandedIcon().isEmpty() ? folderExpandedIcon() : storedExpandedIcon();
}

ViewItemPtr ViewItemFolder::clone() const
{
    return ViewItemPtr(new ViewItemFolder(*this));
}

// ---------------------------------------------------------------------------
// ViewItemClassRegistry

ViewItemClassRegistry& ViewItemClassRegistry::instance()
{
    // Built on first use, so classes can register from static initialisers in any order.
    static ViewItemClassRegistry registry;
    return registry;
}

ViewItemClassRegistry::ViewItemClassRegistry()
{
    // The basic classes are known from the start.
    registerClass<ViewItem>(String("ViewItem"));
    registerClass<ViewItemFolder>(String("ViewItemFolder"));
}

// Names are kept in lower case for reading, so viewitem finds ViewItem. A type registered under
// two names is written under the later one but can be read under both.
void ViewItemClassRegistry::registerClass(std::type_index type, const String& className,
                                          ViewItemFactory factory)
{
    names_[type] = className;
    factories_[className.Lower().ToStdWstring()] = std::move(factory);
}

String ViewItemClassRegistry::classNameOf(const AbstractViewItem& entry) const
{
    // typeid gives the exact class. A subclass that is not registered gets an empty name, not its
    // base's, and serializeChildren() refuses to write it.
    const auto it = names_.find(std::type_index(typeid(entry)));
    return it == names_.end() ? String() : it->second;
}

ViewItemPtr ViewItemClassRegistry::createByClassName(const String& className,
                                                     const ViewItemCreateArgs& args) const
{
    const auto it = factories_.find(className.Lower().ToStdWstring());
    if (it == factories_.end() || !it->second)
        return nullptr;
    return it->second(args);
}

} // namespace txcore
