/*
 * Turns calibration objects into entries of the view explorer and opens the views behind them.
 * MakeViewItemVisitor chooses the entry kind for an object. Entries for a single object generate
 * their child views on the first childCount call and hand them to ViewItemModel, which announces
 * the new rows. Entries for user objects also connect to the object's signals, so names stay equal
 * in both directions. The lists hold several parameters or options, and use just those still alive
 * whenever they are shown, saved or dragged. Every view is opened through viewCatalogueHost, and
 * without a host nothing opens.
 */
#include "app/view_catalogue/ViewItemObjects.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/calmodel/UserLogMap.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/ComponentDragData.h"

#include <string>

namespace txcore {

namespace {

using korr::String;

// Keys under which the two lists put their object names into drag data; a drop target has to ask
// for exactly the same text.
const char* const kParameterFormat = "{010B3E9C-35B5-46ee-BE6B-C8B26915C893}";
const char* const kOptionFormat = "{D162E97F-8C18-43e0-B296-1111770E0065}";

korr::gui::wx::Icon iconNamed(const char* name)
{
    return catalogueIcon(name);
}

String viewName(const char* text)
{
    return korr::translate(String(text));
}

// Kind needs a constructor taking a name and an object. The name passed in is the untranslated
// text, and viewName translates it here.
template <class Kind>
ViewItemPtr child(const char* name, vellora::MetaObject* object)
{
    return ViewItemPtr(new Kind(viewName(name), object));
}

// False for null. The icon, child and entry choices below ask this before the as...() calls, so a
// function object is treated as a function even if it also answers to one of those.
bool isFunctionObject(vellora::MetaObject* object)
{
    return dynamic_cast<korr::FxObject*>(object) != nullptr;
}

// The views of a table-like or map-like object.
void tableChildren(ViewItemList& list, vellora::MetaObject* object)
{
    list.push_back(child<ViewItemGraph>("Graph", object));
    list.push_back(child<ViewItemGrid>("Grid", object));
}

// Order matters, because it becomes the row order: Graph 0, Grid 1, Site Target 2, Slice 3.
void mapChildren(ViewItemList& list, vellora::MetaObject* object)
{
    tableChildren(list, object);
    list.push_back(child<ViewItemMapSiteTarget>("Site Target", object));
    list.push_back(child<ViewItemSlice>("Slice", object));
}

String displayNameOf(vellora::MetaObject* object)
{
    return object ? object->displayName() : String();
}

} // namespace

// ---------------------------------------------------------------------------
// ViewItemMetaObject

const char* ViewItemMetaObject::defaultIconName(vellora::MetaObject* object)
{
    // "No icon" is an empty string, never null, so callers can test the first character directly.
    // createView also relies on this answer to tell whether an object has a default view.
    if (!object)
        return "";
    if (isFunctionObject(object))
        return "fxmap-graph.png";
    if (object->asParameter())
        return "parameter.png";
    if (object->asOption())
        return "option.png";
    if (object->asTable())
        return "table-graph.png";
    if (object->asMap())
        return "map-graph.png";
    if (object->asParameterTable())
        return "parameter-table.png";
    if (object->asLogMap())
        return "logmap-graph.png";
    return "";
}

// Picks the icon on first use and stores it in the entry, hence the const_cast. An object without
// a default icon stores nothing and is looked up again on the next call.
korr::gui::wx::Icon ViewItemMetaObject::icon() const
{
    if (storedIcon().isEmpty()) {
        const char* name = defaultIconName(object());
        if (*name)
            const_cast<ViewItemMetaObject*>(this)->setIcon(iconNamed(name));
    }
    return storedIcon();
}

// The first call generates the children, so merely counting rows can change the tree and announce
// insertions.
int ViewItemMetaObject::childCount() const
{
    if (!populated_)
        const_cast<ViewItemMetaObject*>(this)->createChildren();
    return static_cast<int>(children().size());
}

// Answers true before the children exist, without generating them, so a collapsed entry can offer
// to expand at no cost. A function with three axes therefore says true at first, and false once
// childCount has found no views for it.
bool ViewItemMetaObject::hasChildren() const
{
    return !populated_ || !children().empty();
}

// Makes the view entries for an object without attaching them; createChildren gives them their
// parent. A null object, a plain option or a function with neither one nor two axes gets an empty
// list.
ViewItemList ViewItemMetaObject::makeChildren(vellora::MetaObject* target) const
{
    ViewItemList list;
    if (!target)
        return list;
    if (isFunctionObject(target)) {
        const int axes = target->axisCount();
        if (axes == 1)
            tableChildren(list, target);
        else if (axes == 2)
            mapChildren(list, target);
    } else if (target->asParameter()) {
        list.push_back(child<ViewItemBarGauge>("Bar Gauge", target));
        list.push_back(child<ViewItemNumberGauge>("Number Gauge", target));
        list.push_back(child<ViewItemScope>("Scope", target));
        list.push_back(child<ViewItemTachoGauge>("Tacho", target));
    } else if (target->asTable() || target->asParameterTable()) {
        tableChildren(list, target);
    } else if (target->asMap()) {
        mapChildren(list, target);
    } else if (vellora::LogMap* logMap = target->asLogMap()) {
        // A log map ends up with eight entries: the controller, the four map views and the three
        // target views.
        list.push_back(child<ViewItemLogMapControlView>("Controller", target));
        mapChildren(list, target);
        // The last three entries refer to the log map's target object, not to the log map itself,
        // so they show the target's data.
        vellora::MetaObject* goal = &logMap->target();
        list.push_back(child<ViewItemGraph>("Target Graph", goal));
        list.push_back(child<ViewItemGrid>("Target Grid", goal));
        list.push_back(child<ViewItemSlice>("Target Slice", goal));
    }
    return list;
}

void ViewItemMetaObject::createChildren()
{
    // Set before any row changes: a listener that asks for childCount during the notifications
    // below would otherwise start generating the children a second time.
    populated_ = true;
    ViewItemModel* model = catalogueModel();
    if (!children().empty()) {
        if (model) {
            // The count is taken before clearing, since the children are gone when the removal is
            // announced. Four children are reported as rows 0 to 3.
            const int count = static_cast<int>(children().size());
            const korr::ModelIndex at = model->indexOf(this);
            clearChildren();
            model->emitRowsRemoved(at, 0, count - 1);
        } else {
            clearChildren();
        }
    }
    if (model)
        model->addItems(makeChildren(object()), this);
}

// A parameter or option opens as a list holding just that object, any other known kind as a graph.
// Gives null when the object is gone, no host is set, the kind has no default view or no model can
// be had.
DockComponent* ViewItemMetaObject::createView(korr::ISession* session, IWorkPage* page)
{
    vellora::MetaObject* target = object();
    IViewCatalogueHost* host = viewCatalogueHost();
    if (!target || !host)
        return nullptr;
    if (vellora::Parameter* parameter = target->asParameter())
        return host->createChannelList(session, page, viewName("Channels"), {parameter});
    if (vellora::Option* option = target->asOption())
        return host->createOptionList(session, page, viewName("Options"), {option});
    // The icon name serves as the test for a kind that can be shown as a graph.
    if (!*defaultIconName(target))
        return nullptr;
    CatalogueViewArgs args;
    args.session = session;
    args.page = page;
    args.object = target;
    args.model = objectModel(session);
    if (!args.model)
        return nullptr;
    return host->createView(CatalogueViewKind::Graph, args);
}

// ---------------------------------------------------------------------------
// The user's objects

ViewItemFxObject::ViewItemFxObject(const String& name, vellora::MetaObject* object)
    : ViewItemMetaObject(name, object)
{
    watchObject();
}

// The signal connections are not copied, because their handlers capture the entry they were made
// for. The copy has to connect itself, or it would miss renames.
ViewItemFxObject::ViewItemFxObject(const ViewItemFxObject& other) : ViewItemMetaObject(other)
{
    watchObject();
}

// The handlers hold a bare this, so they are cut off before the rest of the entry is destroyed.
ViewItemFxObject::~ViewItemFxObject()
{
    renamed_.disconnect();
    changed_.disconnect();
}

ViewItemPtr ViewItemFxObject::clone() const
{
    return ViewItemPtr(new ViewItemFxObject(*this));
}

// May be called repeatedly: the old connections go first, so an entry whose object was replaced by
// loading no longer follows the former one. If the object is not a function, nothing is connected.
void ViewItemFxObject::watchObject()
{
    renamed_.disconnect();
    changed_.disconnect();
    auto* fx = dynamic_cast<korr::FxObject*>(object());
    if (!fx)
        return;
    // Calls the base setName on purpose. The override of this class would pass the name on to the
    // object that has just announced it.
    renamed_ = fx->nameChanged.connect([this] {
        if (vellora::MetaObject* target = object())
            AbstractViewItem::setName(target->displayName());
    });
    changed_ = fx->changed.connect([this] { onChanged(); });
}

// Brings the object's data model up to date, then the views offered. When a function goes from one
// axis to two, an already generated Graph and Grid are removed and Graph, Grid, Site Target and
// Slice take their place. Children not generated yet stay that way, and are made from the new axes
// when first counted.
void ViewItemFxObject::onChanged()
{
    // An entry outside a catalogue has no session to offer, so objectModel is asked with null.
    ViewItemModel* catalogue = catalogueModel();
    if (korr::IMetaObjectModel* model =
            objectModel(catalogue ? catalogue->entrySession() : nullptr)) {
        model->updateRanges();
        model->refreshValues();
    }
    // A function whose axes changed offers other views: the generated
    // children follow when they were generated before.
    if (populated())
        createChildren();
}

void ViewItemFxObject::defineProperties(korr::PropertyModel& model)
{
    ViewItemMetaObject::defineProperties(model);
    korr::PropertyCategory* category =
        model.findOrAddCategory(String("item"), korr::translate(String("Item")));
    // The property may outlive the entry, so its accessors hold a guarded pointer and look the
    // function up on each call. Once either is gone, reading gives an empty script and writing
    // does nothing.
    const korr::GuardedPtr<AbstractViewItem> self(this);
    const auto function = [self]() -> korr::FxObject* {
        return self ? dynamic_cast<korr::FxObject*>(self->object()) : nullptr;
    };
    auto getter = [function]() {
        korr::FxObject* fx = function();
        return fx ? fx->script() : String();
    };
    // Text equal to the current script is dropped, so confirming an edit without changes does not
    // set the script again.
    auto setter = [function](const String& text) {
        if (korr::FxObject* fx = function())
            if (fx->script() != text)
                fx->setScript(text);
    };
    using Script = korr::Property2<korr::PropertyAccessor<decltype(getter), decltype(setter)>,
                                   korr::StringPropertyPolicy>;
    model.addProperty(new Script(korr::StringPropertyPolicy(),
                                 korr::describeProperty(String("Script"), String(), String()),
                                 getter, setter),
                      category);
}

// Renames the entry first, then the object. The object's nameChanged comes back through the
// handler in watchObject, which sets just the entry's name, so the two do not call each other
// endlessly.
void ViewItemFxObject::setName(const String& name)
{
    AbstractViewItem::setName(name);
    if (vellora::MetaObject* target = object()) {
        if (target->displayName() != name)
            target->setName(name);
    }
}

void ViewItemFxObject::serialize(korr::Archive& archive)
{
    // The base restores the object while loading, so the signals can be connected only afterwards.
    ViewItemMetaObject::serialize(archive);
    if (archive.loading())
        watchObject();
}

ViewItemUserLogMapObject::ViewItemUserLogMapObject(const String& name, vellora::MetaObject* object)
    : ViewItemMetaObject(name, object)
{
    watchObject();
}

ViewItemUserLogMapObject::ViewItemUserLogMapObject(const ViewItemUserLogMapObject& other)
    : ViewItemMetaObject(other)
{
    watchObject();
}

ViewItemUserLogMapObject::~ViewItemUserLogMapObject()
{
    renamed_.disconnect();
}

ViewItemPtr ViewItemUserLogMapObject::clone() const
{
    return ViewItemPtr(new ViewItemUserLogMapObject(*this));
}

// Follows the name alone; unlike the function entry, this one does not regenerate its children
// when the object changes.
void ViewItemUserLogMapObject::watchObject()
{
    renamed_.disconnect();
    auto* logMap = dynamic_cast<korr::UserLogMap*>(object());
    if (!logMap)
        return;
    renamed_ = logMap->nameChanged.connect([this] {
        if (vellora::MetaObject* target = object())
            AbstractViewItem::setName(target->displayName());
    });
}

void ViewItemUserLogMapObject::setName(const String& name)
{
    AbstractViewItem::setName(name);
    if (vellora::MetaObject* target = object()) {
        if (target->displayName() != name)
            target->setName(name);
    }
}

void ViewItemUserLogMapObject::serialize(korr::Archive& archive)
{
    ViewItemMetaObject::serialize(archive);
    if (archive.loading()) {
        watchObject();
        // Needs the object that the base has just loaded, so it cannot come earlier.
        holdModel(korr::sessionFromArchive(archive));
    }
}

// Asks the model manager for the object's model and discards the result; the request itself is the
// purpose. Without an object, session or manager nothing happens.
void ViewItemUserLogMapObject::holdModel(korr::ISession* session) const
{
    vellora::MetaObject* target = object();
    if (target && session && session->modelManager())
        (void)session->modelManager()->modelFor(target);
}

// ---------------------------------------------------------------------------
// The lists

bool ViewItemObjectList::refersTo(const vellora::MetaObject* target) const
{
    if (!target)
        return false;
    // The entry's own object counts as well as the listed ones, since an option list can have
    // both.
    if (object() == target)
        return true;
    for (const auto& held : objects_) {
        if (held.get() == target)
            return true;
    }
    return false;
}

// Appends to out without clearing it, so a caller can gather the objects of several entries in one
// vector.
void ViewItemObjectList::collectObjects(std::vector<vellora::MetaObject*>& out) const
{
    for (vellora::MetaObject* live : liveObjects())
        out.push_back(live);
}

// Leaves out objects that no longer exist and keeps the order of the rest, so the result can be
// shorter than objects_. The pointers are bare: fetch a new list for each use instead of keeping
// one.
std::vector<vellora::MetaObject*> ViewItemObjectList::liveObjects() const
{
    std::vector<vellora::MetaObject*> out;
    for (const auto& held : objects_) {
        if (vellora::MetaObject* live = held.get())
            out.push_back(live);
    }
    return out;
}

std::vector<String> ViewItemObjectList::objectNames() const
{
    std::vector<String> names;
    for (vellora::MetaObject* live : liveObjects())
        names.push_back(live->displayName());
    return names;
}

// Null is ruled out before accepts, whose implementations here dereference the object. Objects of
// the wrong kind are silently ignored, and one that is already listed is added again.
void ViewItemObjectList::appendObject(vellora::MetaObject* target)
{
    if (target && accepts(target))
        objects_.emplace_back(target);
}

void ViewItemObjectList::appendObjectsOf(const ViewItemObjectList& other)
{
    // Walks a separate vector, so appending to objects_ is harmless even when other is this same
    // list.
    for (vellora::MetaObject* live : other.liveObjects())
        appendObject(live);
}

vellora::MetaObject* ViewItemObjectList::findObject(korr::ISession* session, const String& name,
                                                    const String& className) const
{
    if (!session || !session->modelManager() || name.empty())
        return nullptr;
    return session->modelManager()->findObject(name, className);
}

void ViewItemObjectList::serialize(korr::Archive& archive)
{
    // Object references go into non-binary archives only; a binary one gets just what
    // serializeEntry writes.
    if (!archive.binary()) {
        korr::ArchiveElement element(L"objects", archive);
        if (element) {
            if (archive.loading()) {
                korr::ISession* session = korr::sessionFromArchive(archive);
                // Counts elements read, not objects found, so entries that cannot be resolved use
                // up the limit too.
                int read = 0;
                for (korr::ArchiveElementIterator it(L"object", archive); it.next();) {
                    // As many objects as one archive may give entries.
                    if (++read > kMaxArchivedEntries)
                        break;
                    String className;
                    String name;
                    korr::transferAttribute(archive, L"class", className);
                    korr::transferAttribute(archive, L"name", name);
                    // An object that is missing or of the wrong kind is reported and skipped, and
                    // loading goes on with the next one.
                    vellora::MetaObject* found = findObject(session, name, className);
                    if (found && accepts(found))
                        appendObject(found);
                    else
                        archive.report(
                            String(korr::translate("Failed to locate object '%1' of type '%2'"))
                                .arg(name)
                                .arg(className));
                }
                // Loading fills the list through appendObject, which does not touch object(). An
                // option list of one must also name that option as its own object, as addOption
                // does.
                if (objects_.size() == 1 && dynamic_cast<ViewItemOptionSelectionList*>(this))
                    setObject(objects_.front().get());
            } else {
                // Only living objects are written, so an object deleted during the session
                // disappears from the archive at the next save.
                for (vellora::MetaObject* live : liveObjects()) {
                    korr::ArchiveElement item(L"object", archive);
                    // Class and name together are the key that findObject looks up on loading;
                    // both sides have to use the same texts.
                    String className = ViewItemMetaObjectBase::objectClassText(*live);
                    String name = ViewItemMetaObjectBase::objectNameText(*live);
                    korr::transferAttribute(archive, L"class", className);
                    korr::transferAttribute(archive, L"name", name);
                }
            }
        }
    }
    serializeEntry(archive);
}

ViewItemParameterList::ViewItemParameterList(const String& name, vellora::Parameter* parameter)
    : ViewItemObjectList(name)
{
    // Done in this constructor rather than in the base: appendObject calls the virtual accepts,
    // which reaches this class's version only once the base is complete.
    appendObject(parameter);
}

bool ViewItemParameterList::accepts(vellora::MetaObject* target) const
{
    return target->asParameter() != nullptr;
}

void ViewItemParameterList::addParameter(vellora::Parameter* parameter)
{
    appendObject(parameter);
}

std::vector<vellora::Parameter*> ViewItemParameterList::parameters() const
{
    std::vector<vellora::Parameter*> out;
    for (vellora::MetaObject* live : liveObjects())
        out.push_back(live->asParameter());
    // Holds no nulls, because appendObject lets in only objects for which asParameter gives a
    // result.
    return out;
}

bool ViewItemParameterList::canMergeWith(const AbstractViewItem* other) const
{
    return dynamic_cast<const ViewItemParameterList*>(other) != nullptr;
}

// Takes over the other list's living objects and leaves that list unchanged; what becomes of it is
// up to the caller. False means it was of another kind and nothing was done.
bool ViewItemParameterList::mergeWith(AbstractViewItem* other)
{
    auto* list = dynamic_cast<ViewItemParameterList*>(other);
    if (!list)
        return false;
    appendObjectsOf(*list);
    return true;
}

korr::gui::wx::Icon ViewItemParameterList::icon() const
{
    return storedIcon().isEmpty() ? iconNamed("parameter.png") : storedIcon();
}

int ViewItemParameterList::childCount() const
{
    if (!populated_)
        const_cast<ViewItemParameterList*>(this)->createChildren();
    return static_cast<int>(children().size());
}

// Before the children are generated, a list of one parameter promises some because it will get the
// gauges, while a list of three promises none.
bool ViewItemParameterList::hasChildren() const
{
    if (populated_)
        return !children().empty();
    return !children().empty() || objectCount() == 1;
}

void ViewItemParameterList::createChildren()
{
    populated_ = true;
    const std::vector<vellora::MetaObject*> live = liveObjects();
    // The gauges show a single parameter, so a list of none or several gets no children. Existing
    // children are kept, whereas ViewItemMetaObject replaces them.
    if (live.size() != 1 || !children().empty())
        return;
    ViewItemModel* model = catalogueModel();
    if (!model)
        return;
    vellora::MetaObject* parameter = live.front();
    model->addItems({child<ViewItemBarGauge>("Bar Gauge", parameter),
                     child<ViewItemNumberGauge>("Number Gauge", parameter),
                     child<ViewItemScope>("Scope", parameter),
                     child<ViewItemTachoGauge>("Tacho", parameter)},
                    this);
}

namespace {

// The title of a list's view: its own, else for a list of one object the
// name of the default view of that object's kind.
String listTitle(const ViewItemObjectList& list, std::size_t count, const char* single)
{
    // An empty title is returned as it is when the list holds no object or more than one.
    if (!list.viewTitle().empty() || count != 1)
        return list.viewTitle();
    return viewName(single);
}

} // namespace

DockComponent* ViewItemParameterList::createView(korr::ISession* session, IWorkPage* page)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    // Fetched once, so the count that decides the title matches the parameters shown.
    const std::vector<vellora::Parameter*> shown = parameters();
    return host ? host->createChannelList(session, page, listTitle(*this, shown.size(), "Channels"),
                                          shown)
                : nullptr;
}

