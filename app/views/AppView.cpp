/*
 * Keeps the state that view windows share (title, script id, tool tip, size, properties, session)
 * and carries changes of it to the tab, the page and the main frame. The surroundings are not
 * cached: findHost walks up the window's parents on each call, and dockArea, dockedWindow and
 * workPage build on its result, so each of them can answer null. Setters store the value first,
 * then hand it to the tab or docked window, then mark the layout modified. The signal
 * redefineQueued_ serves both as the queued call and as the sign of life for callbacks that may
 * outlast the view. The constructor binds no window events; until bindWindowEvents has run, the
 * docked window's notifications do not arrive here.
 */
#include "app/views/AppView.h"

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/window.h>

#include <cstdint>
#include <unordered_set>

namespace txcore {

using korr::String;

namespace {

// Written by each constructor and cleared only when that same view dies. With A made before B,
// destroying A leaves B here, while destroying B leaves null and does not go back to A.
AppView* lastCreatedView = nullptr;

// A length of the style sheet in pixels; a negative one is no value.
std::string styleLength(int pixels)
{
    // 200 gives "200px" and 0 gives "0px", while -1 gives the empty text.
    return pixels < 0 ? std::string() : std::to_string(pixels) + "px";
}

// Connects to a signal for the view, with the owner as receiver when there
// is one.
template <class Sig, class F>
korr::SignalConnectionTemporary connectFor(const Sig& signal, korr::GuardedObject* owner, F&& f)
{
    // With an owner, the connection also ends when the owner dies. Without one, only the returned
    // connection can end it, which is why the view keeps it in hostConnections_.
    if (owner)
        return signal.connect(owner, std::forward<F>(f));
    return signal.connect(std::forward<F>(f));
}

} // namespace

// ---- construction -------------------------------------------------------------------

AppView::AppView(wxWindow* window, korr::GuardedObject* owner)
    : window_(window), owner_(owner), destroyed_(std::make_shared<korr::Signal<AppView*>>()),
      titleChanged_(std::make_shared<korr::Signal<const String&>>()),
      shown_(std::make_shared<korr::Signal<bool>>())
{
    lastCreatedView = this;
    // The signal lives in the view: whatever queued it finds it dead once
    // the view is gone.
    redefineQueued_.connect([this] { applyRedefinition(); });
    // The window must already have its parent here, since the search for the host begins at that
    // parent. When none is found, slot 0 stays unconnected.
    if (IViewHost* host = viewHost())
        hostConnections_[0] = connectFor(host->sessionChanged(), owner,
                                         [this](IViewSession* session) { setSession(session); });
    // Without an application object slot 1 stays empty, and focus changes do not reach
    // onViewFocused through this path.
    if (korr::gui::wx::App* app = korr::gui::wx::App::instance())
        hostConnections_[1] =
            connectFor(app->focusChanged, owner,
                       [this](wxWindow* lost, wxWindow* gained) { onFocusChanged(lost, gained); });
}

// The window must still be alive when this runs, because viewHost asks it for its parent.
AppView::~AppView()
{
    if (IViewHost* host = viewHost())
        host->forgetProperties(this);
    // A newer view may have taken the place since; its entry must stay.
    if (lastCreatedView == this)
        lastCreatedView = nullptr;
    // Ended by hand because these slots capture the view itself, while the calibration and the
    // owner may both live on and would go on calling it.
    for (korr::SignalConnectionTemporary& c : sessionConnections_)
        c.disconnect();
    for (korr::SignalConnectionTemporary& c : hostConnections_)
        c.disconnect();
    // Sent last. The parts of derived classes are already gone, so a listener can recognise the
    // view by the pointer but reaches no override through it.
    destroyed_->emit(this);
}

void AppView::bindWindowEvents()
{
    // A view may have no window; then there is nothing to bind and events have to be handed to its
    // operations directly.
    if (!window_)
        return;
    // The lambdas call virtual operations, so an override takes effect without a binding of its
    // own.
    window_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { onContextMenu(e); });
    window_->Bind(korr::gui::wx::KORR_EVT_SETTINGS_CHANGED,
                  [this](korr::gui::wx::SettingsChangedEvent& e) { onSettingsChanged(e); });
    window_->Bind(notifyDockedWindowEventType(),
                  [this](NotifyDockedWindowEvent& e) { onNotifyDockedWindow(e); });
    window_->Bind(dockedWindowFlagsEventType(),
                  [this](DockedWindowFlagsEvent& e) { onDockedWindowFlags(e); });
}

