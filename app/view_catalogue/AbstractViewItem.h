#pragma once
// The entries of the view catalogue (the view explorer of the work pages).
//
// Every entry, from the invisible root down to a single table or gauge, is an
// AbstractViewItem: a name, two icons, a set of flags, optionally the
// calibration object it stands for and an ordered list of child entries. An
// entry copies itself (clone), makes the view it stands for and docks it on
// a work page (openInPage), writes itself to and reads itself from a layout
// archive (serialize), lists its properties and its tooltip, and adds to the
// data of a drag.
//
//   ViewItemItemBase        parent and children (the tree)
//     AbstractViewItem      name, icons, flags, object, expanded
//       AbstractViewItemFolder
//         ViewItemFolder    plain folders (the fixed ones, name groups, the
//                           user's own); the only kind with isUserFolder
//
// Entries are reference counted (ViewItemPtr); a parent owns its children
// through its list. The object an entry stands for is not owned: it is held
// through a guarded pointer, so an entry kept past its object (in the
// clipboard, a drag or a selection across a change of definition) sees no
// object rather than freed memory.
//
// Archive form, inside the element the parent opened: the attributes "name"
// and "flags" (text archives: the names of the set bits joined by "|"),
// the elements "icon" and "icon_exp" when set, then, for kinds that archive
// their children and have some, "items" with "length" and one "item" per
// child carrying its registered "class". Unknown classes are skipped, a
// child that fails to read is reported to the archive and dropped, and at
// most kMaxArchivedEntries entries are read from one archive (the rest are
// skipped with one report). Nesting counts toward the layouts' nesting
// limit. Main thread only.
#include "app/view_catalogue/ViewItemFlags.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/ModelIndex.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

namespace korr {
class Archive;
class ISession;
class IMetaObjectModel;
class PropertyModel;
namespace gui::wx {
class ComponentDragData;
}
} // namespace korr

namespace txcore {

class AbstractViewItem;
class DockArea;
class DockComponent;
class IWorkPage;
class ViewItemModel;

using ViewItemPtr = korr::RCPtr<AbstractViewItem>;
using ViewItemList = std::vector<ViewItemPtr>;

// The most entries one archive gives the catalogue; the rest are skipped.
inline constexpr int kMaxArchivedEntries = 100000;

class ViewItemItemBase : public korr::ModelPrivate, public korr::GuardedObject
{
public:
    ViewItemItemBase(const ViewItemItemBase&) = delete;
    ViewItemItemBase& operator=(const ViewItemItemBase&) = delete;

    AbstractViewItem* parent() const { return parent_; }
    const ViewItemList& children() const { return children_; }

    // Moves the entry here (out of its old parent) and appends it; null,
    // nothing changed, when it already is a child of this entry or when it
    // is this entry or one of its ancestors (that would make a loop).
    AbstractViewItem* addChild(AbstractViewItem* entry);
    // Takes the first occurrence out of the list; the entry keeps its
    // parent pointer.
    void removeChild(AbstractViewItem* entry);
    int indexOf(const AbstractViewItem* entry) const;
    ViewItemPtr childAt(int index) const;
    // The position in the parent, -1 without one.
    int row() const;
    // Moves every child into `list` (emptied first); their parents become null.
    void takeChildren(ViewItemList& list);
    // Clears the list, then addChild of each entry in order.
    void setChildren(const ViewItemList& list);
    void clearChildren();
    // Swap with the neighbour and notify the catalogue; nothing (and no
    // notification) at the ends or with fewer than two children.
    void moveChildUp(AbstractViewItem* child);
    void moveChildDown(AbstractViewItem* child);
    // Sets the parent pointer of an entry a factory makes while an archive
    // is read; the reader appends it to that parent's list.
    void setParentForArchive(AbstractViewItem* parent) { parent_ = parent; }
    // The immediate children by name, case-insensitively; then notifies.
    void sortChildren();
    // The same without notification (the catalogue's build).
    void sortChildrenQuietly();

    // The catalogue model of the root above, or null outside a catalogue.
    ViewItemModel* catalogueModel() const;
    // Resets the catalogue's views when there is a catalogue.
    void notifyCatalogue() const;

protected:
    ViewItemItemBase() = default;
    ~ViewItemItemBase() override;

    // The copy constructor of AbstractViewItem fills the children itself.
    void appendChild(const ViewItemPtr& child);
    void setParentOf(AbstractViewItem* child, AbstractViewItem* parent);

private:
    friend class AbstractViewItem;
    AbstractViewItem* parent_ = nullptr;
    ViewItemList children_;
};

// What an entry factory receives while an archive is read.
struct ViewItemCreateArgs
{
    AbstractViewItem* parent = nullptr;
    korr::ISession* session = nullptr;
};

class AbstractViewItem : public ViewItemItemBase
{
public:
    AbstractViewItem();
    explicit AbstractViewItem(const korr::String& name);
    ~AbstractViewItem() override;