void ViewItemParameterList::addDragData(korr::gui::wx::ComponentDragData& data) const
{
    // Just the display names travel with the drag, no pointers, so the receiver has to find the
    // objects by name.
    data.addNames(kParameterFormat, objectNames());
}

ViewItemOptionSelectionList::ViewItemOptionSelectionList(const String& name,
                                                         vellora::Option* option)
    : ViewItemObjectList(name)
{
    addOption(option);
}

bool ViewItemOptionSelectionList::accepts(vellora::MetaObject* target) const
{
    return target->asOption() != nullptr;
}

// Keeps object() in step with the list: with one option it is that option, and adding a second
// resets it to null, as no single object stands for the entry any more.
void ViewItemOptionSelectionList::addOption(vellora::Option* option)
{
    appendObject(option);
    const std::vector<vellora::MetaObject*> live = liveObjects();
    setObject(live.size() == 1 ? live.front() : nullptr);
}

std::vector<vellora::Option*> ViewItemOptionSelectionList::options() const
{
    std::vector<vellora::Option*> out;
    for (vellora::MetaObject* live : liveObjects())
        out.push_back(live->asOption());
    return out;
}

bool ViewItemOptionSelectionList::canMergeWith(const AbstractViewItem* other) const
{
    return dynamic_cast<const ViewItemOptionSelectionList*>(other) != nullptr;
}