// ---- properties ---------------------------------------------------------------------------

bool AppView::hasProperties()
{
    // Answers without making the model, so asking costs nothing.
    return true;
}

std::shared_ptr<korr::PropertyModel> AppView::propertyModel()
{
    // Made here and not in the constructor, because defineProperties is virtual and a derived
    // class's override would not run during base construction. The object is kept afterwards:
    // applyRedefinition empties and refills it, so holders of the pointer see the new properties.
    if (!propertyModel_) {
        propertyModel_ = std::make_shared<korr::PropertyModel>();
        defineProperties(*propertyModel_);
    }
    return propertyModel_;
}

// Runs on the first request and again after each clearing, so it only adds and never looks for
// properties left from before. The getters read the view at each call; no value is stored in a
// property here.
void AppView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    using korr::translate;
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));

    // The properties may outlive the view (the panel holds the model): they
    // reach it only while the view's own signal lives.
    auto alive = [token = std::weak_ptr<korr::SignalImpl<>>(redefineQueued_.impl())] {
        return !token.expired();
    };

    // The getter needs this-> because the local variable named title hides the method of the same
    // name. Reading the property may also copy the tab's title into the view, as title() does.
    auto title = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("title"), translate(String("Title")),
                         translate(String("The title of the window.")), kViewTextPropertyOptions),
        [this, alive] { return alive() ? this->title() : String(); },
        [this, alive](const String& text) {
            if (alive())
                setTitle(text);
        });
    model.addProperty(title.get(), appearance);

    auto id = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("id"), translate(String("Script ID")),
                         translate(String("The scripting ID of the window.  Can be used as an "
                                          "alternative to the title for searching for windows "
                                          "from scripts.")),
                         kViewTextPropertyOptions),
        [this, alive] { return alive() ? String::fromUtf8(scriptId()) : String(); },
        [this, alive](const String& text) {
            if (alive())
                setScriptId(text.toUtf8());
        });
    model.addProperty(id.get(), appearance);

    DockedWindow* docked = dockedWindow();
    DockArea* area = docked ? dockArea() : nullptr;
    // Decided once per definition: a view that is moved to another docked window gets or loses the
    // geometry properties only through a re-definition, which setDockedWindow queues.
    if (docked && area && area->areaKind() == 1) {
        using Unsigned = korr::IntegerPolicy<std::uint32_t>;
        using Signed = korr::IntegerPolicy<std::int32_t>;
        // Looks the docked window up at each call instead of capturing the pointer found above,
        // which may have died since. If there is none now, the window's own size is used. It uses
        // the view, so it may be called only after alive() has answered true.
        auto rectOf = [this] {
            if (DockedWindow* w = dockedWindow())
                return w->rect();
            DockRect r;
            if (window_) {
                r.width = window_->GetSize().x;
                r.height = window_->GetSize().y;
            }
            return r;
        };
        // Writing one dimension keeps the other as it is at that moment: at 300 x 200, writing 400
        // here calls setHostSize(400, 200).
        auto width = makeProperty(
            Unsigned(),
            describeProperty(String("width"), translate(String("Width")),
                             translate(String("The width of the window."))),
            [rectOf, alive] { return alive() ? std::uint32_t(rectOf().width) : 0u; },
            [this, rectOf, alive](const std::uint32_t& v) {
                if (alive())
                    setHostSize(static_cast<int>(v), rectOf().height);
            });
        model.addProperty(width.get(), appearance);
        auto height = makeProperty(
            Unsigned(),
            describeProperty(String("height"), translate(String("Height")),
                             translate(String("The height of the window."))),
            [rectOf, alive] { return alive() ? std::uint32_t(rectOf().height) : 0u; },
            [this, rectOf, alive](const std::uint32_t& v) {
                if (alive())
                    setHostSize(rectOf().width, static_cast<int>(v));
            });
        model.addProperty(height.get(), appearance);
        // Unlike rectOf, this has no fallback to the window: without a docked window the position
        // is that of a default rectangle.
        auto positionOf = [this] {
            DockedWindow* w = dockedWindow();
            return w ? w->rect() : DockRect();
        };
        // Signed, unlike width and height, so a position left of or above the origin can be shown
        // and entered.
        auto x = makeProperty(
            Signed(),
            describeProperty(String("x"), translate(String("X")),
                             translate(String("The x position of the window."))),
            [positionOf, alive] { return alive() ? positionOf().x : 0; },
            [this, positionOf, alive](const std::int32_t& v) {
                if (alive())
                    setHostPosition(v, positionOf().y);
            });
        model.addProperty(x.get(), appearance);
        auto y = makeProperty(
            Signed(),
            describeProperty(String("y"), translate(String("Y")),
                             translate(String("The y position of the window."))),
            [positionOf, alive] { return alive() ? positionOf().y : 0; },
            [this, positionOf, alive](const std::int32_t& v) {
                if (alive())
                    setHostPosition(positionOf().x, v);
            });
        model.addProperty(y.get(), appearance);
        // The docked window adds its own properties to the same model, after the geometry and
        // before the tool tip.
        docked->defineProperties(model);
    }

    auto tip = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("tooltip"), translate(String("Tool Tip")),
                         translate(String("Window tool tip.")), kViewTextPropertyOptions),
        [this, alive] { return alive() ? toolTip() : String(); },
        [this, alive](const String& text) {
            if (alive())
                setToolTip(text);
        });
    model.addProperty(tip.get(), appearance);
}

