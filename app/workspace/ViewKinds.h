#pragma once
// The free-standing view kinds that `Views` makes by their class name: the
// labelled controls (button, command button, check box, radio button,
// toggle button), each built through the view registry on the page, given
// its session, its caption (the kind's default, or the label when one is
// given) and, with a label, the script id of the kind's prefix and the
// label (makeScriptId). A view takes its label or command through the small
// interfaces below; a class that is not registered makes no view (`why`
// says so, for the caller's status message). Main thread only.
#include "app/workspace/ViewPickers.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace korr {
class AbstractMetaObjectListModel;
class Model;
class ModelIndex;
} // namespace korr

namespace vellora {
class MetaObject;
class Parameter;
class Vdf;
} // namespace vellora

namespace txcore {

class DockComponent;
class IViewHost;
class IViewSession;
class IWorkPage;

// A view that shows a label of its own (a button's face, a check box's text).
class ILabelledView
{
public:
    virtual void setViewLabel(const korr::String& label) = 0;

protected:
    ~ILabelledView() = default;
};

// A view that runs a command: an action id or "wizard/" and a wizard's id.
class ICommandView
{
public:
    virtual void setViewCommand(const std::string& command) = 0;

protected:
    ~ICommandView() = default;
};

// A view that runs one user wizard.
class IWizardView
{
public:
    virtual void setWizard(const std::string& wizardId) = 0;

protected:
    ~IWizardView() = default;
};

// A view that asks the user for its object once it is made, before it is
// docked on its page (an option editor); cancelling leaves it without one.
class IObjectChoosingView
{
public:
    virtual void chooseObject() = 0;

protected:
    ~IObjectChoosingView() = default;
};

// A gauge: it shows one channel and titles itself after it.
class IGaugeView
{
public:
    virtual void setParameter(vellora::Parameter* parameter) = 0;

protected:
    ~IGaugeView() = default;
};

namespace Views {

// "Pick Channel": one parameter of the definition, chosen in the pickers'
// object selection dialog over the program-wide parameter list (made again
// for another definition). Null on Cancel, without a selection, when the
// selection is no parameter, or without the dialog.
vellora::Parameter* pickChannel(wxWindow* parent, vellora::Vdf* definition,
                                const ViewPickers& pickers);

// A sensor calibration view of the sensor table (or of none), adopted:
// captioned "<name> Calibration" ("Sensor Calibration" without one), its
// script id made from the caption, the table handed to the view.
wxWindow* createSensorCalibration(IViewSession* session, IWorkPage* page,
                                  vellora::MetaObject* sensor, korr::String* why = nullptr);

// The user settings key of the wizard chooser's geometry.
inline constexpr const char* kSelectWizardGeometryKey = "SelectWizardDialog";

// "Select Wizard": the pickers' user wizards in a model picker over the
// parent, 400 by 500 pixels (scaled) unless a geometry is stored, which OK
// stores. The chosen wizard's id; empty on Cancel, for a folder, or without
// wizards (then nothing is shown).
std::string selectWizard(wxWindow* parent, const ViewPickers& pickers);
// A wizard view of the wizard chosen with the page's pickers on the page
// (adopted); null when none was chosen or no view could be made.
wxWindow* createChosenWizard(IViewSession* session, IWorkPage* page, korr::String* why = nullptr);
// A wizard view of the wizard on the page (adopted), or null.
wxWindow* createWizard(IViewSession* session, IWorkPage* page, const std::string& wizardId,
                       korr::String* why = nullptr);

// Every character that is not an ASCII letter, "_", "$" or (after the
// first) a digit, "-" or "." becomes "_".
std::string makeScriptId(const korr::String& label);
// makeScriptId, lower-cased: the form of user wizards' and their steps' ids.
std::string toScriptId(const korr::String& text);

// The label of a command for a button's caption: for "wizard/" and an id
// the host's name of the wizard, for an action id the host's command's plain
// label (its menu text up to the first tab, without mnemonic marks); empty
// when there is no such wizard or command, or no host.
korr::String commandLabel(const std::string& command, IViewHost* host);

// Docks the window on the page as it is and places it at the page's first
// free rectangle (a work page's border and title defaults stay off it);
// given no page the window is deleted. The window, or null.
DockComponent* attachToPage(IWorkPage* page, DockComponent* window);
// The same for a window the page adopts: a work page first gives it its
// border and title defaults.
DockComponent* adoptOnPage(IWorkPage* page, DockComponent* window);

// A free-standing kind made by its registered view class: its caption, the
// prefix of the script id a label gives (null: none) and whether the view
// shows the label itself.
struct ViewKind
{
    const char* viewClass;
    const char* caption;
    const char* prefix;
    bool showsLabel;
};

// Whether the free-standing kinds refuse to be made for the session: there
// is none, or it is a calibration session without an ECU.
bool refusesFreeViews(IViewSession* session);

// A view of the kind on the page, adopted: its session, the caption (or the
// label when one is given) as its title and its window's caption, the label
// shown when the kind shows it, the script id from the prefix and a given
// label. Null (`why` says why) without a page or a registered class; null
// and nothing said when refusesFreeViews.
// `prepare`, when given, runs on the new view before its window is made;
// the window's caption is then the view's title.
wxWindow* createKind(const ViewKind& kind, IViewSession* session, IWorkPage* page,
                     const korr::String& label, korr::String* why = nullptr,
                     const std::function<void(wxWindow* view)>& prepare = {});
// A gauge of the kind showing the parameter, captioned with the title the
// gauge gives itself; adopted. Without a parameter the user picks one
// (pickChannel over the session's definition, with the page's pickers);
// none picked makes nothing.
wxWindow* createGauge(const ViewKind& kind, IViewSession* session, IWorkPage* page,
                      vellora::Parameter* parameter, korr::String* why = nullptr);
// The four gauges ("BarView", "TachoView", "ScopePanel", "NumberView"), as
// createGauge makes them: without a parameter the user picks one.
extern const ViewKind kBarGauge;
extern const ViewKind kTacho;
extern const ViewKind kScope;
extern const ViewKind kNumberGauge;
wxWindow* createBarGauge(IViewSession* session, IWorkPage* page,
                         vellora::Parameter* parameter = nullptr, korr::String* why = nullptr);
wxWindow* createTacho(IViewSession* session, IWorkPage* page,
                      vellora::Parameter* parameter = nullptr, korr::String* why = nullptr);
wxWindow* createScope(IViewSession* session, IWorkPage* page,
                      vellora::Parameter* parameter = nullptr, korr::String* why = nullptr);
wxWindow* createNumberGauge(IViewSession* session, IWorkPage* page,
                            vellora::Parameter* parameter = nullptr, korr::String* why = nullptr);

// The labelled controls, docked on the page; null when none was made.
wxWindow* createButton(IViewSession* session, IWorkPage* page, const korr::String& label,
                       korr::String* why = nullptr);
wxWindow* createCommandButton(IViewSession* session, IWorkPage* page, const std::string& command,
                              korr::String* why = nullptr);
wxWindow* createCheckBox(IViewSession* session, IWorkPage* page, const korr::String& label,
                         korr::String* why = nullptr);
wxWindow* createRadioButton(IViewSession* session, IWorkPage* page, const korr::String& label,
                            korr::String* why = nullptr);
wxWindow* createToggleButton(IViewSession* session, IWorkPage* page, const korr::String& label,
                             korr::String* why = nullptr);

} // namespace Views

} // namespace txcore
