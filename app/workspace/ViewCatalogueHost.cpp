/*
 * Carries out the view catalogue's requests on the page and session it is given, and passes the
 * rest to callbacks of the frame. Views are made by the Views functions or, for kinds without an
 * opener of their own, by class name through createPlain; either way windowOf turns the result
 * into the docked window that callers get. A step that fails yields null, which the later steps
 * pass along. The current page, the session and the frame's commands are asked for on each call,
 * so nothing here caches them.
 */
#include "app/workspace/ViewCatalogueHost.h"

#include "app/calmodel/ISession.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/AppView.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/INameListView.h"
#include "app/workspace/ViewKinds.h"
#include "app/workspace/Views.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <utility>

namespace txcore {

namespace {

using korr::String;

// Null for a null session as well as for one that does not implement IViewSession; the openers are
// then called with a null session.
IViewSession* viewSessionOf(korr::ISession* session)
{
    return dynamic_cast<IViewSession*>(session);
}

// The docked window of a view the openers made and docked.
DockComponent* windowOf(wxWindow* view)
{
    // Null when there is no view, when the window is not an AppView, or when the view is not
    // docked.
    AppView* appView = view ? AppView::fromWindow(view) : nullptr;
    return appView ? appView->dockedWindow() : nullptr;
}

// A free-standing view of the class, adopted on the page; a title given
// replaces the class's caption.
wxWindow* createPlain(const CatalogueViewClass& info, IViewSession* session, IWorkPage* page,
                      const String& title = String())
{
    // Graph and Grid have an empty class name in catalogueViewClass, so they stop here instead of
    // asking for a nameless view.
    if (!info.viewClass || !*info.viewClass)
        return nullptr;
    const Views::ViewKind viewKind{info.viewClass, info.caption, nullptr, false};
    return Views::createKind(viewKind, session, page, title);
}

// The names of the objects, as the lists look them up.
template <class T>
std::vector<String> namesOf(const std::vector<T*>& objects)
{
    // Null objects are skipped, so the result can be shorter than the input; order and repeated
    // names are kept.
    std::vector<String> names;
    for (T* object : objects) {
        if (object)
            names.push_back(object->displayName());
    }
    return names;
}

DockComponent* createList(const CatalogueViewClass& info, korr::ISession* session, IWorkPage* page,
                          const String& title, const std::vector<String>& names)
{
    wxWindow* view = createPlain(info, viewSessionOf(session), page, title);
    // The cast of a null view gives null, so a failed creation skips the filling and returns null
    // below. A view that takes no names is still returned, without any.
    if (auto* list = dynamic_cast<INameListView*>(view))
        list->appendItemsByName(names);
    return windowOf(view);
}

} // namespace

// Maps a kind to the registered class name and its caption. The two often differ from the kind's
// name, as with Dial, which is "PotView". The class name has to match the view's registration
// exactly, while the caption is only display text.
CatalogueViewClass catalogueViewClass(CatalogueViewKind kind)
{
    switch (kind) {
    case CatalogueViewKind::AspectSelector:
        return {"AspectSelectorView", "Aspect"};
    case CatalogueViewKind::Audit:
        return {"AuditView", "Audit"};
    case CatalogueViewKind::Button:
        return {"ButtonView", "Button"};
    case CatalogueViewKind::CheckBox:
        return {"CheckBoxView", "Check Box"};
    case CatalogueViewKind::RadioButton:
        return {"RadioButtonView", "Radio Button"};
    case CatalogueViewKind::ToggleButton:
        return {"ToggleButtonView", "Toggle Button"};
    case CatalogueViewKind::Dial:
        return {"PotView", "Dial"};
    case CatalogueViewKind::GroupPanel:
        return {"GroupPanel", "Group"};
    case CatalogueViewKind::Image:
        return {"BitmapView", "Image"};
    case CatalogueViewKind::Label:
        return {"LabelView", "Label"};
    case CatalogueViewKind::Media:
        return {"MediaView", "Media"};
    case CatalogueViewKind::Notes:
        return {"NotesView", "Notes"};
    case CatalogueViewKind::NumberEdit:
        return {"NumberEditView", "Number Edit"};
    case CatalogueViewKind::OptionEditor:
        return {"OptionEditorView", "Option Editor"};
    case CatalogueViewKind::OptionsFullList:
        return {"OptionsFullGridPanel", "Option Full List"};
    case CatalogueViewKind::Sequencer:
        return {"SequencerView", "Sequencer"};
    case CatalogueViewKind::SignalGenerator:
        return {"SignalGenView", "Signal Generator"};
    case CatalogueViewKind::TachoGauge:
        return {"TachoView", "Tacho"};
    case CatalogueViewKind::BarGauge:
        return {"BarView", "Bar Gauge"};
    case CatalogueViewKind::NumberGauge:
        return {"NumberView", "Number Gauge"};
    case CatalogueViewKind::Scope:
        return {"ScopePanel", "Scope"};
    case CatalogueViewKind::Slice:
        return {"MapSliceView", "Slice"};
    case CatalogueViewKind::SiteTarget:
        return {"MapSiteTargetView", "Site Target"};
    case CatalogueViewKind::LogMapControl:
        return {Views::kLogMapControlClass, "Log Map Control"};
    // These two are made from a model in createView and have no plain class. The switch has no
    // default, so a compiler that warns about unhandled enumerators points out a new kind missing
    // here.
    case CatalogueViewKind::Graph:
    case CatalogueViewKind::Grid:
        break;
    }
    return {"", ""};
}

// The callbacks may be empty. Each method tests its own before the call, because calling an empty
// std::function throws std::bad_function_call.
ViewCatalogueHost::ViewCatalogueHost(std::function<IWorkPage*()> currentPage,
                                     std::function<korr::ISession*()> currentSession,
                                     FrameCommands commands)
    : currentPage_(std::move(currentPage)), currentSession_(std::move(currentSession)),
      commands_(std::move(commands))
{}

IWorkPage* ViewCatalogueHost::currentPage()
{
    return currentPage_ ? currentPage_() : nullptr;
}

void ViewCatalogueHost::dockNewWindow(IWorkPage* page, DockComponent* window)
{
    Views::attachToPage(page, window);
}

// Kinds with an opener of their own get what that opener needs from the arguments: the parameter,
// the model, the slice axis or the log map. Other kinds are made from their class name alone, so
// Label becomes a "LabelView" captioned "Label", and object and model are ignored.
DockComponent* ViewCatalogueHost::createView(CatalogueViewKind kind, const CatalogueViewArgs& args)
{
    IViewSession* session = viewSessionOf(args.session);
    IWorkPage* page = args.page;
    if (!page)
        return nullptr;
    // Null without an object or when the object is not a parameter; the gauge and scope openers
    // are then called with null.
    vellora::Parameter* parameter = args.object ? args.object->asParameter() : nullptr;
    wxWindow* view = nullptr;
    switch (kind) {
    case CatalogueViewKind::Button:
        view = Views::createButton(session, page, String());
        break;
    case CatalogueViewKind::CheckBox:
        view = Views::createCheckBox(session, page, String());
        break;
    case CatalogueViewKind::RadioButton:
        view = Views::createRadioButton(session, page, String());
        break;
    case CatalogueViewKind::ToggleButton:
        view = Views::createToggleButton(session, page, String());
        break;
    case CatalogueViewKind::BarGauge:
        view = Views::createBarGauge(session, page, parameter);
        break;
    case CatalogueViewKind::TachoGauge:
        view = Views::createTacho(session, page, parameter);
        break;
    case CatalogueViewKind::NumberGauge:
        view = Views::createNumberGauge(session, page, parameter);
        break;
    case CatalogueViewKind::Scope:
        view = Views::createScope(session, page, parameter);
        break;
    case CatalogueViewKind::Graph:
        view = Views::addGraphForModel(session, args.model, page);
        break;
    case CatalogueViewKind::Grid:
        view = Views::addGridForModel(session, args.model, page);
        break;
    case CatalogueViewKind::SiteTarget:
        view = Views::addSiteTargetForModel(session, args.model, page);
        break;
    case CatalogueViewKind::Slice:
        view = Views::addSliceForModel(session, args.model, page, args.sliceAxis, 0);
        break;
    // Without a log map no view is made, and the result is null.
    case CatalogueViewKind::LogMapControl:
        if (args.object && args.object->asLogMap())
            view = Views::addLogMapControlView(session, args.object->asLogMap(), page);
        break;
    default:
        view = createPlain(catalogueViewClass(kind), session, page);
        break;
    }
    return windowOf(view);
}

DockComponent*
ViewCatalogueHost::createChannelList(korr::ISession* session, IWorkPage* page, const String& title,
                                     const std::vector<vellora::Parameter*>& parameters)
{
    // The parameters are handed over by display name, not by pointer; the list looks them up
    // itself. The caption "Channels" applies when no title is given.
    return createList({"ParameterGridPanel", "Channels"}, session, page, title,
                      namesOf(parameters));
}

DockComponent* ViewCatalogueHost::createOptionList(korr::ISession* session, IWorkPage* page,
                                                   const String& title,
                                                   const std::vector<vellora::Option*>& options)
{
    return createList({"OptionSelectGridPanel", "Option Selection List"}, session, page, title,
                      namesOf(options));
}

bool ViewCatalogueHost::addAsTab(DockComponent* window, DockComponent* tab)
{
    // Both must be DockedWindows and different ones, since a window cannot become a tab of itself.
    // Null arguments fail the casts and give false.
    auto* target = dynamic_cast<DockedWindow*>(window);
    auto* source = dynamic_cast<DockedWindow*>(tab);
    if (!target || !source || target == source)
        return false;
    // Drop kind 5: the dropped window becomes a tab of the target.
    return target->drop(source, 5);
}

korr::ISession* ViewCatalogueHost::currentSession()
{
    return currentSession_ ? currentSession_() : nullptr;
}

CatalogueCommandText ViewCatalogueHost::commandText(CatalogueEditCommand command)
{
    // The frame's text counts only if it has a label. An answer with a shortcut but an empty label
    // is dropped whole, and Cut then gives "Cu&t" with "Ctrl+X".
    if (commands_.text) {
        CatalogueCommandText given = commands_.text(command);
        if (!given.label.empty())
            return given;
    }
    // The frame's own texts, as its Edit menu shows them.
    switch (command) {
    // The ampersand marks the menu mnemonic and is part of the text looked up for translation, so
    // a translation places its own. The shortcuts are not translated.
    case CatalogueEditCommand::Cut:
        return {korr::translate(String("Cu&t")), String("Ctrl+X")};
    case CatalogueEditCommand::Copy:
        return {korr::translate(String("Cop&y")), String("Ctrl+C")};
    case CatalogueEditCommand::Paste:
        return {korr::translate(String("&Paste")), String("Ctrl+V")};
    case CatalogueEditCommand::Delete:
        return {korr::translate(String("&Delete")), String("Delete")};
    }
    // Reached only for a value outside the four commands; label and shortcut are then empty.
    return {};
}

bool ViewCatalogueHost::hasDialog(CatalogueDialog dialog)
{
    // Without the callback no dialog counts as available, and openDialog does nothing.
    return commands_.hasDialog && commands_.hasDialog(dialog);
}

void ViewCatalogueHost::openDialog(CatalogueDialog dialog)
{
    if (hasDialog(dialog) && commands_.openDialog)
        commands_.openDialog(dialog);
}

bool ViewCatalogueHost::canEditObject(const vellora::MetaObject* object)
{
    // False for a null object, so the frame's callback is never asked about one.
    return object && commands_.canEditObject && commands_.canEditObject(object);
}

bool ViewCatalogueHost::editObject(vellora::MetaObject* object)
{
    // The permission is asked again on each edit, so a caller need not call canEditObject first.
    // False means either that editing was not allowed or that the frame's editor returned false.
    return canEditObject(object) && commands_.editObject && commands_.editObject(object);
}

bool ViewCatalogueHost::isDocumentLayoutLocked()
{
    // A frame that gives no callback counts as unlocked.
    return commands_.documentLocked && commands_.documentLocked();
}

IWorkPage* ViewCatalogueHost::newTab(const korr::String& title, const korr::String& icon)
{
    // Null when the frame cannot open tabs, so callers must check the page before creating views
    // on it.
    return commands_.newTab ? commands_.newTab(title, icon) : nullptr;
}

void ViewCatalogueHost::showPage(IWorkPage* page)
{
    if (page && commands_.showPage)
        commands_.showPage(page);
}

wxWindow* ViewCatalogueHost::documentArea()
{
    return commands_.documentArea ? commands_.documentArea() : nullptr;
}

} // namespace txcore