void AppView::setHostPosition(int x, int y)
{
    DockedWindow* docked = dockedWindow();
    if (!docked)
        return;
    const DockRect r = docked->rect();
    // Entering the present position again stops here, so it causes no layout and does not mark the
    // workspace as changed.
    if (r.x == x && r.y == y)
        return;
    docked->setRect(x, y, r.width, r.height, DockLayoutMode::Layout);
    // The rectangle is set before the area is laid out, so that the layout works with the new
    // position; the change is announced once both are done.
    if (DockArea* area = dockArea())
        area->layout();
    layoutModified();
}

void AppView::setHostSize(int width, int height)
{
    DockedWindow* docked = dockedWindow();
    if (!docked)
        return;
    if (window_) {
        const wxSize minimum = window_->GetMinSize();
        // A minimum below 1, such as the -1 wxWidgets uses for an unset one, sets no limit. With a
        // minimum of 120 x -1, a request for 80 x 40 becomes 120 x 40.
        if (minimum.x >= 1 && width < minimum.x)
            width = minimum.x;
        if (minimum.y >= 1 && height < minimum.y)
            height = minimum.y;
    }
    const DockRect r = docked->rect();
    // Compared after the minimum has been applied: asking for 80 while the window already stands
    // at its minimum of 120 changes nothing and marks nothing.
    if (r.width == width && r.height == height)
        return;
    docked->setRect(r.x, r.y, width, height, DockLayoutMode::Layout);
    if (DockArea* area = dockArea())
        area->layout();
    layoutModified();
}

void AppView::redefineProperties()
{
    // Further requests before the queue runs add nothing, because the one queued run reads the
    // state of that later moment anyway.
    if (redefinePending_)
        return;
    redefinePending_ = true;
    // Both paths hold the view's own signal weakly: a view destroyed before
    // the queue runs is skipped, never touched.
    std::weak_ptr<korr::SignalImpl<>> queued = redefineQueued_.impl();
    if (window_) {
        // Locking gives the lambda a share in the signal, so it stays alive for the whole emit
        // once it has been found alive.
        window_->CallAfter([queued] {
            if (auto signal = queued.lock())
                signal->emit();
        });
        return;
    }
    // Without a window there is no event queue of its own to use, so the weak signal goes to the
    // main thread's queue.
    korr::MainThreadQueue::instance().post(queued);
}

void AppView::resetPropertyValues()
{
    // Keeps the set of properties and only has their values read again; when properties appear or
    // vanish, redefineProperties is needed. A model is not made just for this.
    if (propertyModel_)
        propertyModel_->emitReset();
}

