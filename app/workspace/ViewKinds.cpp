/*
 * Makes free-standing views from a registered class name and docks them on a work page. createKind
 * is the shared path: it checks page, session and class, builds the view as a child of the page's
 * window, fills it in, wraps it in a DockedWindow and hands that to adoptOnPage. The content is
 * set before docking because the window's size is measured from the view. Gauges and wizards that
 * were not named are first chosen by the user through the page's pickers. A null result can leave
 * `why` untouched, as after a cancel or a refused session, so callers should start with an empty
 * text.
 */
#include "app/workspace/ViewKinds.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/AppView.h"
#include "app/views/IObjectView.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/SettingsProperty.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ModelPickerDialog.h"

#include <algorithm>

#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore::Views {

using korr::String;

namespace {

// Plain range checks keep the answer independent of the locale. Bytes of multi-byte UTF-8
// characters fall outside both ranges, so makeScriptId replaces them.
bool asciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The prefix goes in front of the script id made from the label: a button labelled "Start 1" gets
// "button_Start_1". With an empty label no id is set.
constexpr ViewKind kButton{"ButtonView", "Button", "button_", true};
constexpr ViewKind kCheckBox{"CheckBoxView", "Check Box", "checkbox_", true};
constexpr ViewKind kRadio{"RadioButtonView", "Radio Button", "radio_", true};
constexpr ViewKind kToggle{"ToggleButtonView", "Toggle Button", "toggle_", true};

// `why` is optional; it is written on failure and never cleared, so an earlier text survives a
// successful call.
void tell(String* why, const String& text)
{
    if (why)
        *why = text;
}

// The size a window new on a page asks for: its rectangle, else its view's
// best size (`fromView` says which); at least 20 pixels each way.
wxSize newWindowSize(DockComponent* window, bool* fromView = nullptr)
{
    const DockRect r = window->rect();
    int width = r.width;
    int height = r.height;
    if (fromView)
        *fromView = width <= 0 || height <= 0;
    // One missing side is enough to take both from the view: a rectangle of 300 by 0 becomes the
    // view's whole best size. Without an active tab or a view in it the rectangle stays, and the
    // floor below turns 300 by 0 into 300 by 20.
    if (width <= 0 || height <= 0)
        if (DockedWindowInfo* tab = window->asDockedWindow()
                                        ? static_cast<DockedWindow*>(window)->tabs().activeTab()
                                        : nullptr)
            if (wxWindow* view = tab->window()) {
                const wxSize best = view->GetBestSize();
                width = best.x;
                height = best.y;
            }
    return wxSize(std::max(width, 20), std::max(height, 20));
}

// A window a command put on a page: its views hear of their tabs (a page
// that builds the window's chrome told them already; without chrome, or
// when the window was placed after its chrome was built, nobody did), so
// that each view's caption buttons, title and id meet its tab.
void tellViewsOfTheirTabs(DockComponent* window)
{
    if (!window || !window->asDockedWindow())
        return;
    auto* docked = static_cast<DockedWindow*>(window);
    // The loop walks its own copy of the list, so a change to the window's tabs during setTabTitle
    // or notifyTab cannot invalidate the iteration.
    const std::vector<DockedWindowInfoPtr> tabs = docked->tabs().entries();
    for (const DockedWindowInfoPtr& tab : tabs) {
        // A view that heard of this window already keeps the title it has
        // since taken; one that did not gives the tab its own title first
        // (hearing of the tab copies a tab's title into the view).
        auto* view = dynamic_cast<AppView*>(tab->window());
        if (view && view->heardOf(docked))
            continue;
        // The title must reach the tab before notifyTab, which would otherwise overwrite the
        // view's title with the tab's. An empty title is not pushed, so the tab then keeps its
        // caption.
        if (view)
            if (const String own = view->title(); !own.empty() && own != tab->title)
                docked->setTabTitle(tab.get(), own);
        docked->notifyTab(tab.get());
    }
}

} // namespace

bool refusesFreeViews(IViewSession* session)
{
    // A session that is not a calibration session is accepted, since the ECU is asked for on
    // calibration sessions alone.
    if (!session)
        return true;
    auto* calibrationSession = dynamic_cast<korr::ISession*>(session);
    return calibrationSession && !calibrationSession->ecu();
}

