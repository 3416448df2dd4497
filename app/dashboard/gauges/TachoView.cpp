/*
 * Wires the input handler, the renderer and the canvas together through callbacks: the handler
 * reports new values and a changed input, the renderer reports changed settings, and the canvas
 * calls back to have either layer painted. A new value invalidates only the top layer, while other
 * changes go through redrawAll. Input and renderer changes are also passed to the configuration
 * dialog while one is open. The callbacks given to the renderer, the handler, the buttons and the
 * menu hold a guarded pointer, and the destructor detaches the canvas and handler before the
 * renderer goes.
 */
#include "app/dashboard/gauges/TachoView.h"

#include "app/dashboard/BitmapPanelBase.h"
#include "app/dashboard/UnitViews.h"
#include "app/dashboard/controls/DashboardControls.h"
#include "app/dashboard/gauges/BarView.h"
#include "app/dashboard/gauges/GaugeInput.h"
#include "app/dashboard/gauges/NumberView.h"
#include "app/dashboard/gauges/ScopePanel.h"
#include "app/dashboard/gauges/TachoConfigDialog.h"
#include "app/docking/DockButton.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;

namespace {

// A missing image must not keep a button or menu entry from being made, so a korr::Exception from
// the loader becomes an empty icon. Other exceptions still pass through.
korr::gui::wx::Icon iconOrNone(const char* name)
{
    try {
        return korr::gui::wx::loadIcon(name);
    } catch (const korr::Exception&) {
        return {};
    }
}

// The tachometer style of the document the view is made in, or null.
TachoStyle* documentStyleOf(wxWindow* parent)
{
    const ViewServices* services = viewServicesOf(parent);
    if (!services || !services->document)
        return nullptr;
    // Gives out the address of the style itself, not of a copy.
    return &documentTachoStyle(*services->document).style;
}

} // namespace

TachoView::TachoView(wxWindow* parent)
    : GaugeView(parent), handler_(this, &TachoView::onValueChanged)
{
    // The same string as the registered name; the tests compare a made view's GetName with it.
    SetName("TachoView");
    // Both painters reach through renderer_, so no paint may happen before the next statement has
    // made it.
    canvas_.attach(this, korr::gui::wx::Canvas::painter<&TachoView::drawBackground>(this),
                   korr::gui::wx::Canvas::painter<&TachoView::drawForeground>(this));
    // The renderer is given the handler's address. handler_ is declared before renderer_, so it is
    // built first and destroyed later.
    renderer_ = std::make_unique<TachoRenderer>(&handler_, documentStyleOf(parent));
    renderer_->setFontScale(korr::gui::wx::scaleByDpiReal(this, 1.0));
    // Captured by value in the callbacks below, which do nothing once the view is gone.
    korr::GuardedPtr<TachoView> self(this);
    renderer_->setModifiedHook([self] {
        if (self)
            self->layoutModified();
    });
    changedConnection_ = renderer_->changed.connect([self] {
        if (!self)
            return;
        self->redrawAll();
        self->refreshConfigDialog();
    });
    handler_.setObjectChangedHandler([self](ParameterHandler&) {
        if (self)
            self->onInputChanged();
    });
    setBestSize(korr::gui::wx::scaleByDpi(this, 250, 250));
}

TachoView::~TachoView()
{
    // The ways back into the view are cut first and the renderer is dropped last, because the
    // painters and the changed callback work through it.
    changedConnection_.disconnect();
    handler_.setObjectChangedHandler({});
    canvas_.attach(nullptr, korr::gui::wx::CanvasPainter{}, korr::gui::wx::CanvasPainter{});
    if (TachoConfigDialog* dialog = dialog_.get())
        dialog->Destroy();
    renderer_.reset();
}

void TachoView::drawBackground(wxBitmap& bitmap)
{
    renderer_->drawBackground(bitmap);
}

void TachoView::drawForeground(wxBitmap& bitmap)
{
    renderer_->draw(bitmap);
}

void TachoView::redrawAll()
{
    // The base class's Refresh is called by name: the view's own override would invalidate the
    // canvas a second time.
    canvas_.invalidate(false);
    GaugeView::Refresh(true, nullptr);
}

bool TachoView::onValueChanged(ParameterHandler& handler)
{
    // IsShownOnScreen is also false when a parent is hidden. Returning false tells the handler
    // that the value was not shown.
    if (!handler.parameter() || !IsShownOnScreen())
        return false;
    // Only the foreground: the needle and the value text move.
    canvas_.invalidateTop(false);
    GaugeView::Refresh(false, nullptr);
    return true;
}

