#pragma once
// txcore::Session: the context that views, editors and tools share while
// they work on one ECU. It names the ECU object and the ECU mediator, owns
// the session's models (the calibration-object models, the catalogue of
// view items, the units shown and edited here and the user's unit
// preferences), keeps the user's current object, the base-unit choices that
// travel with a tab layout and a calibration of its own for off-line work.
// The main frame holds one session at a time and replaces it whenever its
// ECU object changes; other windows with an ECU of their own (the ECU
// simulator, the conversion-template builder, the signal generator) make
// their own, with kNoViewItems.
//
// Sessions are held by shared pointers and referred to by guarded ones: a
// view or a call posted to the main thread that outlives its session finds
// it gone and does nothing. Views restored from a layout find their session
// on the archive's context stack (SessionContextScope, fromContext).
//
// Construction creates the models and connects the session to its units
// model and its ECU (definition reset: the definition's units are copied
// into the units model; calibration reset: the unit preferences are
// reloaded with the ECU's image attached and applied on the main thread;
// the image keeps its base unit overrides as the text of its file setting
// "UNITS", and the preferences let go of an image before it is destroyed);
// a step that throws undoes the
// steps before it and the exception passes on. The units of the units model
// and of the definition are kept equal in both directions without echoing
// a copy back.
//
// Errors: the queries (vdf, calibrationVdf, offlineCalibration, vdfIdentity)
// answer null or empty values without ECU, calibration or definition and
// raise nothing. The calibration-reset work shows its errors in message
// boxes (each of its two steps in its own guard) and passes none on.
// serialize passes the archive's exceptions on to the layout reader.
//
// Threading: the main thread only, except that the ECU's calibration-reset
// signal may come from any thread: the session then only posts its work to
// the main thread.
#include "app/calmodel/ISession.h"
#include "app/views/IViewSession.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/units/UnitPreferences.h"

#include <functional>
#include <memory>
#include <vector>

class EcuMediator;

namespace korr {
class Archive;
class IFxScriptEngine;
class IMetaObjectModel;
class ModelManager;
class UserSettings;
enum class RangeMode; // app/settings/UserSettings.h
namespace units {
class UnitSystem;
}
} // namespace korr

