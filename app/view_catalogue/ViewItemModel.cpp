/*
 * Builds and serves the tree of catalogue entries for one calibration's definition, and keeps the
 * user's own folder in it across archives. setSession() follows the session's calibration and
 * model manager and calls rebuild(), which makes a new tree only when the definition has changed;
 * build() then fills the folders in a fixed order. Views read the tree through indexes that carry
 * the parent entry and a row. Changes go through emitReset(), and while the counter hold_ is above
 * zero notices are held back, so that a large change ends in one reset. With no tree, archived
 * user content stays in kept_ until a build can read it.
 */
#include "app/view_catalogue/ViewItemModel.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/UserLogMap.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemObjects.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/LoadIcon.h"

#include <algorithm>
#include <functional>
#include <map>

namespace txcore {

namespace {

using korr::String;

// The attribute name is part of the archive format: serialize() both reads and writes it, so a new
// spelling would lose the setting of stored layouts.
const wchar_t* const kShowUserFolderOnly = L"show_user_folder_only";

String fixedName(const char* text)
{
    return korr::translate(String(text));
}

korr::gui::wx::Icon namedIcon(const char* name)
{
    return catalogueIcon(name);
}

// Whether the object belongs to the profile: -2 every object, -1 those that
// name no profile, else those that name it.
bool inProfile(vellora::MetaObject& object, int profile)
{
    if (profile == -2)
        return true;
    const vellora::EcuObject* ecuObject = object.asEcuObject();
    // An object that is no EcuObject counts as naming no profile: it passes for -1 and fails for
    // every profile index. The local empty vector gives the reference something to bind to in that
    // case.
    const std::vector<std::int32_t> none;
    const std::vector<std::int32_t>& profiles = ecuObject ? ecuObject->profiles() : none;
    if (profile == -1)
        return profiles.empty();
    return std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}

// The key of name grouping: the name up to its first space or digit.
String groupKey(const String& name)
{
    // "Fuel Trim 2" gives "Fuel", "Gear3" gives "Gear", and a name with neither space nor digit
    // gives itself. A name that starts with a digit gives the empty key, so all such names fall
    // into one group.
    std::size_t end = 0;
    while (end < name.length()) {
        const wxUniChar c = name[end];
        if (c == ' ' || (c >= '0' && c <= '9'))
            break;
        ++end;
    }
    return name.mid(0, static_cast<std::ptrdiff_t>(end));
}

// Regroups the children of a folder in place. With "Fuel 1", "Fuel 2" and "Spark", the first two
// go into a new folder "Fuel", while "Spark" stays directly in the folder because it is alone
// under its key.
void groupByNamePrefix(AbstractViewItem& folder)
{
    ViewItemList entries;
    // The local list holds references to the entries while they have no parent; without it nothing
    // here would keep them alive until setChildren() places them again.
    folder.takeChildren(entries);
    std::map<std::wstring, ViewItemList> groups; // ordered by key, code units
    for (const ViewItemPtr& entry : entries)
        groups[groupKey(entry->name()).ToStdWstring()].push_back(entry);
    ViewItemList result;
    for (const auto& [key, group] : groups) {
        if (group.size() == 1) {
            result.push_back(group.front());
            continue;
        }
        ViewItemPtr named(new ViewItemFolder(String(key)));
        named->setChildren(group);
        result.push_back(named);
    }
    folder.setChildren(result);
}

} // namespace

// The root exists from construction on, so rowCount() and index() can use it before a session is
// set.
ViewItemModel::ViewItemModel() : root_(new ViewItemRoot(this)) {}

ViewItemModel::~ViewItemModel()
{
    calibrationGone_.disconnect();
    definitionChanged_.disconnect();
}

// The cast relies on the constructor and clear() both putting a ViewItemRoot into root_; code that
// stores another kind of root would break it.
ViewItemRoot* ViewItemModel::root() const
{
    return static_cast<ViewItemRoot*>(root_.get());
}

// Null when there is no session or when the view session does not also implement korr::ISession,
// so callers test the result.
korr::ISession* ViewItemModel::entrySession() const
{
    return dynamic_cast<korr::ISession*>(session_);
}

// session_ is set first because entrySession() reads it. The removal signal is connected anew even
// when the calibration stays the same, since two sessions on one calibration can have different
// model managers.
void ViewItemModel::setSession(IViewSession* session)
{
    session_ = session;
    objectRemoved_.disconnect();
    if (korr::ISession* owner = entrySession())
        if (korr::ModelManager* manager = owner->modelManager())
            objectRemoved_ = manager->objectRemoved.connect(
                [this](vellora::MetaObject* gone) { removeEntriesOf(gone); });
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    // A session with the same calibration keeps the present tree, including the user's entries;
    // only another calibration empties it here.
    if (calibration != calibration_) {
        calibrationGone_.disconnect();
        definitionChanged_.disconnect();
        clear();
        calibration_ = calibration;
        if (calibration_) {
            // Nulling the pointer keeps later calls from using a destroyed calibration. The tree
            // is emptied at the next rebuild(), which finds no calibration.
            calibrationGone_ = calibration_->destroyed.connect(
                this, [this](vellora::ICalibration*) { calibration_ = nullptr; });
            definitionChanged_ = calibration_->constantsChanged.connect([this] { rebuild(); });
        }
    }
    rebuild();
}

vellora::ICalibration* ViewItemModel::calibrationInterface() const
{
    return calibration_;
}

// Brings the tree in line with the calibration's definition. If the definition is the one the tree
// was built for, the entries stay and only the notices go out, so a change of constants does not
// cost the user's folder its content.
void ViewItemModel::rebuild()
{
    if (!calibration_) {
        clear();
        return;
    }
    ++hold_;
    vellora::Vdf* definition = calibration_->vdf();
    // The definition the tree was built for is gone. clear() also sets built_ to false, which
    // forces a build below even if the new definition should compare equal to the old pointer.
    if (built_ && !builtFor_.isValid())
        clear();
    if (!built_ || builtFor_.get() != definition) {
        clear();
        // Must be set before build(), because buildObjectGroups() takes the definition from
        // builtFor_ and adds nothing when it is null.
        builtFor_ = definition;
        built_ = true;
        if (definition)
            build(*definition);
    }
    // The hold ends before the reset, or emitReset() would only note it as pending. The one reset
    // stands for every change made during the build, and rebuilt() follows when the tree is
    // complete.
    --hold_;
    resetPending_ = false;
    emitReset();
    rebuilt();
}

// Replaces the root and drops every folder pointer, so a null userFolder_ means "no tree" to
// serialize() and userFolderContains(). kept_ is left alone: content that waits for a build
// outlives this call.
void ViewItemModel::clear()
{
    // Counted before the root is replaced, because the removal notice has to name the rows of the
    // old root.
    const int count = root_->childCount();
    root_ = ViewItemPtr(new ViewItemRoot(this));
    definitionFolder_.reset();
    viewsFolder_.reset();
    allFolder_.reset();
    allGroupedFolder_.reset();
    categorisedFolder_.reset();
    profilesFolder_.reset();
    userFolder_.reset();
    categoryItems_.clear();
    built_ = false;
    builtFor_.reset();
    if (count > 0)
        rowsRemovedUnlessHeld(korr::ModelIndex(), 0, count - 1);
    emitReset();
}

void ViewItemModel::build(vellora::Vdf& definition)
{
    // The tree stays empty and userFolder_ stays null, so serialize() goes on keeping the archived
    // user content as it was read.
    if (definition.isFirmwareOnly)
        return;
    ++buildCount_;
    definitionFolder_ = ViewItemPtr(new ViewItem(definition.name() + definition.version()));
    definitionFolder_->setIcon(namedIcon("view-explorer.png"));
    addItem(definitionFolder_.get(), root_.get());
    AbstractViewItem* top = definitionFolder_.get();
    categorisedFolder_ = addFolder(fixedName("Categorised"), top);
    if (definition.profileCount() > 0)
        profilesFolder_ = addFolder(fixedName("Profiles"), top);
    allFolder_ = addFolder(fixedName("All"), top);
    allGroupedFolder_ = addFolder(fixedName("All (Grouped)"), top);
    viewsFolder_ = addFolder(fixedName("Views"), top);
    viewsFolder_->setExpanded(true);
    userFolder_ = addFolder(fixedName("User"), top);
    userFolder_->addFlagsRecursively(viewItemFlagBits(ViewItemFlag::CanAddChildren));

    // The order matters: the categories need the "Categorised" folder, and the pass over "All"
    // puts objects into the category entries, so these must exist before it.
    placeCategories(definition);
    buildViewsFolder();
    buildObjectGroups(allFolder_.get(), -2, false);
    buildObjectGroups(allGroupedFolder_.get(), -2, true);
    // A definition with two profiles gets three folders here: "Main Profile" for objects that name
    // no profile, then one each for indexes 0 and 1. An object that names both profiles appears in
    // both.
    if (profilesFolder_) {
        AbstractViewItem* main = addFolder(fixedName("Main Profile"), profilesFolder_.get());
        buildObjectGroups(main, -1, false);
        for (int p = 0; p < definition.profileCount(); ++p) {
            vellora::Profile* profile = definition.profileAt(p);
            if (!profile)
                continue;
            AbstractViewItem* folder = addFolder(profile->displayName(), profilesFolder_.get());
            buildObjectGroups(folder, p, false);
        }
    }
    sortTree(top);
    // Read last, when the user folder is in place and the rest of the tree is complete.
    readKeptIntoUserFolder();
    emitReset();
}

// Works in two passes so that a category can name a parent with a higher index: if category 0 has
// parent 2, entry 2 already exists when entry 0 is placed.
void ViewItemModel::placeCategories(vellora::Vdf& definition)
{
    categoryItems_.clear();
    const int count = definition.categoryCount();
    for (int i = 0; i < count; ++i) {
        vellora::Category* category = definition.categoryAt(i);
        // A null category still gets an entry, with an empty name. Skipping it would shift the
        // later ones, and objects and parents refer to categories by index.
        categoryItems_.emplace_back(
            new ViewItemCategory(category ? category->displayName() : String()));
    }
    for (int i = 0; i < count; ++i) {
        vellora::Category* category = definition.categoryAt(i);
        const int parent = category ? category->parentIndex() : -1;
        ViewItemCategory* entry = categoryItems_[static_cast<std::size_t>(i)].get();
        // A parent index past the count, one that names the category itself
        // or one of its descendants (addChild refuses the loop): the
        // category goes under "Categorised", so that every category has a
        // place and the tree stays a tree.
        if (parent >= 0 && parent < count &&
            categoryItems_[static_cast<std::size_t>(parent)]->addChild(entry))
            continue;
        categorisedFolder_->addChild(entry);
    }
}

void ViewItemModel::buildViewsFolder()
{
    // The kinds in the order of the kind table; the gauges have no object.
    const struct
    {
        CatalogueViewKind kind;
        // When false, the entry gets no icon of its own and shows the default of its kind; when
        // true, that icon is stored in the entry itself.
        bool storeIcon;
    } kinds[] = {
        {CatalogueViewKind::AspectSelector, false},
        {CatalogueViewKind::Audit, false},
        {CatalogueViewKind::Button, true},
        {CatalogueViewKind::CheckBox, true},
        {CatalogueViewKind::RadioButton, true},
        {CatalogueViewKind::ToggleButton, true},
        {CatalogueViewKind::Dial, true},
        {CatalogueViewKind::GroupPanel, true},
        {CatalogueViewKind::Image, true},
        {CatalogueViewKind::Label, true},
        {CatalogueViewKind::Media, true},
        {CatalogueViewKind::Notes, true},
        {CatalogueViewKind::NumberEdit, true},
        {CatalogueViewKind::OptionEditor, true},
        {CatalogueViewKind::OptionsFullList, true},
        {CatalogueViewKind::Sequencer, false},
        {CatalogueViewKind::SignalGenerator, false},
        {CatalogueViewKind::TachoGauge, true},
        {CatalogueViewKind::BarGauge, true},
        {CatalogueViewKind::NumberGauge, true},
        {CatalogueViewKind::Scope, true},
    };
    ViewItemClassRegistry& registry = ViewItemClassRegistry::instance();
    for (const auto& k : kinds) {
        const CatalogueKindInfo& info = catalogueKindInfo(k.kind);
        // Entries are made by registered class name, so registerViewCatalogueClasses() has to run
        // before the first build; a kind whose class is not registered is left out of the folder.
        ViewItemPtr entry = registry.createByClassName(String(info.className), {});
        if (!entry)
            continue;
        entry->setParentForArchive(nullptr);
        // The qualified call runs the base version of setName(), past any override in the entry
        // class.
        entry->AbstractViewItem::setName(fixedName(info.displayName));
        if (k.storeIcon)
            entry->setIcon(namedIcon(info.icon));
        viewsFolder_->addChild(entry.get());
    }
    // The lists of channels and options the user fills.
    ViewItemPtr channels(new ViewItemParameterList(fixedName("Channel List"), nullptr));
    viewsFolder_->addChild(channels.get());
    ViewItemPtr options(
        new ViewItemOptionSelectionList(fixedName("Option Selection List"), nullptr));
    viewsFolder_->addChild(options.get());
}

// Adds one group per sort of object under the parent, limited to a profile as inProfile() reads
// it. When grouped is set, each group is also split by name prefix. A null parent, as addFolder()
// returns on refusal, adds nothing.
void ViewItemModel::buildObjectGroups(AbstractViewItem* parent, int profile, bool grouped)
{
    vellora::Vdf* definition = builtFor_.get();
    if (!definition || !parent)
        return;
    // Only the pass for "All" fills the categories. build() calls this again for "All (Grouped)",
    // which also passes -2, and for each profile; filling on those passes too would list an object
    // in its categories several times.
    const bool fillCategories = profile == -2 && parent == allFolder_.get();
    const auto categoriesOf = [&](vellora::MetaObject& object,
                                  const std::function<void(ViewItemCategory&)>& add) {
        if (!fillCategories)
            return;
        auto* item = dynamic_cast<vellora::VdfItem*>(&object);
        if (!item)
            return;
        // An object can name several categories and goes into each of them. Indexes outside the
        // list are skipped.
        for (int i = 0; i < item->categoryCount(); ++i) {
            const std::int32_t at = item->categoryAt(i);
            if (at >= 0 && at < static_cast<std::int32_t>(categoryItems_.size()))
                add(*categoryItems_[static_cast<std::size_t>(at)]);
        }
    };
    // Grouping comes first, as it replaces the children. An empty group is not attached and ends
    // with its last reference, so a profile without maps shows no "Maps" folder.
    const auto finish = [&](const ViewItemPtr& group) {
        if (grouped)
            groupByNamePrefix(*group);
        if (group->childCount() > 0)
            parent->addChild(group.get());
    };
    const auto visible = [&](vellora::MetaObject* object, bool applyProfile) {
        return object && !object->isHidden() && (!applyProfile || inProfile(*object, profile));
    };

    {
        ViewItemPtr group(new ViewItemParameterList(fixedName("Channels"), nullptr));
        group->setIcon(namedIcon("parameter.png"));
        for (int i = 0; i < definition->parameterCount(); ++i) {
            vellora::Parameter* parameter = definition->parameterAt(i);
            if (!visible(parameter, true))
                continue;
            // Each channel gets a list entry holding just that channel, while a category collects
            // it through addParameter() instead of receiving a copy of the entry.
            ViewItemPtr entry(new ViewItemParameterList(parameter->displayName(), parameter));
            entry->setIcon(namedIcon("parameter.png"));
            group->addChild(entry.get());
            categoriesOf(*parameter, [&](ViewItemCategory& c) { c.addParameter(parameter); });
        }
        finish(group);
    }
    {
        ViewItemPtr group(new ViewItemOptionsFullList(fixedName("Options")));
        group->setIcon(namedIcon("option.png"));
        for (int i = 0; i < definition->optionCount(); ++i) {
            vellora::Option* option = definition->optionAt(i);
            if (!visible(option, true))
                continue;
            ViewItemPtr entry(new ViewItemOptionSelectionList(option->displayName(), option));
            entry->setIcon(namedIcon("option.png"));
            group->addChild(entry.get());
            categoriesOf(*option, [&](ViewItemCategory& c) { c.addOption(option); });
        }
        finish(group);
    }
    const auto objectGroup = [&](const char* name, const char* groupIcon, int count,
                                 const std::function<vellora::MetaObject*(int)>& at,
                                 bool applyProfile) {
        ViewItemPtr group(new ViewItem(fixedName(name)));
        group->setIcon(namedIcon(groupIcon));
        for (int i = 0; i < count; ++i) {
            vellora::MetaObject* object = at(i);
            if (!visible(object, applyProfile))
                continue;
            ViewItemPtr entry(new ViewItemMetaObject(object->displayName(), object));
            group->addChild(entry.get());
            // An entry has one parent, so the category gets a clone. The temporary pointer lasts
            // only to the end of this statement; addChild() must have taken its own reference by
            // then.
            categoriesOf(*object, [&](ViewItemCategory& c) { c.addChild(entry->clone().get()); });
        }
        finish(group);
    };
    objectGroup(
        "Tables", "table-graph.png", definition->tableCount(),
        [&](int i) { return definition->tableAt(i); }, true);
    objectGroup(
        "Maps", "map-graph.png", definition->mapCount(),
        [&](int i) { return definition->mapAt(i); }, true);
    objectGroup(
        "Channel Tables", "parameter-table.png", definition->parameterTableCount(),
        [&](int i) { return definition->parameterTableAt(i); }, true);
    // Log maps are not filtered by profile: each visible one appears under every profile folder as
    // well as under both "All" folders.
    if (definition->logMapCount() > 0)
        objectGroup(
            "Log Maps", "logmap-graph.png", definition->logMapCount(),
            [&](int i) { return definition->logMapAt(i); }, false);
}

// Sorts depth first from the given entry. The user folder is left out, so its entries keep the
// order the user gave them.
void ViewItemModel::sortTree(AbstractViewItem* entry)
{
    if (!entry || entry == userFolder_.get())
        return;
    entry->sortChildrenQuietly();
    // Generated children are made later; asking for them here would make them.
    if (dynamic_cast<ViewItemMetaObject*>(entry) || dynamic_cast<ViewItemParameterList*>(entry))
        return;
    const ViewItemList children = entry->children();
    for (const ViewItemPtr& child : children)
        sortTree(child.get());
}

// ---------------------------------------------------------------------------
// korr::Model

AbstractViewItem* ViewItemModel::itemAt(const korr::ModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // The private data of an index is the parent entry, not the entry itself: row 2 with folder F
    // means the third child of F. A row past the end, as after a removal, gives null, and callers
    // answer with an empty value.
    auto* node = dynamic_cast<AbstractViewItem*>(index.privateData());
    if (!node || index.row() < 0 || index.row() >= static_cast<int>(node->children().size()))
        return nullptr;
    return node->children()[static_cast<std::size_t>(index.row())].get();
}

korr::gui::wx::Icon ViewItemModel::iconAt(const korr::ModelIndex& index) const
{
    AbstractViewItem* entry = itemAt(index);
    return entry ? entry->icon() : korr::gui::wx::Icon();
}

korr::gui::wx::Icon ViewItemModel::expandedIconAt(const korr::ModelIndex& index) const
{
    AbstractViewItem* entry = itemAt(index);
    return entry ? entry->expandedIcon() : korr::gui::wx::Icon();
}

String ViewItemModel::text(const korr::ModelIndex& index, int role) const
{
    AbstractViewItem* entry = itemAt(index);
    if (!entry)
        return String();
    if (role == korr::DisplayRole)
        return entry->name();
    if (role == korr::SecondTextRole)
        return entry->description();
    return String();
}

// Renaming works only for the display role and on entries flagged CanRename; otherwise nothing
// changes and the result is false.
bool ViewItemModel::setText(const korr::ModelIndex& index, int role, const String& text)
{
    AbstractViewItem* entry = itemAt(index);
    if (role != korr::DisplayRole || !entry || !entry->hasFlag(ViewItemFlag::CanRename))
        return false;
    entry->setName(text);
    emitReset();
    return true;
}

int ViewItemModel::rowCount(const korr::ModelIndex& parent) const
{
    if (!parent.isValid())
        return root_->childCount();
    AbstractViewItem* entry = itemAt(parent);
    return entry ? entry->childCount() : 0;
}

korr::ModelFlags ViewItemModel::flags(const korr::ModelIndex&) const
{
    return korr::kDefaultModelFlags;
}

bool ViewItemModel::hasChildren(const korr::ModelIndex& index) const
{
    // The invisible root reports children even while the tree is empty.
    if (!index.isValid())
        return true;
    AbstractViewItem* entry = itemAt(index);
    return entry && entry->hasChildren();
}

// Tests only that the entry exists, so an entry without children also counts as expandable;
// hasChildren() tells the two apart.
bool ViewItemModel::canExpand(const korr::ModelIndex& index) const
{
    return !index.isValid() || itemAt(index) != nullptr;
}

// The row is not checked here; an index with a row out of range is made all the same, and itemAt()
// gives null for it.
korr::ModelIndex ViewItemModel::index(int row, int column, const korr::ModelIndex& parent) const
{
    AbstractViewItem* node = parent.isValid() ? itemAt(parent) : root_.get();
    if (!node)
        return korr::ModelIndex();
    return korr::ModelIndex(row, column, node);
}

// The private data already is the parent, so what remains is to find its place one level up. For
// an entry at row 3 of folder F, with F at row 1 of the root, the result is row 1 with the root.
// Entries directly under the root have an invalid parent.
korr::ModelIndex ViewItemModel::parent(const korr::ModelIndex& index) const
{
    auto* node = index.isValid() ? dynamic_cast<AbstractViewItem*>(index.privateData()) : nullptr;
    if (!node || node == root_.get() || !node->parent())
        return korr::ModelIndex();
    AbstractViewItem* above = node->parent();
    return korr::ModelIndex(above->indexOf(node), index.column(), above);
}

bool ViewItemModel::isExpanded(const korr::ModelIndex& index) const
{
    AbstractViewItem* entry = itemAt(index);
    return entry && entry->expanded();
}

bool ViewItemModel::expandedState(const korr::ModelIndex& index) const
{
    return isExpanded(index);
}

// Sends no notice: the state is only recorded in the entry.
bool ViewItemModel::setExpandedState(const korr::ModelIndex& index, bool expanded)
{
    AbstractViewItem* entry = itemAt(index);
    if (!entry)
        return false;
    entry->setExpanded(expanded);
    return true;
}

void ViewItemModel::emitReset()
{
    // Set before the hold is tested, so that userFolderContains() collects its objects afresh even
    // when asked while resets are held back.
    userObjectsStale_ = true;
    if (hold_ > 0) {
        resetPending_ = true;
        return;
    }
    korr::Model::emitReset();
}

// During a hold, row notices are dropped and not queued; the reset at the end of the hold replaces
// them. A later replay would name rows that may no longer match.
void ViewItemModel::rowsInsertedUnlessHeld(const korr::ModelIndex& parent, int first, int last)
{
    if (hold_ == 0)
        emitRowsInserted(parent, first, last);
}

void ViewItemModel::rowsRemovedUnlessHeld(const korr::ModelIndex& parent, int first, int last)
{
    if (hold_ == 0)
        emitRowsRemoved(parent, first, last);
}

// ---------------------------------------------------------------------------
// Adding and removing

korr::ModelIndex ViewItemModel::indexOf(AbstractViewItem* entry) const
{
    // The inverse of itemAt(). Null and the root both give the invalid index, which the model
    // reads as the root.
    if (!entry || entry == root_.get())
        return korr::ModelIndex();
    AbstractViewItem* parent = entry->parent() ? entry->parent() : root_.get();
    return korr::ModelIndex(parent->indexOf(entry), 0, parent);
}

AbstractViewItem* ViewItemModel::addFolder(const String& name, AbstractViewItem* parent)
{
    ViewItemPtr folder(new ViewItemFolder(name));
    addItem(folder.get(), parent);
    // The local reference ends with this call, so the folder is returned only if a parent now
    // holds it. When addChild() refuses, the folder is gone and the result is null.
    return folder->parent() ? folder.get() : nullptr;
}

void ViewItemModel::addItem(AbstractViewItem* entry, AbstractViewItem* parent)
{
    if (!entry || !parent || !parent->addChild(entry))
        return;
    // Read after the insertion, because the entry has no row in this parent before it.
    const int row = entry->row();
    rowsInsertedUnlessHeld(indexOf(parent), row, row);
    emitReset();
}

// Adds several entries with one insertion notice. Null entries and those already under the parent
// are skipped, and refused ones are not counted.
void ViewItemModel::addItems(const ViewItemList& entries, AbstractViewItem* parent)
{
    if (!parent)
        return;
    const int before = static_cast<int>(parent->children().size());
    int added = 0;
    for (const ViewItemPtr& entry : entries) {
        if (!entry || entry->parent() == parent)
            continue;
        if (parent->addChild(entry.get()))
            ++added;
    }
    if (added == 0)
        return;
    // The range relies on addChild() appending: with 4 children before and 3 added, rows 4 to 6
    // are reported.
    rowsInsertedUnlessHeld(indexOf(parent), before, before + added - 1);
    emitReset();
}

AbstractViewItem* ViewItemModel::addObjectItem(vellora::MetaObject* object,
                                               AbstractViewItem* parent)
{
    ViewItemPtr entry = MakeViewItemVisitor(this).make(object);
    if (!entry)
        return nullptr;
    addItem(entry.get(), parent);
    return entry.get();
}

// Objects for which the visitor makes no entry are left out, and the others arrive together in one
// notice.
void ViewItemModel::addObjects(const std::vector<vellora::MetaObject*>& objects,
                               AbstractViewItem* parent)
{
    ViewItemList entries;
    const MakeViewItemVisitor make(this);
    for (vellora::MetaObject* object : objects) {
        if (ViewItemPtr entry = make.make(object))
            entries.push_back(entry);
    }
    addItems(entries, parent);
}

AbstractViewItem* ViewItemModel::addUserObject(const String& name, const std::type_info& type,
                                               AbstractViewItem* parent)
{
    // Any missing link (session, manager, model or object) leaves a null that runs down the chain
    // to the single throw below, before the tree has been touched. As the model is found or
    // created, a name already in use leads to another entry for the existing object.
    korr::ISession* session = entrySession();
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    korr::IMetaObjectModel* model = manager ? manager->findOrCreateModel(name, type) : nullptr;
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    if (!object)
        throw korr::Exception(korr::translate(String("Failed to find or create data model")));
    return addObjectItem(object, parent);
}

AbstractViewItem* ViewItemModel::addFunctionObject(const String& name, AbstractViewItem* parent)
{
    return addUserObject(name, typeid(korr::FxObject), parent);
}

AbstractViewItem* ViewItemModel::addUserLogMap(const String& name, AbstractViewItem* parent)
{
    return addUserObject(name, typeid(korr::UserLogMap), parent);
}

void ViewItemModel::removeEntriesOf(vellora::MetaObject* object)
{
    if (!object || !root_)
        return;
    // Collected first: the removals change the lists being walked. An entry
    // that goes takes its children with it.
    std::vector<korr::RCPtr<ViewItemMetaObjectBase>> leaving;
    std::vector<AbstractViewItem*> pending{root_.get()};
    while (!pending.empty()) {
        AbstractViewItem* entry = pending.back();
        pending.pop_back();
        for (const ViewItemPtr& child : entry->children()) {
            // A matching entry is not walked further. The counted references in the list keep each
            // one alive until its turn, even if an earlier removal dropped the last other
            // reference.
            auto* objectEntry = dynamic_cast<ViewItemMetaObjectBase*>(child.get());
            if (objectEntry && objectEntry->object() == object)
                leaving.emplace_back(objectEntry);
            else
                pending.push_back(child.get());
        }
    }
    for (const auto& entry : leaving)
        entry->onObjectRemoved(object);
}

void ViewItemModel::removeItem(AbstractViewItem* entry)
{
    if (!entry || !entry->parent())
        return;
    // The parent may hold the last other reference, so this one keeps the entry alive until the
    // end of the call.
    const ViewItemPtr keep(entry);
    AbstractViewItem* parent = entry->parent();
    // The row and the parent's index are taken before the removal, since afterwards the entry has
    // no place to read them from.
    const int row = entry->row();
    const korr::ModelIndex parentIndex = indexOf(parent);
    parent->removeChild(entry);
    entry->setParentForArchive(nullptr);
    rowsRemovedUnlessHeld(parentIndex, row, row);
    emitReset();
}

// Answers from a sorted list of object pointers, collected again only after a change has marked it
// stale, so repeated questions cost a binary search. The stored pointers are compared and not
// followed.
bool ViewItemModel::userFolderContains(const vellora::MetaObject* object) const
{
    if (!userFolder_)
        return false;
    if (userObjectsStale_) {
        userObjects_.clear();
        std::vector<vellora::MetaObject*> found;
        const std::function<void(const AbstractViewItem&)> walk = [&](const AbstractViewItem& at) {
            for (const ViewItemPtr& child : at.children()) {
                // Every child reports its own objects, and the walk goes down only into user
                // folders. An object found twice does no harm to the search.
                child->collectObjects(found);
                if (child->isUserFolder())
                    walk(*child);
            }
        };
        walk(*userFolder_);
        userObjects_.assign(found.begin(), found.end());
        std::sort(userObjects_.begin(), userObjects_.end());
        userObjectsStale_ = false;
    }
    return std::binary_search(userObjects_.begin(), userObjects_.end(), object);
}

// ---------------------------------------------------------------------------
// User folder only, archive

void ViewItemModel::setShowUserFolderOnly(bool on)
{
    // Switches what hangs under the root: the whole definition folder, or the user folder alone.
    // Without a tree or a session only the flag and its signal change.
    if (on == showUserFolderOnly_)
        return;
    showUserFolderOnly_ = on;
    if (definitionFolder_ && userFolder_ && session_) {
        const int count = root_->childCount();
        if (count > 0) {
            // Both folders survive being taken from the root because the model's members hold
            // references to them.
            root_->clearChildren();
            rowsRemovedUnlessHeld(korr::ModelIndex(), 0, count - 1);
            emitReset();
        }
        if (on) {
            root_->addChild(userFolder_.get());
            // The user folder now stands at the top in place of the definition folder, so it takes
            // over that folder's name and icon; the other branch gives it back its own.
            userFolder_->setIcon(namedIcon("view-explorer.png"));
            userFolder_->setExpandedIcon(namedIcon("view-explorer.png"));
            userFolder_->setName(definitionFolder_->name());
        } else {
            root_->addChild(definitionFolder_.get());
            userFolder_->setIcon(namedIcon("folder.png"));
            userFolder_->setExpandedIcon(namedIcon("folder-expanded.png"));
            userFolder_->setName(fixedName("User"));
            definitionFolder_->addChild(userFolder_.get());
            // Adding the user folder again need not put it back in its former place, so the list
            // is sorted.
            definitionFolder_->sortChildrenQuietly();
        }
        const int now = root_->childCount();
        if (now > 0)
            rowsInsertedUnlessHeld(korr::ModelIndex(), 0, now - 1);
    }
    emitReset();
    showUserFolderOnlyChanged(on);
}

void ViewItemModel::readKeptIntoUserFolder()
{
    if (kept_.empty() || !userFolder_)
        return;
    const String content = kept_.xml();
    // Cleared before the parse, so content that fails to read is not tried again at the next
    // build.
    kept_.clear();
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        // The kept content is a small document of its own, its root "kept".
        archive.readFromString(content);
        // Gives the archive the session in which entries look up the objects they name; it must be
        // in place before the folder is read.
        korr::SessionArchiveScope scope(archive, entrySession());
        korr::ArchiveElement views(L"kept", archive);
        if (!views)
            return;
        {
            korr::ArchiveElement old(L"user", archive);
            if (old)
                userFolder_->serialize(archive);
        }
        korr::ArchiveElement current(L"user_ex", archive);
        if (current)
            userFolder_->serialize(archive);
    } catch (const korr::Exception&) {
        // What was kept came from a layout that read; a part that does not
        // read now is left out.
    }
    // Reading the folder can bring in an archived name, so the fixed one is put back, also after a
    // failed read.
    userFolder_->setName(fixedName("User"));
}

