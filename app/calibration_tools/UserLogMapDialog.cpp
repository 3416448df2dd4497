/*
 * Edits a user log map through a property grid whose rows read and write the object directly,
 * either a new one that the dialog owns or an existing one. setSession connects to the session's
 * signals and calls rebuild, which picks the edited object and has buildProperties make its rows;
 * a definition reset runs rebuild again. OK validates, and in a creating dialog hands the new
 * object to the model manager. Dialogs on existing objects are registered by object so that they
 * can be found again, and they close themselves when their object or session goes.
 */
#include "app/calibration_tools/UserLogMapDialog.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectID.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/help/HelpIdRegistry.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PropertyGrid.h"

#include <map>
#include <wx/button.h>
#include <wx/sizer.h>

namespace vellora {

// The filter types by text: "Bell Shaped" sorts first in the combo box.
void registerEnum(korr::EnumRegistry<LogMapFilterType>& registry)
{
    registry.add(LogMapFilterType::Proportional, korr::String("Proportional"));
    registry.add(LogMapFilterType::BellShaped, korr::String("Bell Shaped"));
    registry.setDefault(LogMapFilterType::Proportional);
}

} // namespace vellora

namespace korr {

namespace {

String logMapText(const char* text)
{
    return translate(String(text));
}

// The dialogs editing existing log maps, by object.
std::map<const UserLogMap*, UserLogMapDialog*>& openEditors()
{
    // The map holds plain pointers and owns nothing, so each dialog has to take its entry out
    // before it goes; the destructor and closeEditor both do.
    static std::map<const UserLogMap*, UserLogMapDialog*> editors;
    return editors;
}

} // namespace

// Whether an existing object is passed decides the mode for the dialog's whole life. The grid
// starts with an empty model, and rows appear only once setSession has run.
UserLogMapDialog::UserLogMapDialog(wxWindow* parent, UserLogMap* existing)
    : gui::wx::Dialog(parent, existing ? logMapText("Edit Log Map") : logMapText("Create Log Map"),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
                      wxString("UserLogMapDialog")),
      creating_(existing == nullptr), existing_(existing),
      properties_(std::make_unique<PropertyModel>())
{
    // A second dialog on the same object would replace this entry, which is why the destructor
    // compares the stored dialog with itself before erasing.
    if (existing)
        openEditors()[existing] = this;

    grid_ = new gui::wx::PropertyGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid_->setModel(properties_.get());
    auto* ok = new wxButton(this, wxID_OK, logMapText("&Ok"));
    ok_ = ok;
    // An existing log map takes each edit at once, so there is nothing for a Cancel button to roll
    // back and cancel_ stays null.
    wxButton* cancel = creating_ ? new wxButton(this, wxID_CANCEL, logMapText("&Cancel")) : nullptr;
    cancel_ = cancel;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0);
    if (cancel) {
        buttons->AddSpacer(5);
        buttons->Add(cancel, 0);
    }
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    const auto& ids = helpIdRegistry.UserLogMapDialog;
    AssignHelpId(*ids.propertyGrid, grid_);
    AssignHelpId(*ids.okButton, ok);
    if (cancel)
        AssignHelpId(*ids.cancelButton, cancel);

    // OK checks first; Cancel and the close box go through the dialog's own
    // handling (a creating dialog deletes its new log map with itself).
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); });
    // An editor of an existing log map destroys itself on closing; a creating dialog stays alive
    // for whoever opened it.
    destroyOnClose = !creating_;

    // Wide enough for the longest names beside their values.
    SetSize(gui::wx::scaleByDpi(this, 360, 500));
    CentreOnParent(wxBOTH);
}

// The signal handlers capture this dialog, so they are disconnected before anything they use is
// taken down.
UserLogMapDialog::~UserLogMapDialog()
{
    disconnectSession();
    if (const UserLogMap* existing = existing_.get()) {
        auto found = openEditors().find(existing);
        if (found != openEditors().end() && found->second == this)
            openEditors().erase(found);
    }
    // The registry may still hold the dialog under an object that went.
    std::erase_if(openEditors(), [this](const auto& entry) { return entry.second == this; });
    // The rows go before the object they read.
    properties_->clear();
    // Destroys a new log map that was never accepted. After OK the pointer is empty and the
    // manager's object is left alone.
    owned_.reset();
}