bool ViewItemOptionSelectionList::mergeWith(AbstractViewItem* other)
{
    auto* list = dynamic_cast<ViewItemOptionSelectionList*>(other);
    if (!list)
        return false;
    appendObjectsOf(*list);
    return true;
}

korr::gui::wx::Icon ViewItemOptionSelectionList::icon() const
{
    return storedIcon().isEmpty() ? iconNamed("option.png") : storedIcon();
}

// With two or more options, gives one line for each with its name, text and units, and no line
// break at the end. Shorter lists use the ordinary description.
String ViewItemOptionSelectionList::description() const
{
    const std::vector<vellora::MetaObject*> live = liveObjects();
    if (live.size() <= 1)
        return AbstractViewItem::description();
    String text;
    for (vellora::MetaObject* option : live) {
        if (!text.empty())
            text += "\n";
        text += String("%0: %1 %2")
                    .arg(option->text(vellora::MetaObject::TextKind::DisplayName))
                    .arg(option->getText(0))
                    .arg(option->units());
    }
    return text;
}

DockComponent* ViewItemOptionSelectionList::createView(korr::ISession* session, IWorkPage* page)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    const std::vector<vellora::Option*> shown = options();
    return host ? host->createOptionList(session, page, listTitle(*this, shown.size(), "Options"),
                                         shown)
                : nullptr;
}

