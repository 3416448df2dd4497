/*
 * Gives the catalogue's entry kinds their icons, views, object links and archive names. One table,
 * indexed by kind, supplies the fixed icons to two class templates, whose createView fills an
 * argument record and leaves making and docking the window to the installed host. Entries that
 * stand for an object archive it as a class and a name and look it up again through the archive's
 * session on reading. Registration has to run before a layout is read, since child entries are
 * created by their registered names.
 */
#include "app/view_catalogue/ViewItemKinds.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/ViewItemObjects.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/LoadIcon.h"

#include <array>
#include <string>

namespace txcore {

namespace {

using korr::String;

// The rows must stand in the order of CatalogueViewKind, because the lookup uses the enum value as
// the index and never compares the first column. A kind inserted in the middle of the enum needs
// its row at the same place, or the kinds after it get their neighbour's icon.
constexpr std::array<CatalogueKindInfo, 26> kKinds{{
    {CatalogueViewKind::AspectSelector, "ViewItemAspectSelector", "Aspect Selector", "aspect.png"},
    {CatalogueViewKind::Audit, "ViewItemAudit", "Audit", "audit.png"},
    {CatalogueViewKind::Button, "ViewItemButton", "Button", "button.png"},
    {CatalogueViewKind::CheckBox, "ViewItemCheckBox", "Check Box", "checkbox.png"},
    {CatalogueViewKind::RadioButton, "ViewItemRadioButton", "Radio Button", "radio-checked.png"},
    {CatalogueViewKind::ToggleButton, "ViewItemToggleButton", "Toggle Button", "toggle-button.png"},
    {CatalogueViewKind::Dial, "ViewItemPot", "Dial", "potbox.png"},
    {CatalogueViewKind::GroupPanel, "ViewItemGroupPanel", "Group", "gauge-group.png"},
    {CatalogueViewKind::Image, "ViewItemImage", "Image", "gauge-image.png"},
    {CatalogueViewKind::Label, "ViewItemLabel", "Label", "gauge-text.png"},
    {CatalogueViewKind::Media, "ViewItemMedia", "Media", "play.png"},
    {CatalogueViewKind::Notes, "ViewItemNotes", "Notes", "notes.png"},
    {CatalogueViewKind::NumberEdit, "ViewItemNumberEdit", "Number Edit", "numberedit.png"},
    {CatalogueViewKind::OptionEditor, "ViewItemOptionEditor", "Option Editor", "option.png"},
    {CatalogueViewKind::OptionsFullList, "ViewItemOptionsFullList", "Options Full List",
     "options-all.png"},
    {CatalogueViewKind::Sequencer, "ViewItemSequencer", "Sequencer", "sequencer.png"},
    {CatalogueViewKind::SignalGenerator, "ViewItemSignalGenerator", "Signal Generator",
     "generator.png"},
    {CatalogueViewKind::TachoGauge, "ViewItemTachoGauge", "Tacho", "gauge-needle.png"},
    {CatalogueViewKind::BarGauge, "ViewItemBarGauge", "Bar Gauge", "gauge-bar.png"},
    {CatalogueViewKind::NumberGauge, "ViewItemNumberGauge", "Number Gauge", "gauge-value.png"},
    {CatalogueViewKind::Scope, "ViewItemScope", "Scope", "scope.png"},
    {CatalogueViewKind::Graph, "ViewItemGraph", "Graph", "map-graph.png"},
    {CatalogueViewKind::Grid, "ViewItemGrid", "Grid", "map-grid.png"},
    {CatalogueViewKind::Slice, "ViewItemSlice", "Slice", "map-slice.png"},
    {CatalogueViewKind::SiteTarget, "ViewItemMapSiteTarget", "Site Target", "map-target.png"},
    {CatalogueViewKind::LogMapControl, "ViewItemLogMapControlView", "Controller",
     "logmap-grid.png"},
}};

// The fixed icons, each loaded once.
korr::gui::wx::Icon fixedIcon(const char* name)
{
    // Looked up on every call and not kept here, as an icon refers to an image collection the
    // program may replace.
    return catalogueIcon(name);
}

} // namespace

// Not range-checked, so the kind must be one of the enumerators: AspectSelector reads row 0,
// TachoGauge row 17 and LogMapControl the last, 25.
const CatalogueKindInfo& catalogueKindInfo(CatalogueViewKind kind)
{
    return kKinds[static_cast<std::size_t>(kind)];
}

// ---------------------------------------------------------------------------
// ViewItemMetaObjectBase

ViewItemMetaObjectBase::ViewItemMetaObjectBase() = default;

ViewItemMetaObjectBase::ViewItemMetaObjectBase(const String& name, vellora::MetaObject* object)
    : AbstractViewItem(name)
{
    setObject(object);
}

// The base copy takes over the object pointer and clones the children, so the copy stands for the
// same object, which neither entry owns.
ViewItemMetaObjectBase::ViewItemMetaObjectBase(const ViewItemMetaObjectBase& other) = default;

ViewItemMetaObjectBase::~ViewItemMetaObjectBase() = default;

void ViewItemMetaObjectBase::onObjectRemoved(vellora::MetaObject* gone)
{
    // object() gives null once the object is gone, so the notice has an effect only while the
    // guarded pointer still holds it. Notices about other objects end here.
    if (!gone || object() != gone)
        return;
    // Removal can drop the parent's reference, perhaps the last one. This local reference keeps
    // the entry alive until the function returns.
    const ViewItemPtr keep(this);
    // An entry outside a catalogue, such as a copy in the clipboard, has no model and is left as
    // it is.
    if (ViewItemModel* model = catalogueModel())
        model->removeItem(this);
}

// Gives 0 without a living object, which callers can't tell from an object that has no axes.
int ViewItemMetaObjectBase::objectAxisCount() const
{
    vellora::MetaObject* target = object();
    return target ? target->axisCount() : 0;
}

String ViewItemMetaObjectBase::objectClassText(const vellora::MetaObject& object)
{
    // The result is also what serialize writes as the class and later passes to the lookup, so a
    // change here affects finding the objects of saved layouts.
    const String text = object.text(vellora::MetaObject::TextKind::TypeName);
    return text.empty() ? korr::kindNameOf(&object) : text;
}

String ViewItemMetaObjectBase::objectNameText(const vellora::MetaObject& object)
{
    return object.text(vellora::MetaObject::TextKind::Name);
}

vellora::MetaObject* ViewItemMetaObjectBase::findObject(korr::ISession* session, const String& name,
                                                        const String& className) const
{
    // An empty name is refused before the search, so an entry archived without an object finds
    // none on reading. An empty class name is passed on to the model manager.
    if (!session || !session->modelManager() || name.empty())
        return nullptr;
    return session->modelManager()->findObject(name, className);
}

void ViewItemMetaObjectBase::serialize(korr::Archive& archive)
{
    {
        korr::ArchiveElement element(L"object", archive);
        // A text archive without the "object" element skips the block, and the entry keeps the
        // object it had. A binary archive always goes in, because both strings are a fixed part of
        // its sequence.
        if (element || archive.binary()) {
            String className;
            String name;
            // Without a living object both strings are written empty, which keeps the sequence of
            // a binary archive intact.
            if (!archive.loading()) {
                if (vellora::MetaObject* target = object()) {
                    className = objectClassText(*target);
                    name = objectNameText(*target);
                }
            }
            // Class comes before name in both directions. Binary values carry no names, so
            // swapping the calls on one side would exchange the two strings.
            if (archive.binary()) {
                korr::transfer(archive, className);
                korr::transfer(archive, name);
            } else {
                korr::transferAttribute(archive, L"class", className);
                korr::transferAttribute(archive, L"name", name);
            }
            if (archive.loading()) {
                vellora::MetaObject* found =
                    findObject(korr::sessionFromArchive(archive), name, className);
                // A failed lookup clears the object and is reported, but the entry stays and goes
                // on to read its name, flags, icons and children.
                setObject(found);
                if (!found)
                    archive.report(
                        String(korr::translate("Failed to locate object '%1' of type '%2'"))
                            .arg(name)
                            .arg(className));
            }
        }
    }
    // Runs after the inner scope has closed the "object" element, so the common fields are written
    // beside it and not inside it. Reading depends on the same order.
    serializeEntry(archive);
}

// ---------------------------------------------------------------------------
// The kinds

template <CatalogueViewKind Kind>
korr::gui::wx::Icon ViewItemViewKind<Kind>::icon() const
{
    // An icon set on the entry or read from an archive wins over the kind's fixed one.
    return storedIcon().isEmpty() ? fixedIcon(catalogueKindInfo(Kind).icon) : storedIcon();
}

template <CatalogueViewKind Kind>
DockComponent* ViewItemViewKind<Kind>::createView(korr::ISession* session, IWorkPage* page)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    if (!host)
        return nullptr;
    // These kinds stand for no object, so object and model stay null and the slice axis stays -1.
    CatalogueViewArgs args;
    args.session = session;
    args.page = page;
    return host->createView(Kind, args);
}