wxWindow* createKind(const ViewKind& kind, IViewSession* session, IWorkPage* page,
                     const String& label, String* why,
                     const std::function<void(wxWindow* view)>& prepare)
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The page is checked before the session, so a missing page is reported even when there is no
    // session either.
    if (!page || !page->pageWindow()) {
        tell(why, String(korr::translate("No work page to add the view to.")));
        return nullptr;
    }
    // Without a session, or a session without an ECU, nothing is made and
    // nothing said: the commands that lead here are off then.
    if (refusesFreeViews(session))
        return nullptr;
    const String unavailable =
        String(korr::translate("No view of this kind is available: ")) + String(kind.viewClass);
    if (!registry.isRegistered(String(kind.viewClass))) {
        tell(why, unavailable);
        return nullptr;
    }
    wxWindow* window = registry.makeView(String(kind.viewClass), page->pageWindow());
    AppView* view = AppView::fromWindow(window);
    // The class can be registered and still give no window, or a window that is not an AppView.
    // Such a window is already a child of the page, so it is destroyed here instead of staying
    // behind on it.
    if (!window || !view) {
        if (window)
            window->Destroy();
        tell(why, unavailable);
        return nullptr;
    }
    // The session comes first, so that prepare and chooseObject below run on a view that already
    // has it.
    view->setSession(session);
    const String caption = String(korr::translate(kind.caption));
    const String title = label.empty() ? caption : label;
    view->setTitle(title);
    // The default caption is never passed on as a label: a control made without one gets "Check
    // Box" as its title, but setViewLabel is not called.
    if (auto* labelled = dynamic_cast<ILabelledView*>(window);
        labelled && kind.showsLabel && !label.empty())
        labelled->setViewLabel(label);
    // Runs before the DockedWindow exists, so a title the view takes from its gauge, wizard or
    // object can become the window's caption below, and its content counts in the best size.
    if (prepare)
        prepare(window);
    if (auto* choosing = dynamic_cast<IObjectChoosingView*>(window)) {
        // The dialog runs a modal loop: the page may close meanwhile.
        const wxWeakRef<wxWindow> alive(window);
        choosing->chooseObject();
        if (!alive)
            return nullptr;
    }
    auto* docked = new DockedWindow(window, prepare ? view->title() : title, korr::gui::wx::Icon());
    // adoptOnPage takes charge of the window even when it fails, so `docked` and the view in it
    // are not used after a null result.
    if (!adoptOnPage(page, docked)) {
        tell(why, String(korr::translate("The page takes no view.")));
        return nullptr;
    }
    // A null prefix means no id, while an empty prefix still gives one: the sensor calibration
    // view uses "" and gets the bare id of its caption.
    if (!label.empty() && kind.prefix)
        view->setScriptId(kind.prefix + makeScriptId(label));
    return window;
}

// Works on the UTF-8 bytes, so a character of two bytes becomes two underscores and the length in
// bytes stays the same. For example "2 Öl" gives "____l": the leading digit, the space and both
// bytes of "Ö" are replaced. Different labels can give the same id ("a b" and "a_b"); nothing here
// makes them unique.
std::string makeScriptId(const String& label)
{
    std::string id = label.toUtf8();
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool keep = asciiLetter(c) || c == '_' || c == '$' ||
                          (i > 0 && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
        if (!keep)
            id[i] = '_';
    }
    return id;
}

std::string toScriptId(const String& text)
{
    std::string id = makeScriptId(text);
    // After makeScriptId the text is pure ASCII, so shifting A to Z is enough: "My Wizard" becomes
    // "my_wizard".
    for (char& c : id)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return id;
}

String commandLabel(const std::string& command, IViewHost* host)
{
    static const std::string wizard = "wizard/";
    // rfind with position 0 tests for the prefix without searching the rest, so "wizard/abc" asks
    // the host for the name of "abc".
    if (command.rfind(wizard, 0) == 0)
        return host ? host->wizardName(command.substr(wizard.size())) : String();
    korr::gui::wx::Action* action = host ? host->commandByHelpId(command) : nullptr;
    return action ? action->plainLabel() : String();
}

DockComponent* adoptOnPage(IWorkPage* page, DockComponent* window)
{
    // Holds a reference for the whole call, so a window that nobody else owns is deleted on the
    // early returns and survives the steps between docking and returning. Callers pass a new
    // window and go on with the returned pointer.
    const DockComponentPtr keep(window);
    if (!window || !page)
        return nullptr;
    bool fromView = false;
    const wxSize size = newWindowSize(window, &fromView);
    if (!page->addWindow(window, size.x, size.y))
        return nullptr;
    // A view's best size is its content's: the window's caption and border
    // come on top, or they would cover a small view (a label, an editor).
    const DockRect decoration = window->decorationSize();
    // For example, a best size of 60 by 20 with a decoration of 8 by 30 grows to 68 by 50, if the
    // page kept the size asked for. A window that came with its own rectangle is not grown.
    if (fromView && (decoration.width > 0 || decoration.height > 0)) {
        const DockRect r = window->rect();
        window->setRect(r.x, r.y, r.width + decoration.width, r.height + decoration.height,
                        DockLayoutMode::RecordFractions);
        // Placed after growing, so that the free rectangle is looked for with the final size.
        if (auto* work = dynamic_cast<WorkPage*>(page))
            work->placeWindow(window);
    }
    tellViewsOfTheirTabs(window);
    // Emitted last and on success alone, so listeners find the window docked, sized and with its
    // views told.
    page->modified().emit();
    return window;
}