void AppView::applyRedefinition()
{
    // Cleared before the definition runs, so that a request made from inside defineProperties
    // queues another run instead of being swallowed.
    redefinePending_ = false;
    // Without a model nothing is lost: its first request defines it from the state of that time.
    if (!propertyModel_)
        return;
    propertyModel_->clear();
    defineProperties(*propertyModel_);
}

// ---- scripting ------------------------------------------------------------------------------

IViewScriptTemplate* AppView::scriptTemplate(IViewScriptContext& context)
{
    return context.viewTemplate();
}

IViewScriptObject* AppView::controlScriptObject()
{
    return nullptr;
}

IViewScriptObject* AppView::auxScriptObject()
{
    return nullptr;
}

// ---- session --------------------------------------------------------------------------------

void AppView::setSession(IViewSession* session)
{
    // Null is accepted and leaves the view without a session. This operation itself neither
    // repaints nor renews the title; it only arranges for later changes to do so.
    session_ = session;
    // The old connections go before the new ones are made, and also when there is no new
    // calibration, so changes in the previous one no longer repaint this view.
    for (korr::SignalConnectionTemporary& c : sessionConnections_)
        c.disconnect();
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    if (!calibration)
        return;
    // Ended by the next setSession and by the destructor. A copy of the
    // calibration keeps them past that (a signal's copy shares its slots),
    // so they reach the view only while its own signal lives.
    auto alive = [token = std::weak_ptr<korr::SignalImpl<>>(redefineQueued_.impl())] {
        return !token.expired();
    };
    // Calibration data only: the ECU's live blocks land in the image as
    // volatile changes many times a second, and views that show live values
    // follow them through their own listeners; repainting every view on each
    // would cost a whole repaint per view per burst.
    sessionConnections_[0] = calibration->calChanged.connect([this, alive] {
        if (alive())
            refresh();
    });
    // updateTitle sets a title only when the default text has changed, so a change of details does
    // not undo a title the user gave.
    sessionConnections_[1] = calibration->detailsChanged.connect([this, alive] {
        if (alive())
            updateTitle();
    });
}

void AppView::serialize(korr::Archive& archive)
{
    // The session comes first, so that it is in place when the property model is made and its
    // values are read.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    std::shared_ptr<korr::PropertyModel> model = propertyModel();
    if (archive.loading()) {
        // An archive that keeps names can be asked whether the element is there, so its absence is
        // accepted. Any other archive is read in the order it was written, so the element must be
        // opened there without asking.
        if (!archiveKeepsNames(archive) || archive.hasElement(L"properties")) {
            DockArchiveElement element(L"properties", archive);
            if (element)
                model->serialize(archive);
        }
        // The title the docked window recorded applies.
        title_.clear();
        return;
    }
    // The counterpart of the condition for loading: an empty model may be left out only where
    // names are kept. Elsewhere the element is written even when empty, or the reader would take
    // the data that follows for it.
    if (model->rowCount() > 0 || !archiveKeepsNames(archive)) {
        DockArchiveElement element(L"properties", archive);
        if (element)
            model->serialize(archive);
    }
}

// ---- plain operations --------------------------------------------------------------------------

void AppView::collectReferencedObjects(ViewObjectList&) {}

// For an object A that is no parameter, with the parameters B and C as dependencies and B
// depending on A and the parameter D, the list receives B, D, C. A is walked but not listed, and
// the way back from B to A ends at the seen set.
void AppView::appendChannelsBehind(vellora::MetaObject* object, ViewObjectList& list)
{
    if (!object)
        return;
    // Dependencies may lead back (an axis taken from another object): each
    // object is walked once, without recursion.
    std::vector<vellora::MetaObject*> pending{object};
    std::unordered_set<vellora::MetaObject*> seen{object};
    // Two sets, because they answer different questions. An object the caller's list already holds
    // is not appended again, but it is still walked, since its dependencies may be missing from
    // the list.
    std::unordered_set<vellora::MetaObject*> listed(list.begin(), list.end());
    while (!pending.empty()) {
        vellora::MetaObject* next = pending.back();
        pending.pop_back();
        if (next->asParameter() && listed.insert(next).second)
            list.push_back(next);
        // Pushed in reverse so that the first dependency is walked first.
        const int count = next->dependencyCount();
        for (int i = count - 1; i >= 0; --i) {
            // Marked as seen when pushed and not when taken, so an object that two others depend
            // on cannot wait in the stack twice.
            vellora::MetaObject* dependency = next->getDependency(i);
            if (dependency && seen.insert(dependency).second)
                pending.push_back(dependency);
        }
    }
}