// The pointer serves only as a key and is not dereferenced here. Null when no dialog edits that
// object; creating dialogs are not registered and cannot be found.
UserLogMapDialog* UserLogMapDialog::findForLogMap(const UserLogMap* logMap)
{
    if (!logMap)
        return nullptr;
    auto found = openEditors().find(logMap);
    return found == openEditors().end() ? nullptr : found->second;
}

// Null before a session is set, without a definition, and once the edited object has gone.
UserLogMap* UserLogMapDialog::editedLogMap() const
{
    return edited_.get();
}

void UserLogMapDialog::disconnectSession()
{
    definitionConnection_.disconnect();
    removedConnection_.disconnect();
}

// The first call attaches the dialog. A later call with another session closes an editor, since
// its log map belongs to the old one, while a creating dialog moves over. The same session again
// only renews the connections and the rows.
void UserLogMapDialog::setSession(ISession* session)
{
    if (session_) {
        // Dropped even when the session stays the same, otherwise the connecting below would come
        // on top of the old connections.
        disconnectSession();
        if (session != session_ && !creating_) {
            closeEditor();
            return;
        }
    }
    session_ = session;
    manager_ = session_ ? session_->modelManager() : nullptr;
    if (session_) {
        // A session may have no ECU; the dialog then shows what it can but hears of no definition
        // reset.
        if (vellora::Ecu* ecu = session_->ecu())
            definitionConnection_ = ecu->definitionReset.connect([this] {
                // A session that went (its model manager with it) leaves an
                // editor nothing to show.
                if (!liveSession() && !creating_)
                    closeEditor();
                else
                    rebuild();
            });
        // Lets an editor close when its log map is deleted elsewhere, such as in the list of user
        // objects.
        if (ModelManager* manager = manager_.get())
            removedConnection_ = manager->userObjectRemoved.connect(
                [this](vellora::MetaObject* object) { onObjectRemoved(object); });
    }
    // Also runs for a null session, where it clears the rows.
    rebuild();
}

void UserLogMapDialog::rebuild()
{
    // The old rows refer to the log map edited so far, so they go before that object can be
    // replaced or destroyed below.
    properties_->clear();
    ISession* session = liveSession();
    if (session && session->vdf()) {
        if (creating_) {
            // Makes a new log map only when there is none yet. A definition reset before OK keeps
            // the one being filled in, and after OK owned_ is empty while edited_ still points to
            // the manager's object, so no second one is made.
            if (!owned_ && !edited_)
                owned_ = std::make_unique<UserLogMap>(*session);
            if (owned_)
                edited_ = owned_.get();
        } else {
            // The guard reads null if the existing log map has gone, and the grid then stays
            // empty.
            edited_ = existing_.get();
        }
        if (UserLogMap* logMap = edited_.get())
            buildProperties(*logMap);
    } else {
        // Without a definition a log map not yet accepted is discarded together with its entries;
        // a later rebuild starts a fresh one.
        owned_.reset();
        edited_ = nullptr;
    }
    // Announces the finished set of rows to the grid in one reset, also when the set is empty.
    properties_->emitAboutToReset();
    properties_->emitStructureReset();
    // The longest names ("Use Secondary Filtering", "Max +ve Absolute
    // Change") show whole, the values keeping the rest.
    if (properties_->rowCount() > 0)
        grid_->setNameWidth(
            grid_->fittedNameWidth(*properties_, gui::wx::scaleByDpiValue(this, 230)));
}