DockComponent* attachToPage(IWorkPage* page, DockComponent* window)
{
    const DockComponentPtr keep(window);
    if (!window || !page)
        return nullptr;
    // Pages of another class have no takeWindow, so they go through adoptOnPage; the reference
    // held here spans that call too.
    auto* work = dynamic_cast<WorkPage*>(page);
    if (!work)
        return adoptOnPage(page, window);
    // Docked as it is: the page's border and title defaults stay off it.
    const wxSize size = newWindowSize(window);
    // The position 0, 0 is provisional: placeWindow moves the window once the page has it. Nothing
    // is added for the decoration on this path.
    if (!work->takeWindow(window, 0, 0, size.x, size.y))
        return nullptr;
    work->placeWindow(window);
    tellViewsOfTheirTabs(window);
    page->modified().emit();
    return window;
}

wxWindow* createButton(IViewSession* session, IWorkPage* page, const String& label, String* why)
{
    return createKind(kButton, session, page, label, why);
}

wxWindow* createCommandButton(IViewSession* session, IWorkPage* page, const std::string& command,
                              String* why)
{
    // The host is reached through a WorkPage. On another kind of page, or for an unknown command,
    // the label is empty: the button is still made and given its command, but it is titled
    // "Button" and gets no script id.
    auto* work = dynamic_cast<WorkPage*>(page);
    const String label = commandLabel(command, work ? work->viewServices().host : nullptr);
    // The command's label is the caption and the script name; the button's
    // own label stays empty.
    const ViewKind kind{kButton.viewClass, kButton.caption, nullptr, false};
    wxWindow* window = createKind(kind, session, page, label, why);
    if (!window)
        return nullptr;
    if (auto* commanded = dynamic_cast<ICommandView*>(window))
        commanded->setViewCommand(command);
    // The kind handed to createKind has no prefix, so the id is set here, with the same prefix as
    // a plain button's.
    if (AppView* view = AppView::fromWindow(window); view && !label.empty())
        view->setScriptId(kButton.prefix + makeScriptId(label));
    return window;
}

wxWindow* createCheckBox(IViewSession* session, IWorkPage* page, const String& label, String* why)
{
    return createKind(kCheckBox, session, page, label, why);
}

wxWindow* createRadioButton(IViewSession* session, IWorkPage* page, const String& label,
                            String* why)
{
    return createKind(kRadio, session, page, label, why);
}

wxWindow* createToggleButton(IViewSession* session, IWorkPage* page, const String& label,
                             String* why)
{
    return createKind(kToggle, session, page, label, why);
}

vellora::Parameter* pickChannel(wxWindow* parent, vellora::Vdf* definition,
                                const ViewPickers& pickers)
{
    if (!pickers.selectObject)
        return nullptr;
    // The counted pointer keeps the list alive while the dialog shows it; the dialog gets a plain
    // pointer.
    const korr::RCPtr<korr::VdfObjectModel<vellora::Parameter>> channels =
        korr::sharedParameterModel(definition);
    // A cancelled dialog and a selected object of another type both end as null through the cast
    // below.
    vellora::MetaObject* chosen = pickers.selectObject(
        parent, String(korr::translate("Pick Channel")), definition, channels.get());
    return dynamic_cast<vellora::Parameter*>(chosen);
}

wxWindow* createGauge(const ViewKind& kind, IViewSession* session, IWorkPage* page,
                      vellora::Parameter* parameter, String* why)
{
    if (!parameter) {
        // createKind repeats these checks, but they have to come before the dialog: otherwise the
        // user would pick a channel for a gauge that is then refused. This path leaves `why`
        // untouched.
        if (!page || !page->pageWindow() || refusesFreeViews(session))
            return nullptr;
        auto* calibrationSession = dynamic_cast<korr::ISession*>(session);
        parameter = pickChannel(page->pageWindow(),
                                calibrationSession ? calibrationSession->vdf() : nullptr,
                                viewPickersOf(page));
        if (!parameter)
            return nullptr;
    }
    // The label is empty, so no script id is set and the caption is the title the gauge has once
    // it knows its parameter.
    return createKind(kind, session, page, String(), why, [parameter](wxWindow* view) {
        if (auto* gauge = dynamic_cast<IGaugeView*>(view))
            gauge->setParameter(parameter);
    });
}

// A const at namespace scope is normally private to its source file; the extern declarations in
// ViewKinds.h, seen first, make these four visible to other files.
const ViewKind kBarGauge{"BarView", "Bar Gauge", nullptr, false};
const ViewKind kTacho{"TachoView", "Tacho", nullptr, false};
const ViewKind kScope{"ScopePanel", "Scope", nullptr, false};
const ViewKind kNumberGauge{"NumberView", "Number Gauge", nullptr, false};