namespace vellora {
class Calibration;
class Ecu;
class EcuIdentity;
class FormulaContext;
class ICalibration;
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {

class IScriptHost;
class ISessionFrame;
class Session;
class ViewItemModel;

// What a session takes from the program around it.
struct SessionServices
{
    explicit SessionServices(korr::UserSettings& userSettings) : settings(userSettings) {}

    // The user's settings: the range-mode preference of the calibration
    // models' value ranges, and the "LastWorkingLayout/" keys (saved when
    // one is written). They outlive the session.
    korr::UserSettings& settings;
    // The main frame, for the main frame's session: the Status window and
    // the layout-changed flag. None for other sessions.
    ISessionFrame* frame = nullptr;
    // Shows an error text of the calibration-reset work; empty: an error
    // message box with OK, parented to the active top-level window (else the
    // application's top window).
    std::function<void(const korr::String&)> showError;
    // Called after each of the seven construction steps with the session
    // being built and the step's number (1 to 7); what it throws fails the
    // construction at that step. For tests and diagnostics; empty: nothing.
    std::function<void(const Session&, int step)> constructionStep;
    // The script engine of the session's function objects (not owned; it
    // outlives the session). None: they never run.
    korr::IFxScriptEngine* fxScripts = nullptr;
    // The same for the channel lists' scripts.
    korr::IChannelScriptEngine* channelScripts = nullptr;
    // The script host of the scripts the tools run over the session's
    // objects (not owned; it outlives the session). None: their global
    // functions do nothing.
    IScriptHost* scriptHost = nullptr;
};

class Session : public korr::GuardedObject, public korr::ISession, public IViewSession
{
public:
    // Options bit 0: no view-item model, and none stored in layouts.
    static constexpr int kNoViewItems = 1;

    // `ecu` may be null; `mediator` is the main frame's (null for other
    // sessions). Neither is owned; both outlive the session.
    Session(vellora::Ecu* ecu, EcuMediator* mediator, int options, const SessionServices& services);
    // Releases the off-line calibration and the signals, then deletes the
    // unit preferences, the units model, the view-item model and the model
    // manager, in that order.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- What the session names and owns ----
    vellora::Ecu* ecu() const override { return ecu_; }
    EcuMediator* mediator() const { return mediator_; }
    int options() const { return options_; }
    korr::ModelManager* modelManager() const override { return modelManager_.get(); }
    korr::IFxScriptEngine* fxScriptEngine() const override { return services_.fxScripts; }
    korr::IChannelScriptEngine* channelScriptEngine() const override
    {
        return services_.channelScripts;
    }
    IScriptHost* scriptHost() const override { return services_.scriptHost; }
    // Null when the options have kNoViewItems.
    ViewItemModel* viewItemModel() const { return viewItemModel_.get(); }
    // The units shown and edited in this session; its `changed` signal is
    // the units model's change signal.
    korr::units::UnitSystem& unitsModel() const { return *unitsModel_; }
    korr::units::UnitPreferences* unitPreferences() const { return unitPreferences_.get(); }
    const SessionServices& services() const { return services_; }

    // The definition of the session's ECU; null without ECU or definition.
    // Creates nothing.
    vellora::Vdf* vdf() const override;
    // The model of the object (made by the model manager on first request);
    // null for a null object.
    korr::IMetaObjectModel* metaObjectModel(const vellora::MetaObject* object) const;
    // The model of the definition's object of that name, else the
    // placeholder the model manager keeps under the name (made when
    // missing).
    korr::IMetaObjectModel* metaObjectModelByName(const korr::String& name) const;

    // The innermost Session on the archive's context stack (an entry of
    // SessionContextScope, or a view or model session entry that is a
    // Session), or null.
    static Session* fromContext(const korr::Archive& archive);

    // ---- The user's current object ----
    vellora::MetaObject* currentObject() const;
    // Stores the object and emits currentObjectChanged when it differs.
    void setCurrentObject(vellora::MetaObject* object);
    korr::Signal<vellora::MetaObject*> currentObjectChanged;

    // ---- The connection and the calibration ----
    // The ECU exists and its comms API reports a connection.
    bool isConnected() const;
    // The definition held by the calibration the ECU carries; null without
    // ECU, calibration or definition.
    vellora::Vdf* calibrationVdf() const;
    // The session's own file calibration for the definition of the ECU's
    // calibration, made when missing or when that definition's identity no
    // longer matches the kept one's; empty without ECU or such definition.
    std::shared_ptr<vellora::Calibration> offlineCalibration();
    // Copies the data of offlineCalibration() into the ECU's calibration
    // (only when both have the same definition name and region layout).
    void applyOfflineCalibration();
    // The identity of the ECU's definition, or a shared empty identity.
    const vellora::EcuIdentity& vdfIdentity() const;
    // A calibration of the session's own that views write into to learn
    // what a change would store, never seen by the ECU: made for the
    // definition of the ECU's calibration when missing or when that
    // definition is another one; null without ECU or such definition.
    std::shared_ptr<vellora::Calibration> scratchCalibration();
    // The scratch calibration with the ECU calibration's data copied into
    // it; null when there is no scratch calibration or the copy is refused.
    vellora::Calibration* resetScratchCalibration();

    // ---- Working layouts ----
    // "LastWorkingLayout/" and the name of the ECU's definition; empty
    // without a definition.
    korr::String lastWorkingLayoutKey() const;
    // The value of that key in the settings (empty when the key is empty or
    // unset).
    korr::String lastWorkingLayout() const;
    // Writes the value and saves the settings; nothing with an empty key.
    void setLastWorkingLayout(const korr::String& path);

    // ---- Layouts ----
    // The session's part of a layout file: the models ("models" when reading
    // and present, else "models_ex"), then the view items ("views", unless
    // kNoViewItems), then "base_units" (merged into the session's map when
    // reading).
    void serialize(korr::Archive& archive);

    // ---- Base units ----
    const korr::units::BaseUnitMap& baseUnits() const { return baseUnits_; }
    // An equal map changes nothing; any other is stored, sets the main
    // frame's layout-changed flag and emits baseUnitsChanged once.
    void setBaseUnits(const korr::units::BaseUnitMap& units);
    // Adds the entries whose keys the session's map lacks (existing keys keep
    // their values), then setBaseUnits with the result.
    void mergeBaseUnits(const korr::units::BaseUnitMap& units);
    korr::Signal<> baseUnitsChanged;

    // ---- Messages ----
    // With a mediator: pops the frame's Status window up and adds the text
    // to the mediator's status messages as a warning. Without one: nothing.
    void showStatusMessage(const korr::String& text);

    // ---- korr::ISession (the calibration models' view of the session) ----
    korr::units::UnitPreferences* units() const override { return unitPreferences_.get(); }
    // Sets the main frame's layout-changed flag (nothing without a frame).
    void markLayoutChanged() override;
    // The user's "Range Mode" preference, read from the settings at each call.
    korr::RangeMode rangeModePreference() const override;

    // ---- IViewSession (the views' view of the session) ----
    // The link through which the unit preferences reach the ECU's image
    // (its unit text); null while the preferences have none attached.
    korr::units::UnitPreferencesCalibration* unitCalibration() const;

    // The ECU as the calibration holder (it relays its image's signals);
    // null without an ECU.
    vellora::ICalibration* calibration() override;
    korr::String definitionName() override;
    // A context over the ECU; null without an ECU.
    vellora::FormulaContext* formulaContext() override;

private:
    class UnitsLink;
    class CalibrationUnitsLink;
    class EcuFormulaContext;

    // Step 4's and step 5's slots.
    void onUnitsModelChanged();
    void onVdfUnitsChanged();
    void onCalReset();
    // The calibration-reset work, on the main thread.
    void reloadUnitPreferences();
    // Points the calibration link at the ECU's image (none: detached from
    // the preferences); true when the image differs from the one before.
    bool followCalibration();
    void onCalibrationDestroyed(vellora::ICalibration* image);
    void showError(const korr::String& text) const;
    void step(int number) const;

    // In declaration order, as the data of a session are listed.
    vellora::Ecu* ecu_ = nullptr;
    EcuMediator* mediator_ = nullptr;
    SessionServices services_;
    std::unique_ptr<korr::ModelManager> modelManager_;
    std::unique_ptr<ViewItemModel> viewItemModel_;
    std::unique_ptr<korr::units::UnitSystem> unitsModel_;
    std::unique_ptr<UnitsLink> unitsLink_;
    std::unique_ptr<korr::units::UnitPreferences> unitPreferences_;
    // The ECU's image as the preferences see it: its unit text.
    std::unique_ptr<CalibrationUnitsLink> calibrationUnits_;
    korr::SignalConnectionTemporary calibrationDestroyed_;
    bool copying_ = false;
    korr::GuardedPtr<vellora::MetaObject> currentObject_;
    int options_ = 0;
    korr::units::BaseUnitMap baseUnits_;
    std::shared_ptr<vellora::Calibration> offlineCalibration_;
    std::shared_ptr<vellora::Calibration> scratchCalibration_;
    // The definition the scratch calibration was made for.
    const vellora::Vdf* scratchVdf_ = nullptr;
    std::unique_ptr<EcuFormulaContext> formulaContext_;
    // The connections made at construction, ended first when it fails.
    std::vector<korr::SignalConnectionTemporary> connections_;
};

// Puts the session on the archive's context stack for the scope's lifetime,
// where the views (IViewSession::fromContext), the readers of object
// references (korr::sessionFromArchive) and Session::fromContext find it.
class SessionContextScope
{
public:
    SessionContextScope(korr::Archive& archive, Session* session);
    ~SessionContextScope();
    SessionContextScope(const SessionContextScope&) = delete;
    SessionContextScope& operator=(const SessionContextScope&) = delete;

private:
    struct Scopes;
    std::unique_ptr<Scopes> scopes_;
};

// The base-unit table in an archive. Text archives: one "item" per entry in
// key order, holding "key" (the name) and "value" with "id" (the unit's
// script id); reading empties the table, a repeated key keeps its last
// value and an item without "value" leaves its entry as it was. Binary
// archives: a 32-bit count, then each key and script id; a count beyond what
// the input can hold raises korr::ArchiveReadFailException.
void transferBaseUnits(korr::Archive& archive, korr::units::BaseUnitMap& units);

// Runs `work`; what it throws goes to `show` as text: a korr::Exception its
// message, a standard exception its what() read as UTF-8, anything else
// "Unspecified Exception" (translated). Nothing passes on.
void runInErrorGuard(const std::function<void()>& work,
                     const std::function<void(const korr::String&)>& show);

} // namespace txcore