// Does nothing here, yet onConfigure reports the command as handled all the same.
void AppView::configure() {}
void AppView::selectAll() {}
void AppView::selectNone() {}
bool AppView::selectRow()
{
    return false;
}
bool AppView::selectColumn()
{
    return false;
}
void AppView::cut() {}
void AppView::copy() {}
void AppView::paste() {}
bool AppView::deleteSelection()
{
    return false;
}

void AppView::onSettingsChanged(wxEvent&)
{
    // Repaints directly and not through the virtual refresh, so an override of refresh is not run
    // by a change of settings.
    if (window_)
        window_->Refresh(true);
}

void AppView::refresh()
{
    // Only marks the window for repainting, background included; the drawing follows with a later
    // paint event.
    if (window_)
        window_->Refresh(true);
}

void AppView::updateTitle()
{
    const String text = defaultTitle();
    // Compared with the last default and not with the present title, so a name given by the user
    // stays while the default does. With the default "Fuel" and the title "Mine", another call
    // with "Fuel" changes nothing, but a new default "Spark" replaces "Mine".
    if (text != lastDefaultTitle_ && !text.empty())
        setTitle(text);
    // Recorded even when empty: a default that goes from "Fuel" to empty and back to "Fuel" counts
    // as changed on its return and is set again.
    lastDefaultTitle_ = text;
}

void AppView::changeObject(int) {}
bool AppView::canChangeObject()
{
    return false;
}
bool AppView::canSwitchGraphGrid()
{
    return false;
}
void AppView::switchGraphGrid() {}

// Brings view and tab into agreement, each side leading in one matter: the id goes from the view
// to the tab, while a title the tab already has goes to the view.
void AppView::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    if (tab) {
        if (tab->id != scriptId_) {
            // With a docked window the change goes through it; the tab's field is written directly
            // only when there is none to tell.
            if (window)
                window->setTabId(tab, String::fromUtf8(scriptId_));
            else
                tab->id = scriptId_;
        }
        if (!tab->title.empty()) {
            // Stored without setTitle, so taking over the tab's title neither marks the layout
            // modified nor emits titleChanged_.
            title_ = tab->title;
        } else if (window) {
            window->setTabTitle(tab, title_);
        } else {
            tab->title = title_;
        }
    }
    // Hearing again of the same window queues nothing; a different one, or none, changes which
    // geometry properties apply.
    if (!dockedWindow_.equals(window)) {
        dockedWindow_ = window;
        redefineProperties();
    }
}

void AppView::dockedWindowFlagsChanged(DockedWindow*) {}

void AppView::layoutModified()
{
    // The two receivers are found by separate ways, the host through the view services and the
    // page through the dock area, so either can be missing while the other is still told.
    if (IViewHost* host = viewHost())
        host->setLayoutModified();
    if (IViewPage* page = workPage())
        page->modified().emit();
}

wxWindow* AppView::window()
{
    return window_;
}

const String& AppView::labelText()
{
    // Static because a reference is returned: it must outlive the call.
    static const String empty;
    return empty;
}

korr::gui::wx::Icon AppView::icon()
{
    return korr::gui::wx::loadIcon("windows.png");
}

// ---- command handlers ------------------------------------------------------------------------

bool AppView::onRename(bool, ActionEventArgs&)
{
    editTitle();
    return true;
}

bool AppView::onFloat(bool, ActionEventArgs&)
{
    toggleFloating();
    return true;
}

bool AppView::onScreenshot(bool, ActionEventArgs&)
{
    copyWindowImage();
    return true;
}