wxWindow* createBarGauge(IViewSession* session, IWorkPage* page, vellora::Parameter* parameter,
                         String* why)
{
    return createGauge(kBarGauge, session, page, parameter, why);
}

wxWindow* createTacho(IViewSession* session, IWorkPage* page, vellora::Parameter* parameter,
                      String* why)
{
    return createGauge(kTacho, session, page, parameter, why);
}

wxWindow* createScope(IViewSession* session, IWorkPage* page, vellora::Parameter* parameter,
                      String* why)
{
    return createGauge(kScope, session, page, parameter, why);
}

wxWindow* createNumberGauge(IViewSession* session, IWorkPage* page, vellora::Parameter* parameter,
                            String* why)
{
    return createGauge(kNumberGauge, session, page, parameter, why);
}

wxWindow* createSensorCalibration(IViewSession* session, IWorkPage* page,
                                  vellora::MetaObject* sensor, String* why)
{
    String caption = String(korr::translate("Sensor Calibration"));
    // The placeholder is replaced after translation, so a translation may put the name anywhere. A
    // sensor named "Oil" gives "Oil Calibration" and the script id "Oil_Calibration". Without a
    // sensor the view is still made and is handed a null object.
    if (sensor) {
        caption = String(korr::translate("%0 Calibration"));
        caption.Replace(L"%0", sensor->displayName());
    }
    static constexpr ViewKind kSensor{"SensorCalibrationView", "Sensor Calibration", "", false};
    return createKind(kSensor, session, page, caption, why, [session, sensor](wxWindow* view) {
        if (auto* objectView = dynamic_cast<IObjectView*>(view))
            objectView->setViewObject(session, sensor);
    });
}

std::string selectWizard(wxWindow* parent, const ViewPickers& pickers)
{
    const WizardTree tree = pickers.wizardTree ? pickers.wizardTree() : WizardTree{};
    if (!tree.model)
        return std::string();
    namespace gw = korr::gui::wx;
    // The dialog can be destroyed with its parent while the modal loop runs, so it is held weakly
    // and tested again before each later use.
    wxWeakRef<gw::ModelPickerDialog> dialog(
        new gw::ModelPickerDialog(parent, String(korr::translate("Select Wizard"))));
    // The default size is set before the stored geometry is loaded, so stored values win, and
    // centring follows both.
    dialog->SetSize(gw::scaleByDpi(dialog.get(), 400, 500));
    korr::SettingsPropertyList settings;
    settings.push_back(gw::GeometrySetting(String(kSelectWizardGeometryKey), dialog.get()));
    try {
        settings.loadFromApp();
    } catch (const korr::Exception&) {
        // Without the user's settings the dialog keeps its default size.
    }
    dialog->Centre(wxBOTH);
    dialog->grid()->setModel(tree.model);
    gw::ModelPickerDialog* shown = dialog.get();
    const int answer = gw::runModalLoop(*shown, [shown] { return shown->ShowModal(); });
    std::string id;
    if (answer == wxID_OK && dialog) {
        try {
            // A failed save is swallowed on purpose: the user's choice still counts. The geometry
            // is read from the dialog, so it must still exist here; after Cancel nothing is
            // stored.
            settings.saveToApp();
        } catch (const korr::Exception&) {
        }
        // The selection belongs to the grid, so the id is copied out before the dialog is
        // destroyed below.
        const korr::ModelSelection& chosen = dialog->grid()->selection();
        if (!chosen.isEmpty() && tree.wizardId)
            id = tree.wizardId(chosen.first());
    }
    if (dialog)
        dialog->Destroy();
    return id;
}

wxWindow* createWizard(IViewSession* session, IWorkPage* page, const std::string& wizardId,
                       String* why)
{
    static constexpr ViewKind kWizard{"WizardView", "Wizard", nullptr, false};
    // The wizard is set before the view is docked: its size and title are
    // the wizard's.
    return createKind(kWizard, session, page, String(), why, [&wizardId](wxWindow* view) {
        if (auto* wizard = dynamic_cast<IWizardView*>(view))
            wizard->setWizard(wizardId);
    });
}

wxWindow* createChosenWizard(IViewSession* session, IWorkPage* page, String* why)
{
    // Checked before the chooser opens, as in createGauge, so nobody picks a wizard that could not
    // be shown.
    if (!page || !page->pageWindow() || refusesFreeViews(session))
        return nullptr;
    const std::string id = selectWizard(page->pageWindow(), viewPickersOf(page));
    return id.empty() ? nullptr : createWizard(session, page, id, why);
}

} // namespace txcore::Views