// Adds the rows in the order they are to appear. Each getter and setter keeps its own copy of the
// accessor below, so the rows stay usable after this method returns, and a setter writes straight
// to the log map without waiting for OK.
void UserLogMapDialog::buildProperties(UserLogMap& logMap)
{
    const GuardedPtr<UserLogMap> held(&logMap);
    // Every row reads and writes the log map; one that went raises the
    // expired-object error (the rows are cleared before that can happen).
    const auto live = [held]() -> UserLogMap& {
        if (!held)
            throw ObjectExpiredException();
        return *held;
    };
    const auto add = [this](const RCPtr<Property>& property) {
        properties_->addProperty(property.get());
    };
    const auto describe = [](const char* name) {
        return describeProperty(String(), logMapText(name));
    };
    ModelManager* manager = manager_.get();
    vellora::Vdf* definition = logMap.vdf();

    add(makeProperty(
        StringPropertyPolicy(), describe("Name"), [live] { return live().name(); },
        [live](const String& text) { live().setName(text); }));

    // Candidates are the objects offered for the choice. They come from the manager and stay unset
    // when there is none.
    MetaObjectIDPropertyPolicy<vellora::Map> maps;
    if (manager)
        maps.candidates = manager->mapModel();
    maps.definition = definition;
    add(makeMetaObjectIDProperty(
        maps, describe("Map Base"), [live] { return live().baseMapId(); },
        [live](const TMetaObjectID<vellora::Map>& id) { live().setBaseMapId(id); }));

    // The three parameter rows share the session's one list of parameters.
    MetaObjectIDPropertyPolicy<vellora::Parameter> parameters;
    if (manager)
        parameters.candidates = manager->parameterModel();
    parameters.definition = definition;
    add(makeMetaObjectIDProperty(
        parameters, describe("Logged Value"), [live] { return live().loggedParameterId(); },
        [live](const TMetaObjectID<vellora::Parameter>& id) { live().setLoggedParameterId(id); }));

    // The log map holds each value to its range (times from 0, percentages
    // up to 100).
    add(makeProperty(
        SignedIntPolicy(), describe("Remove Time (ms)"), [live] { return int(live().removeTime()); },
        [live](int ms) { live().setRemoveTime(ms); }));
    add(makeProperty(
        SignedIntPolicy(), describe("Weight Time (ms)"), [live] { return int(live().weightTime()); },
        [live](int ms) { live().setWeightTime(ms); }));
    add(makeProperty(
        UInt16Policy(), describe("Filter Limits (%)"), [live] { return live().filterLimit(); },
        [live](std::uint16_t value) { live().setFilterLimit(value); }));
    add(makeProperty(
        UInt16Policy(), describe("Site Accuracy (%)"), [live] { return live().siteAccuracy(); },
        [live](std::uint16_t value) { live().setSiteAccuracy(value); }));
    add(makeProperty(
        UInt16Policy(), describe("100% Weighting"), [live] { return live().weight100(); },
        [live](std::uint16_t value) { live().setWeight100(value); }));
    // The choices and their texts come from the registerEnum function above.
    add(makeProperty(
        EnumPolicy<vellora::LogMapFilterType>(), describe("Filter Type"),
        [live] { return live().filterType(); },
        [live](vellora::LogMapFilterType type) { live().setFilterType(type); }));

    // A filter row reads as no object while its use is off; choosing a
    // parameter turns the use on, clearing it turns it off.
    struct Filter
    {
        const char* use;
        const char* parameter;
        const char* minimum;
        const char* maximum;
        bool secondary;
    };
    // One loop makes four rows for each of the two filters. The first pass has the flag true and
    // adds "Use Secondary Filtering", "Secondary Filter", "Secondary Min" and "Secondary Max"; the
    // second has it false and does the same for the tertiary filter.
    for (const Filter& filter : {Filter{"Use Secondary Filtering", "Secondary Filter",
                                        "Secondary Min", "Secondary Max", true},
                                 Filter{"Use Tertiary Filtering", "Tertiary Filter",
                                        "Tertiary Min", "Tertiary Max", false}}) {
        // The flag is copied for the lambdas because they outlive the loop, whose array of filters
        // is a temporary.
        const bool secondary = filter.secondary;
        // Switches the filter itself; the parameter row below shows the effect, since it depends
        // on this state.
        add(makeProperty(
            YesNoPolicy(), describe(filter.use),
            [live, secondary] {
                return secondary ? live().isSecondaryEnabled() : live().isTertiaryEnabled();
            },
            [live, secondary](bool on) {
                if (secondary)
                    live().setSecondaryEnabled(on);
                else
                    live().setTertiaryEnabled(on);
            }));
        add(makeMetaObjectIDProperty(
            parameters, describe(filter.parameter),
            [live, secondary] {
                return secondary ? live().secondaryParameterId() : live().tertiaryParameterId();
            },
            [live, secondary](const TMetaObjectID<vellora::Parameter>& id) {
                if (secondary)
                    live().setSecondaryParameterId(id);
                else
                    live().setTertiaryParameterId(id);
            }));
        // The minimum and the maximum are separate rows, and nothing here compares them with each
        // other.
        add(makeProperty(
            RealPropertyPolicy(), describe(filter.minimum),
            [live, secondary] {
                return secondary ? live().secondaryMinimum() : live().tertiaryMinimum();
            },
            [live, secondary](double value) {
                if (secondary)
                    live().setSecondaryMinimum(value);
                else
                    live().setTertiaryMinimum(value);
            }));
        add(makeProperty(
            RealPropertyPolicy(), describe(filter.maximum),
            [live, secondary] {
                return secondary ? live().secondaryMaximum() : live().tertiaryMaximum();
            },
            [live, secondary](double value) {
                if (secondary)
                    live().setSecondaryMaximum(value);
                else
                    live().setTertiaryMaximum(value);
            }));
    }

    // The last four rows limit the change separately for rises and falls, each as an absolute
    // amount and as a percentage.
    add(makeProperty(
        RealPropertyPolicy(), describe("Max +ve Absolute Change"),
        [live] { return live().maxAbsoluteChange(); },
        [live](double value) { live().setMaxAbsoluteChange(value); }));
    add(makeProperty(
        RealPropertyPolicy(), describe("Max +ve % Change"),
        [live] { return live().maxPercentChange(); },
        [live](double value) { live().setMaxPercentChange(value); }));
    add(makeProperty(
        RealPropertyPolicy(), describe("Max -ve Absolute Change"),
        [live] { return live().maxNegativeAbsoluteChange(); },
        [live](double value) { live().setMaxNegativeAbsoluteChange(value); }));
    add(makeProperty(
        RealPropertyPolicy(), describe("Max -ve % Change"),
        [live] { return live().maxNegativePercentChange(); },
        [live](double value) { live().setMaxNegativePercentChange(value); }));
}