// Defines a handler that declines its command. A handler that gets a body of its own in this class
// must leave the list below, or it would be defined twice.
#define KORR_VIEW_UNHANDLED(name)                                                                  \
    bool AppView::name(bool, ActionEventArgs&)                                                     \
    {                                                                                              \
        return false;                                                                              \
    }

KORR_VIEW_UNHANDLED(onInterpolate)
KORR_VIEW_UNHANDLED(onInterpolateRows)
KORR_VIEW_UNHANDLED(onInterpolateCols)
KORR_VIEW_UNHANDLED(onToggleSiteLock)
KORR_VIEW_UNHANDLED(onUnlockAllSites)
KORR_VIEW_UNHANDLED(onSortAscending)
KORR_VIEW_UNHANDLED(onSortDescending)
KORR_VIEW_UNHANDLED(onSortNone)
KORR_VIEW_UNHANDLED(onPercentChange)
KORR_VIEW_UNHANDLED(onAbsoluteChange)
KORR_VIEW_UNHANDLED(onFunction)
KORR_VIEW_UNHANDLED(onSmooth)
KORR_VIEW_UNHANDLED(onCopyFill)
KORR_VIEW_UNHANDLED(onFill)
KORR_VIEW_UNHANDLED(onShowRawValues)
KORR_VIEW_UNHANDLED(onSetLimits)
KORR_VIEW_UNHANDLED(onInsert)
KORR_VIEW_UNHANDLED(onLockGrid)
KORR_VIEW_UNHANDLED(onMaptableMenu)
KORR_VIEW_UNHANDLED(onToggleFollowHard)
KORR_VIEW_UNHANDLED(onToggleFollowSoft)
KORR_VIEW_UNHANDLED(onResetTrails)
KORR_VIEW_UNHANDLED(onConfigureTrails)
KORR_VIEW_UNHANDLED(onDefaultsReset)
KORR_VIEW_UNHANDLED(onSpareCommand)
KORR_VIEW_UNHANDLED(onApplyCorrections)
KORR_VIEW_UNHANDLED(onImportLog)
KORR_VIEW_UNHANDLED(onSelectSiteAtCursor)
KORR_VIEW_UNHANDLED(onZoomInFine)
KORR_VIEW_UNHANDLED(onZoomInCoarse)
KORR_VIEW_UNHANDLED(onZoomOutFine)
KORR_VIEW_UNHANDLED(onZoomOutCoarse)
KORR_VIEW_UNHANDLED(onToggleRotationMode)
KORR_VIEW_UNHANDLED(onEditPalette)
KORR_VIEW_UNHANDLED(onZoomToSelection)
KORR_VIEW_UNHANDLED(onZoomToMainLayer)
KORR_VIEW_UNHANDLED(onZoomToAll)
KORR_VIEW_UNHANDLED(onVerticalExpandAll)
KORR_VIEW_UNHANDLED(onVerticalUnExpandAll)
KORR_VIEW_UNHANDLED(onCloseLog)

#undef KORR_VIEW_UNHANDLED

bool AppView::onSetState(vellora::CalState, bool, ActionEventArgs&)
{
    // Written out because the additional first argument does not fit the signature in the macro;
    // the same holds for the next two handlers.
    return false;
}

bool AppView::onSelectState(vellora::CalState, bool, ActionEventArgs&)
{
    return false;
}

bool AppView::onColourMode(ColourMode, bool, ActionEventArgs&)
{
    return false;
}

bool AppView::onConfigure(bool, ActionEventArgs&)
{
    configure();
    return true;
}

int AppView::queryState()
{
    return 0;
}

// ---- title, id, tool tip ---------------------------------------------------------------------

DockedWindowInfo* AppView::hostTab()
{
    DockComponent* host = findHost();
    return host ? host->tabForView(window_) : nullptr;
}

String AppView::title()
{
    // Once filled, the view's own copy is the answer and the tab is no longer asked. While both
    // are empty, each call looks at the tab again.
    if (!title_.empty())
        return title_;
    if (DockedWindowInfo* tab = hostTab())
        title_ = tab->title;
    return title_;
}