template <CatalogueViewKind Kind>
korr::gui::wx::Icon ViewItemObjectKind<Kind>::icon() const
{
    if (!storedIcon().isEmpty())
        return storedIcon();
    // One axis means a table; every other count, including the 0 of an entry without object, takes
    // the map icon. Only graph and grid have both variants.
    const bool table = objectAxisCount() == 1;
    if constexpr (Kind == CatalogueViewKind::Graph)
        return fixedIcon(table ? "table-graph.png" : "map-graph.png");
    else if constexpr (Kind == CatalogueViewKind::Grid)
        return fixedIcon(table ? "table-grid.png" : "map-grid.png");
    else
        return fixedIcon(catalogueKindInfo(Kind).icon);
}

template <CatalogueViewKind Kind>
DockComponent* ViewItemObjectKind<Kind>::createView(korr::ISession* session, IWorkPage* page)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    if (!host)
        return nullptr;
    vellora::MetaObject* target = object();
    CatalogueViewArgs args;
    args.session = session;
    args.page = page;
    // Kind is a template argument, so each instantiation takes one fixed branch. The branches
    // differ in what they demand before the host is asked.
    switch (Kind) {
    case CatalogueViewKind::TachoGauge:
    case CatalogueViewKind::BarGauge:
    case CatalogueViewKind::NumberGauge:
    case CatalogueViewKind::Scope:
        // A gauge of anything but a channel starts without one.
        args.object = target && target->asParameter() ? target : nullptr;
        break;
    // The control view needs the object itself but no data model, so args.model stays null.
    case CatalogueViewKind::LogMapControl:
        if (!target)
            return nullptr;
        args.object = target;
        break;
    // Graph, grid, slice and site target show data, so they need both the object and its model. If
    // either is missing, no view is made and the caller gets null.
    default:
        if (!target)
            return nullptr;
        args.object = target;
        args.model = objectModel(session);
        if (!args.model)
            return nullptr;
        break;
    }
    return host->createView(Kind, args);
}