void ViewItemOptionSelectionList::addDragData(korr::gui::wx::ComponentDragData& data) const
{
    data.addNames(kOptionFormat, objectNames());
}

// ---------------------------------------------------------------------------
// ViewItemCategory

ViewItemCategory::ViewItemCategory(const ViewItemCategory& other) : AbstractViewItemFolder(other)
{
    // The copy's lists are its own copies of the original's, at the same rows.
    const auto own = [this](const AbstractViewItem* list) -> AbstractViewItem* {
        // The original's row finds the matching child of the copy. If the original has no such
        // list, the row is -1 and the result null, so the copy makes a new list when an object is
        // first added.
        const int at = list ? list->row() : -1;
        return at >= 0 ? childAt(at).get() : nullptr;
    };
    channelList_ = dynamic_cast<ViewItemParameterList*>(own(other.channelList_.get()));
    optionList_ = dynamic_cast<ViewItemOptionSelectionList*>(own(other.optionList_.get()));
}

ViewItemPtr ViewItemCategory::clone() const
{
    return ViewItemPtr(new ViewItemCategory(*this));
}

// The list is made with the first parameter, so a category without parameters shows no "Channels"
// entry; later parameters join the same list.
void ViewItemCategory::addParameter(vellora::Parameter* parameter)
{
    if (ViewItemParameterList* list = channelList_.get()) {
        list->addParameter(parameter);
        return;
    }
    auto* list = new ViewItemParameterList(viewName("Channels"), parameter);
    // Owns the new list until addChild has taken it, so it is not leaked if a call in between
    // throws.
    const ViewItemPtr keep(list);
    list->setIcon(iconNamed("parameter.png"));
    // Uses the category's name as it is now: a category "Fuel" gives "Channels: Fuel" before
    // translation.
    list->setViewTitle(viewName("Channels: ") + name());
    channelList_ = list;
    addChild(list);
}