void AppView::setTitle(const String& text)
{
    const bool changed = text != title_;
    if (changed)
        title_ = text;
    // The tab is written even when the text is unchanged, so a tab that shows something else is
    // brought into line.
    if (DockComponent* host = findHost())
        host->setTabTitle(host->tabForView(window_), title_);
    // Only a real change is announced, and only after the tab has been given the text, so a
    // listener that looks at the tab does not find the old title.
    if (changed) {
        layoutModified();
        titleChanged_->emit(title_);
    }
}

std::string AppView::scriptId()
{
    if (!scriptId_.empty())
        return scriptId_;
    // Follows the same course as title(): the tab's id is copied on the first need and kept from
    // then on.
    if (DockedWindowInfo* tab = hostTab())
        scriptId_ = tab->id;
    return scriptId_;
}

void AppView::setScriptId(const std::string& id)
{
    // Stored even without a host; setDockedWindow later passes it to the tab. The layout is marked
    // only when a tab exists and its id really differs.
    scriptId_ = id;
    DockComponent* host = findHost();
    DockedWindowInfo* tab = host ? host->tabForView(window_) : nullptr;
    if (tab && tab->id != id) {
        host->setTabId(tab, String::fromUtf8(id));
        layoutModified();
    }
}

void AppView::setToolTip(const String& text)
{
    if (text == toolTip_)
        return;
    toolTip_ = text;
    if (window_)
        window_->SetToolTip(text);
    layoutModified();
}

void AppView::resetTitle()
{
    // Recorded as the last default too, so the next updateTitle with the same text sees no change
    // and leaves the title alone.
    lastDefaultTitle_ = defaultTitle();
    setTitle(lastDefaultTitle_);
}

String AppView::defaultTitle()
{
    // An empty default makes updateTitle leave the title as it is, so a view without a name of its
    // own keeps what the tab or the user gave it.
    return String();
}

void AppView::setBestSize(const wxSize& size)
{
    // The fields keep the numbers as given, also negative ones: a size of -1 x 150 leaves
    // bestWidth_ at -1, with an empty "best_width" and "150px" as "best_height".
    bestWidth_ = size.x;
    bestHeight_ = size.y;
    styleSheet_.set("best_height", styleLength(bestHeight_));
    styleSheet_.set("best_width", styleLength(bestWidth_));
    // The window keeps the best size it computed last.
    if (window_)
        window_->InvalidateBestSize();
}

void AppView::setWindowFont(const wxFont& font)
{
    if (!window_)
        return;
    window_->SetFont(font);
    window_->Refresh(true);
    // Marks the host only; unlike layoutModified, this does not emit the page's modified signal.
    if (IViewHost* host = viewHost())
        host->setLayoutModified();
}

// ---- focus and dock events -----------------------------------------------------------------

void AppView::onPrintClient() {}
void AppView::onViewFocused() {}

void AppView::onFocusChanged(wxWindow*, wxWindow* gained)
{
    // A null gained window means that no window took the focus in exchange, so there is nothing to
    // test.
    if (!gained || !window_)
        return;
    // The parents are searched too, so focus in a child control counts as focus in the view. When
    // one view lies inside another, both react, each through its own connection.
    for (wxWindow* w = gained; w; w = w->GetParent())
        if (w == window_) {
            onViewFocused();
            return;
        }
}

void AppView::onNotifyDockedWindow(NotifyDockedWindowEvent& event)
{
    // The event may carry no tab; setDockedWindow then only takes note of the window.
    setDockedWindow(event.dockedWindow, event.tab.get());
}

void AppView::onDockedWindowFlags(DockedWindowFlagsEvent& event)
{
    dockedWindowFlagsChanged(event.dockedWindow);
}

// ---- host ------------------------------------------------------------------------------------

const ViewServices* AppView::viewServices() const
{
    // The view's own window is no source of services: the search starts
    // above it (which also keeps it off a view being made or destroyed).
    return viewServicesOf(window_ ? window_->GetParent() : nullptr);
}

IViewHost* AppView::viewHost() const
{
    // Searched anew at each call, so a view that has moved below another frame finds the host of
    // its present place.
    const ViewServices* services = viewServices();
    return services ? services->host : nullptr;
}

