/*
 * Connects a gauge panel to its session, its ECU and the docking window around it. Setting the
 * session refreshes the holder's link, the guarded ECU pointer and the subscription to
 * communication status, on which the live state and later callbacks depend. The input parameter is
 * chosen through a caption button, and it is also what the view reports as its object and makes
 * current in the session on focus. Mouse presses are passed on so that the docked window can be
 * moved by its gauge.
 */
#include "app/dashboard/gauges/GaugeView.h"

#include "app/calmodel/ModelManager.h"
#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/event.h>

namespace txcore {

namespace {

// Gives null both for no session and for another implementation of the interface; callers have to
// test it.
Session* sessionOf(IViewSession* session)
{
    return dynamic_cast<Session*>(session);
}

} // namespace

// The links are looked up through the session at each call instead of being stored, so they follow
// a session whose ECU, definition or calibration changes, and give null once there is no session.
vellora::Ecu* GaugeView::Holder::linkEcu() const
{
    Session* s = session.get();
    return s ? s->ecu() : nullptr;
}

vellora::Vdf* GaugeView::Holder::linkDefinition() const
{
    Session* s = session.get();
    return s ? s->vdf() : nullptr;
}

vellora::ICalibration* GaugeView::Holder::linkCalibration() const
{
    Session* s = session.get();
    return s ? s->calibration() : nullptr;
}

// Either the session or its model manager may be absent; both cases give null.
korr::Model* GaugeView::Holder::linkParameterModel()
{
    Session* s = session.get();
    korr::ModelManager* manager = s ? s->modelManager() : nullptr;
    return manager ? manager->parameterModel() : nullptr;
}

GaugeView::GaugeView(wxWindow* parent) : AppViewPanel(parent, "GaugeView")
{
    Bind(wxEVT_LEFT_DOWN, &GaugeView::onLeftDown, this);
}

GaugeView::~GaugeView()
{
    // Disconnected before the members go, so no status change can call into a view being torn
    // down.
    commsConnection_.disconnect();
    ecu_ = nullptr;
}

void GaugeView::addCaptionButtons(CaptionButtons& list)
{
    if (!canSelectObject())
        return;
    korr::gui::wx::Icon icon;
    try {
        icon = korr::gui::wx::loadIcon("dock_dotdotdot.png");
    } catch (const korr::Exception&) {
        // A program without the image still gets a working button.
    }
    // The button is kept in the tab's list and can outlive this view, so its action holds a guard
    // and does nothing once the view is gone.
    korr::GuardedPtr<GaugeView> self(this);
    auto button = korr::makeRC<DockButton>(icon, [self] {
        if (self)
            self->selectObject();
    });
    button->setTooltip(korr::translate("Select new object to display in this view"));
    list.emplace_back(button.get());
}

void GaugeView::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    AppViewPanel::setDockedWindow(window, tab);
    if (!tab)
        return;
    // The list is rebuilt on each call; without the clear, docking the view again would add a
    // second button.
    tab->buttons.clear();
    addCaptionButtons(tab->buttons);
    // The caption shows the active tab's buttons: this tab's while its view
    // is the one shown.
    if (window && window->tabForView(this) == tab && IsShown())
        if (IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

void GaugeView::selectObject()
{
    if (!canSelectObject())
        return;
    const korr::TMetaObjectID<vellora::Parameter> current = input();
    Session* session = sessionOf(this->session());
    vellora::MetaObject* chosen = nullptr;
    if (session)
        chosen = korr::pickChannel(this, session, current.object());
    // The cast gives null when nothing was chosen or when the object is not a parameter, and the
    // input then stays as it is.
    if (auto* parameter = dynamic_cast<vellora::Parameter*>(chosen))
        setInputObject(parameter);
    // Focus returns to the gauge whether or not a new object was chosen.
    SetFocus();
}

void GaugeView::setInputObject(vellora::Parameter* parameter)
{
    setInput(korr::TMetaObjectID<vellora::Parameter>::fromObject(parameter));
}

bool GaugeView::isLive() const
{
    vellora::Ecu* ecu = ecu_.get();
    return ecu && ecu->isLive();
}

// Lists the channels behind the input, whereas collectObjects lists the input object itself.
void GaugeView::collectReferencedObjects(ViewObjectList& list)
{
    appendChannelsBehind(input().object(), list);
}

void GaugeView::collectObjects(ViewObjectList& list)
{
    if (vellora::MetaObject* object = input().object())
        list.push_back(object);
}

void GaugeView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    if (!session)
        return;
    // The old subscription ends before the new one is made, so a view given another session does
    // not keep reacting to the previous ECU.
    commsConnection_.disconnect();
    Session* s = sessionOf(session);
    holder_.session = s;
    vellora::Ecu* ecu = s ? s->ecu() : nullptr;
    ecu_ = ecu;
    if (ecu) {
        korr::GuardedPtr<GaugeView> self(this);
        // The new status value is ignored; the handler is called without it.
        commsConnection_ = ecu->commsStatusChanged.connect([self](std::uint32_t) {
            if (self)
                self->onCommsStatusChanged();
        });
    }
}

void GaugeView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

void GaugeView::onViewFocused()
{
    AppViewPanel::onViewFocused();
    // Makes the gauge's input the session's current object whenever the view gains focus.
    if (Session* session = sessionOf(this->session()))
        session->setCurrentObject(input().object());
}

void GaugeView::forwardMousePress(int button, const wxPoint& screenPosition)
{
    // A view that is not docked has no window to move, so the press is dropped.
    if (DockedWindow* window = dockedWindow())
        window->startMove(button, screenPosition);
}

void GaugeView::onLeftDown(wxMouseEvent& event)
{
    // Skipping lets the default handling of the click go on after this handler.
    event.Skip();
    // The gauge clicked on becomes the active view, so that the view
    // commands and their shortcuts (Limits..., Alt-L) reach it.
    if (AcceptsFocus() && wxWindow::FindFocus() != this)
        SetFocus();
    korr::GuardedPtr<GaugeView> self(this);
    // The event's position is relative to this view, while the docked window expects screen
    // coordinates.
    forwardMousePress(1, ClientToScreen(event.GetPosition()));
}

} // namespace txcore