    virtual bool isSameItem(const AbstractViewItem* other) const { return other == this; }
    // A copy of the entry's own class, children included; null for the root.
    virtual ViewItemPtr clone() const = 0;
    virtual bool canMergeWith(const AbstractViewItem* other) const;
    virtual bool mergeWith(AbstractViewItem* other);
    // openInPage on the current work page of the catalogue's host.
    virtual DockComponent* openInCurrentPage(korr::ISession* session);
    // createView on the page; the docked window while it lives, else null.
    virtual DockComponent* openInPage(korr::ISession* session, IWorkPage* page);
    // Makes the view on the page and docks it there (through the host);
    // its docked window, null for kinds without view.
    virtual DockComponent* createView(korr::ISession* session, IWorkPage* page);
    virtual bool canDrag() const { return true; }
    virtual korr::String name() const { return name_; }
    virtual void setName(const korr::String& name);
    virtual korr::gui::wx::Icon icon() const { return icon_; }
    virtual korr::gui::wx::Icon expandedIcon() const;
    virtual int childCount() const { return static_cast<int>(children().size()); }
    virtual bool hasChildren() const { return !children().empty(); }
    virtual int objectAxisCount() const { return 0; }
    // The session's data model of the object, made there on first use.
    virtual korr::IMetaObjectModel* objectModel(korr::ISession* session) const;
    virtual void serialize(korr::Archive& archive);
    virtual void defineProperties(korr::PropertyModel& model);
    virtual korr::String description() const;
    virtual void addDragData(korr::gui::wx::ComponentDragData& data) const;
    virtual bool isUserFolder() const { return false; }
    virtual bool archivesChildren() const { return true; }
    virtual bool refersTo(const vellora::MetaObject* object) const;
    virtual void collectObjects(std::vector<vellora::MetaObject*>& objects) const;

    const korr::gui::wx::Icon& storedIcon() const { return icon_; }
    const korr::gui::wx::Icon& storedExpandedIcon() const { return expandedIcon_; }
    void setIcon(const korr::gui::wx::Icon& icon) { icon_ = icon; }
    void setExpandedIcon(const korr::gui::wx::Icon& icon) { expandedIcon_ = icon; }
    std::uint32_t flags() const { return flags_; }
    void setFlags(std::uint32_t flags) { flags_ = flags; }
    bool hasFlag(ViewItemFlag flag) const { return (flags_ & viewItemFlagBits(flag)) != 0; }
    // ORs the bits into this entry and every entry below it.
    void addFlagsRecursively(std::uint32_t bits);
    // The object while it lives, else null.
    vellora::MetaObject* object() const { return object_.get(); }
    void setObject(vellora::MetaObject* object) { object_ = object; }
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded) { expanded_ = expanded; }

    // The entry that reads its children from the archive now, or null.
    // Main thread only (asserted).
    static AbstractViewItem* currentArchiveParent();

protected:
    // Copies name, icons, flags, object and expanded, and clones of the
    // children with their parent set to the copy.
    AbstractViewItem(const AbstractViewItem& other);

    // The archive steps of this class: name, flags, icons, children.
    void serializeEntry(korr::Archive& archive);

private:
    void serializeChildren(korr::Archive& archive);

    korr::String name_;
    korr::gui::wx::Icon icon_;
    korr::gui::wx::Icon expandedIcon_;
    std::uint32_t flags_ = 0;
    korr::GuardedPtr<vellora::MetaObject> object_;
    bool expanded_ = false;
};

class AbstractViewItemFolder : public AbstractViewItem
{
public:
    using AbstractViewItem::AbstractViewItem;
    // The stored icons, else the folder icons.
    korr::gui::wx::Icon icon() const override;
    korr::gui::wx::Icon expandedIcon() const override;

protected:
    AbstractViewItemFolder(const AbstractViewItemFolder& other) = default;
};

class ViewItemFolder : public AbstractViewItemFolder
{
public:
    using AbstractViewItemFolder::AbstractViewItemFolder;
    ViewItemPtr clone() const override;
    bool isUserFolder() const override { return true; }

protected:
    ViewItemFolder(const ViewItemFolder& other) = default;
};

// Makes a new entry with the parent given, or null.
using ViewItemFactory = std::function<ViewItemPtr(const ViewItemCreateArgs& args)>;

// The entry classes by run-time type and by name, process-wide. Lookups by
// name ignore case. Main thread only.
class ViewItemClassRegistry
{
public:
    static ViewItemClassRegistry& instance();

    // A repeated registration stores the same again.
    void registerClass(std::type_index type, const korr::String& className,
                       ViewItemFactory factory);
    template <class T>
    void registerClass(const korr::String& className)
    {
        registerClass(typeid(T), className, [](const ViewItemCreateArgs& args) {
            ViewItemPtr entry(new T());
            entry->setParentForArchive(args.parent);
            return entry;
        });
    }

    // The name of the entry's run-time class; empty when not registered.
    korr::String classNameOf(const AbstractViewItem& entry) const;
    // A new entry of the class, null for an unknown name.
    ViewItemPtr createByClassName(const korr::String& className,
                                  const ViewItemCreateArgs& args) const;

private:
    ViewItemClassRegistry();
    std::map<std::type_index, korr::String> names_;
    std::map<std::wstring, ViewItemFactory> factories_;
};

// The program's icon of that name; empty when there is none or the
// program's images are not there (a session made without the application).
korr::gui::wx::Icon catalogueIcon(const char* name);

// The default folder icons. Icons are looked up on each request, never kept
// process-wide: an icon refers to the image collection it came from, which
// the program may replace (tests and fuzz targets each make their own).
korr::gui::wx::Icon folderIcon();
korr::gui::wx::Icon folderExpandedIcon();

} // namespace txcore