// Works like addParameter, with a list of its own for the options.
void ViewItemCategory::addOption(vellora::Option* option)
{
    if (ViewItemOptionSelectionList* list = optionList_.get()) {
        list->addOption(option);
        return;
    }
    auto* list = new ViewItemOptionSelectionList(viewName("Options"), option);
    const ViewItemPtr keep(list);
    list->setIcon(iconNamed("option.png"));
    list->setViewTitle(viewName("Options: ") + name());
    optionList_ = list;
    addChild(list);
}

DockComponent* ViewItemCategory::createView(korr::ISession* session, IWorkPage* page)
{
    DockComponent* options = optionList_ ? optionList_->createView(session, page) : nullptr;
    // Opening the second view may run code that closes the first, so the first window is guarded
    // and tested again before use.
    const korr::GuardedPtr<DockComponent> optionWindow(options);
    DockComponent* channels = channelList_ ? channelList_->createView(session, page) : nullptr;
    IViewCatalogueHost* host = viewCatalogueHost();
    // With both views open they share one tabbed place and the options window is returned.
    // Otherwise the result is whichever view exists, or null.
    if (optionWindow && channels && host) {
        host->addAsTab(optionWindow.get(), channels);
        return optionWindow.get();
    }
    return optionWindow ? optionWindow.get() : channels;
}