// Uses the same icon file as the Scope row of the table, named here directly.
korr::gui::wx::Icon ViewItemChartRecorder::icon() const
{
    return storedIcon().isEmpty() ? fixedIcon("scope.png") : storedIcon();
}

// The template members are defined in this file, so other files can link only against the kinds
// instantiated below. The first 17 are made without an object, the 9 after them may pass one, and
// together they cover the 26 rows of the table. A new kind needs its line here as well as its row
// and its registration.
template class ViewItemViewKind<CatalogueViewKind::AspectSelector>;
template class ViewItemViewKind<CatalogueViewKind::Audit>;
template class ViewItemViewKind<CatalogueViewKind::Button>;
template class ViewItemViewKind<CatalogueViewKind::CheckBox>;
template class ViewItemViewKind<CatalogueViewKind::RadioButton>;
template class ViewItemViewKind<CatalogueViewKind::ToggleButton>;
template class ViewItemViewKind<CatalogueViewKind::Dial>;
template class ViewItemViewKind<CatalogueViewKind::GroupPanel>;
template class ViewItemViewKind<CatalogueViewKind::Image>;
template class ViewItemViewKind<CatalogueViewKind::Label>;
template class ViewItemViewKind<CatalogueViewKind::Media>;
template class ViewItemViewKind<CatalogueViewKind::Notes>;
template class ViewItemViewKind<CatalogueViewKind::NumberEdit>;
template class ViewItemViewKind<CatalogueViewKind::OptionEditor>;
template class ViewItemViewKind<CatalogueViewKind::OptionsFullList>;
template class ViewItemViewKind<CatalogueViewKind::Sequencer>;
template class ViewItemViewKind<CatalogueViewKind::SignalGenerator>;
template class ViewItemObjectKind<CatalogueViewKind::TachoGauge>;
template class ViewItemObjectKind<CatalogueViewKind::BarGauge>;
template class ViewItemObjectKind<CatalogueViewKind::NumberGauge>;
template class ViewItemObjectKind<CatalogueViewKind::Scope>;
template class ViewItemObjectKind<CatalogueViewKind::Graph>;
template class ViewItemObjectKind<CatalogueViewKind::Grid>;
template class ViewItemObjectKind<CatalogueViewKind::Slice>;
template class ViewItemObjectKind<CatalogueViewKind::SiteTarget>;
template class ViewItemObjectKind<CatalogueViewKind::LogMapControl>;