void TachoView::onInputChanged()
{
    // The default title is made from the input's name, so a new input has to update the title as
    // well as the picture.
    updateTitle();
    redrawAll();
    resetPropertyValues();
    refreshConfigDialog();
}

bool TachoView::Show(bool show)
{
    // The handler has to hear of the visibility too, because it holds values back while the view
    // is hidden.
    handler_.setShown(show);
    return GaugeView::Show(show);
}

void TachoView::Refresh(bool erase, const wxRect* rect)
{
    // A refresh from outside may follow any change, so both layers are invalidated. The value path
    // calls GaugeView::Refresh directly to keep its background.
    GaugeView::Refresh(erase, rect);
    canvas_.invalidate(false);
}

void TachoView::addCaptionButtons(CaptionButtons& list)
{
    // The base class's buttons go in first, which leaves "Configure..." last in the list.
    GaugeView::addCaptionButtons(list);
    korr::GuardedPtr<TachoView> self(this);
    auto button = korr::makeRC<DockButton>(iconOrNone("dock_config.png"), [self] {
        if (self)
            self->configure();
    });
    button->setTooltip(translate(String("Configure...")));
    list.emplace_back(button.get());
}

void TachoView::setInput(const korr::TMetaObjectID<vellora::Parameter>& input)
{
    setInputId(handler_, input);
    onInputChanged();
}

korr::TMetaObjectID<vellora::Parameter> TachoView::input()
{
    return inputIdOf(handler_);
}

void TachoView::onCommsStatusChanged()
{
    redrawAll();
}

void TachoView::defineProperties(korr::PropertyModel& model)
{
    GaugeView::defineProperties(model);
    addInputProperty(model, handler_, String("parameter"), translate(String("Input Value")),
                     translate(String("The input value that will be displayed by the tacho.")));
    addUpdateRateProperty(model, handler_);
    renderer_->defineProperties(model);
}

void TachoView::setSession(IViewSession* session)
{
    GaugeView::setSession(session);
    if (session)
        handler_.setSession(parameterLinkHolder());
}

void TachoView::serialize(korr::Archive& archive)
{
    // The session comes from the archive's context and is set before the base class reads, so the
    // handler is already linked when the stored values arrive.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    GaugeView::serialize(archive);
}

void TachoView::configure()
{
    // The weak reference turns null when the dialog is destroyed, so the next request makes a new
    // one. Only a dialog that was already open needs reloading.
    TachoConfigDialog* dialog = dialog_.get();
    const bool wasOpen = dialog != nullptr;
    if (!dialog) {
        dialog = new TachoConfigDialog(this);
        dialog_ = dialog;
    }
    placeNear(dialog, GetScreenRect());
    dialog->Show();
    dialog->Raise();
    if (wasOpen)
        refreshConfigDialog();
}

void TachoView::refreshConfigDialog()
{
    TachoConfigDialog* dialog = dialog_.get();
    if (!dialog)
        return;
    dialog->refresh();
    // Edits made in the dialog show in the properties panel too.
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == dialog) {
            // Reached only when the focused window is the dialog or lies inside it.
            resetPropertyValues();
            break;
        }
}

void TachoView::refresh()
{
    GaugeView::refresh();
    redrawAll();
}

korr::gui::wx::Icon TachoView::icon()
{
    return iconOrNone("tacho-round.png");
}

void TachoView::addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                    wxContextMenuEvent* event)
{
    korr::GuardedPtr<TachoView> self(this);
    menu.appendItemWithHelp(translate(String("Configure Gauge...")),
                            translate(String("Configure the view.")), iconOrNone("settings.png"),
                            [self] {
                                if (self)
                                    self->configure();
                            });
    menu.appendSeparator();
    GaugeView::addContextMenuItems(menu, style, event);
}

String TachoView::defaultTitle()
{
    // Without an input name the title falls back to "Tacho".
    const String name = handler_.inputName();
    return name.empty() ? String("Tacho") : name;
}

void TachoView::onPrintClient()
{
    redrawAll();
}

// ---- registration ---------------------------------------------------------

void registerDashboardViews()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    registerBarView();
    // This function can run repeatedly in one process, as the tests' set-up does; the check keeps
    // the name from being registered twice.
    if (!registry.isRegistered(String("TachoView")))
        registry.registerView<TachoView>(String("TachoView"));
    registerNumberView();
    registerScopePanel();
    registerUnitViews();
    registerBitmapView();
    registerDashboardControls();
}

} // namespace txcore