// Returns the message of the first check that fails, or an empty string when the log map can be
// accepted. The null check has to come first because the others read the log map.
String UserLogMapDialog::validationError()
{
    UserLogMap* logMap = edited_.get();
    if (!logMap)
        return logMapText("No ECU definition file loaded.");
    if (!logMap->baseMap())
        return logMapText("Invalid \"Base Map\".");
    if (!logMap->loggedParameter())
        return logMapText("Invalid \"Logged Value\" input.");
    // The name is read once, so the empty check and the search of the definition judge the same
    // text.
    const String name = logMap->name();
    if (name.empty())
        return logMapText("You must provide a name for the Log Map.");
    vellora::Vdf* definition = logMap->vdf();
    // Compares with the definition's log maps. If it already has one called "Boost", that name is
    // refused and takes the place of %1 in the message. Without a definition the check is skipped.
    if (definition && definition->findLogMap(name, false, true))
        return logMapText("A Log Map called \"%1\" already exists in the ECU definition file.").arg(name);
    return String();
}

// A failed check shows its message and leaves the dialog open with all entries kept.
void UserLogMapDialog::onOk()
{
    const String error = validationError();
    if (!error.empty()) {
        gui::wx::AppWarningMessageBox(error, wxOK, this);
        return;
    }
    // Only a new log map that is still owned is handed over. An existing one has its edits
    // already, and a further OK after the handover finds owned_ empty and adds nothing twice.
    if (creating_ && owned_) {
        ModelManager* manager = manager_.get();
        // Checked before the move, so that a missing manager leaves the new log map with the
        // dialog.
        if (!manager) {
            gui::wx::AppWarningMessageBox(logMapText("No ECU definition file loaded."), wxOK, this);
            return;
        }
        // The manager owns it from here; the rows keep showing it.
        manager->addUserObject(std::move(owned_));
    }
    // A modal dialog has to end its loop with a result for the caller, while a modeless one just
    // closes.
    if (IsModal())
        endModal(wxID_OK);
    else
        Close();
}

// The signal reports every removed user object, so it is matched against the one edited here. A
// creating dialog ignores it.
void UserLogMapDialog::onObjectRemoved(vellora::MetaObject* object)
{
    if (!creating_ && object && object == existing_.get())
        closeEditor();
}

// Shuts the editor down without asking, for when its object or session has gone.
void UserLogMapDialog::closeEditor()
{
    // Closing can be requested again before the window is really gone, so only the first call does
    // the work.
    if (closing_)
        return;
    closing_ = true;
    disconnectSession();
    // Cleared at once because wxWidgets may delay deleting a top-level window, and until then the
    // grid must not read an object that is going.
    properties_->clear();
    owned_.reset();
    edited_ = nullptr;
    // Searches by dialog and not by object, because existing_ may already read null. From here on
    // findForLogMap no longer returns this dialog.
    std::erase_if(openEditors(), [this](const auto& entry) { return entry.second == this; });
    Destroy();
}

} // namespace korr