// ---------------------------------------------------------------------------
// Registration

void registerViewCatalogueClasses()
{
    // Calling this again is harmless, as a repeated registration stores the same again. Each
    // registered class needs a default constructor, because the factory makes the entry empty,
    // sets its parent and leaves the rest to serialize.
    ViewItemClassRegistry& registry = ViewItemClassRegistry::instance();
    // The strings are the "class" values in layout archives. If one changes, children saved under
    // the old name are unknown to the reader and skipped.
    registry.registerClass<ViewItem>(String("ViewItem"));
    registry.registerClass<ViewItemFolder>(String("ViewItemFolder"));
    registry.registerClass<ViewItemChartRecorder>(String("ViewItemChartRecorder"));
    registry.registerClass<ViewItemCategory>(String("ViewItemCategory"));
    registry.registerClass<ViewItemMetaObject>(String("ViewItemMetaObject"));
    registry.registerClass<ViewItemFxObject>(String("ViewItemFxObject"));
    registry.registerClass<ViewItemUserLogMapObject>(String("ViewItemUserLogMapObject"));
    registry.registerClass<ViewItemParameterList>(String("ViewItemParameterList"));
    registry.registerClass<ViewItemOptionSelectionList>(String("ViewItemOptionSelectionList"));
// Turns the class name as spelled into the archive name, so ViewItemPot is stored as "ViewItemPot"
// although its title is "Dial". Renaming a class here therefore changes the archive form too.
#define KORR_REGISTER_KIND(Class) registry.registerClass<Class>(String(#Class))
    KORR_REGISTER_KIND(ViewItemAspectSelector);
    KORR_REGISTER_KIND(ViewItemAudit);
    KORR_REGISTER_KIND(ViewItemButton);
    KORR_REGISTER_KIND(ViewItemCheckBox);
    KORR_REGISTER_KIND(ViewItemRadioButton);
    KORR_REGISTER_KIND(ViewItemToggleButton);
    KORR_REGISTER_KIND(ViewItemPot);
    KORR_REGISTER_KIND(ViewItemGroupPanel);
    KORR_REGISTER_KIND(ViewItemImage);
    KORR_REGISTER_KIND(ViewItemLabel);
    KORR_REGISTER_KIND(ViewItemMedia);
    KORR_REGISTER_KIND(ViewItemNotes);
    KORR_REGISTER_KIND(ViewItemNumberEdit);
    KORR_REGISTER_KIND(ViewItemOptionEditor);
    KORR_REGISTER_KIND(ViewItemOptionsFullList);
    KORR_REGISTER_KIND(ViewItemSequencer);
    KORR_REGISTER_KIND(ViewItemSignalGenerator);
    KORR_REGISTER_KIND(ViewItemTachoGauge);
    KORR_REGISTER_KIND(ViewItemBarGauge);
    KORR_REGISTER_KIND(ViewItemNumberGauge);
    KORR_REGISTER_KIND(ViewItemScope);
    KORR_REGISTER_KIND(ViewItemGraph);
    KORR_REGISTER_KIND(ViewItemGrid);
    KORR_REGISTER_KIND(ViewItemSlice);
    KORR_REGISTER_KIND(ViewItemMapSiteTarget);
    KORR_REGISTER_KIND(ViewItemLogMapControlView);
#undef KORR_REGISTER_KIND
}

} // namespace txcore