// ---------------------------------------------------------------------------
// MakeViewItemVisitor

ViewItemPtr MakeViewItemVisitor::make(vellora::MetaObject* object) const
{
    if (!object)
        return nullptr;
    const String name = displayNameOf(object);
    // The user's own kinds are tested first, because the general branches below would give them
    // entries that do not follow renames.
    if (isFunctionObject(object))
        return ViewItemPtr(new ViewItemFxObject(name, object));
    if (dynamic_cast<korr::UserLogMap*>(object)) {
        auto* entry = new ViewItemUserLogMapObject(name, object);
        // Takes ownership before holdModel runs, so the entry is freed if that call throws.
        const ViewItemPtr made(entry);
        entry->holdModel(catalogue_ ? catalogue_->entrySession() : nullptr);
        return made;
    }
    // A single parameter becomes a list of one, which lets other parameters be merged into it
    // later.
    if (vellora::Parameter* parameter = object->asParameter())
        return ViewItemPtr(new ViewItemParameterList(name, parameter));
    if (vellora::Option* option = object->asOption())
        return ViewItemPtr(new ViewItemOptionSelectionList(name, option));
    if (object->asTable() || object->asMap() || object->asParameterTable() || object->asLogMap())
        return ViewItemPtr(new ViewItemMetaObject(name, object));
    // Objects of any other kind get no entry, so callers have to expect null here as well as for a
    // null object.
    return nullptr;
}

} // namespace txcore