ITabDialogHost* AppView::tabDialogHost() const
{
    const ViewServices* services = viewServices();
    return services ? services->tabDialogs : nullptr;
}

DockComponent* AppView::findHost()
{
    // Starts at the view's own window, unlike the search for the services, and the nearest
    // component wins.
    for (wxWindow* w = window_; w; w = w->GetParent())
        if (DockComponent* found = DockArea::findComponentForWindow(w))
            return found;
    return nullptr;
}

DockArea* AppView::dockArea()
{
    DockComponent* host = findHost();
    // Also null when the host's area is of a class other than DockArea, so callers must test the
    // result even when a host exists.
    return host ? dynamic_cast<DockArea*>(host->dockArea()) : nullptr;
}

DockedWindow* AppView::dockedWindow()
{
    DockArea* area = dockArea();
    // Goes through the area because the component that holds the window need not itself be the
    // docked window; asDockedWindow leads from one to the other. Each step passes a null on, and
    // the cast of a null pointer is null again.
    DockComponent* found = area ? area->findByWindow(window_) : nullptr;
    DockComponent* docked = found ? found->asDockedWindow() : nullptr;
    return dynamic_cast<DockedWindow*>(docked);
}

IViewPage* AppView::workPage()
{
    DockArea* area = dockArea();
    return area ? IViewPage::fromWindow(area->window()) : nullptr;
}

bool AppView::isLayoutLocked()
{
    IViewPage* page = workPage();
    if (!page)
        return false;
    // The page's own lock decides first; the host is asked only when the page is not locked.
    if (page->isLayoutLocked())
        return true;
    IViewHost* host = viewHost();
    return host && host->isDocumentLayoutLocked();
}

int AppView::interactionMode() const
{
    return 0;
}

bool AppView::isAvailable()
{
    // In mode 0 the lock is not even looked up. In mode 1 the answer is false while the layout is
    // locked and true otherwise.
    return !(interactionMode() == 1 && isLayoutLocked());
}

bool AppView::isShownOnScreen()
{
    // Tests only whether each window is set to be shown; one that is covered by others still
    // counts.
    for (wxWindow* w = window_; w; w = w->GetParent())
        if (!w->IsShown())
            return false;
    // Without a window the loop has nothing to refuse, so this makes the answer false.
    return window_ != nullptr;
}

void AppView::notifyDockedWindow()
{
    DockedWindow* docked = dockedWindow();
    // Taken from the docked window and not from hostTab, so that the window and the tab in the
    // event belong together.
    DockedWindowInfo* tab = docked ? docked->tabForView(window_) : nullptr;
    if (!tab)
        return;
    NotifyDockedWindowEvent event(docked, tab);
    tab->handleNotify(event);
}

// ---- script listeners ------------------------------------------------------------------------

void AppView::addScriptListener(const String& name, IViewScriptFunction* function)
{
    // Names are kept as UTF-8, so the name given to fireScriptEvent has to be the same text in
    // UTF-8 to find the listener.
    scriptListeners_.add(name.toUtf8(), function);
}

void AppView::removeScriptListener(const String& name, IViewScriptFunction* function)
{
    scriptListeners_.remove(name.toUtf8(), function);
}

void AppView::removeScriptListenerEverywhere(IViewScriptFunction* function)
{
    scriptListeners_.removeEverywhere(function);
}

void AppView::fireScriptEvent(std::string_view name, const ViewScriptArgument* arguments, int count)
{
    scriptListeners_.fire(*this, name, arguments, count);
}

void AppView::fireScriptEvent(std::string_view name, const ViewScriptArgument& record)
{
    // The single record is passed as an array of length 1, the same as calling the other overload
    // with its address and 1.
    scriptListeners_.fire(*this, name, &record, 1);
}

// ---- process-wide ------------------------------------------------------------------------------

AppView* AppView::activeView()
{
    // Without a focused window null is passed on, and the search below ends at once with null.
    return fromWindow(wxWindow::FindFocus());
}

AppView* AppView::fromWindow(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* view = dynamic_cast<AppView*>(w))
            return view;
    return nullptr;
}

AppView* AppView::lastCreated()
{
    return lastCreatedView;
}

} // namespace txcore