void ViewItemModel::serialize(korr::Archive& archive)
{
    ++hold_;
    struct Release
    {
        // Ends the hold in a destructor, so an exception from the archive still leaves the counter
        // balanced and the views reset.
        ViewItemModel& model;
        ~Release()
        {
            --model.hold_;
            model.resetPending_ = false;
            model.emitReset();
        }
    } release{*this};

    bool on = showUserFolderOnly_;
    if (archive.loading()) {
        // A layout being read starts from "off", so the present setting does not carry over when
        // the attribute is absent.
        on = false;
        if (userFolder_ && userFolder_->childCount() > 0) {
            const int count = userFolder_->childCount();
            const korr::ModelIndex at = indexOf(userFolder_.get());
            // Emptied first, so that the layout's entries replace the present ones instead of
            // joining them.
            userFolder_->clearChildren();
            rowsRemovedUnlessHeld(at, 0, count - 1);
            emitReset();
        }
    }
    korr::transferAttribute(archive, kShowUserFolderOnly, on);
    if (!userFolder_) {
        // No tree holds the user's entries: keep what was read as it is.
        if (archive.loading())
            kept_.read(archive);
        else
            kept_.write(archive);
    } else if (!archive.binary()) {
        // The name depends on the mode, "User" or that of the definition folder, so the present
        // one is kept across the read and put back afterwards.
        const String name = userFolder_->name();
        if (archive.loading()) {
            // The element "user" is only read, never written: saving uses "user_ex" alone. A
            // layout that has both puts the content of both into the folder.
            korr::ArchiveElement old(L"user", archive);
            if (old)
                userFolder_->serialize(archive);
        }
        korr::ArchiveElement current(L"user_ex", archive);
        if (current)
            userFolder_->serialize(archive);
        if (archive.loading())
            userFolder_->AbstractViewItem::setName(name);
    }
    if (archive.loading()) {
        // Comes after the name is put back, because the switch can rename the folder and that name
        // would otherwise be overwritten.
        setShowUserFolderOnly(on);
    }
}

} // namespace txcore
