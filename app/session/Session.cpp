#include "app/session/Session.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SessionArchiveScope.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/ISessionFrame.h"
#include "app/settings/UserSettings.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/units/UnitSystem.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <exception>
#include <utility>

namespace txcore {

namespace {

using korr::String;
using korr::units::BaseUnitMap;
using korr::units::UnitSystem;

const wchar_t* const kLastWorkingLayout = L"LastWorkingLayout/";

// Sets the flag for its lifetime and puts the value before it back, also
// when an exception leaves the scope.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

// The units of a unit system, without its signal (a copy of the whole system
// would take the signal's connections along).
void copyUnits(const UnitSystem& from, UnitSystem& to)
{
    to.quantities = from.quantities;
    to.predefined = from.predefined;
    to.custom = from.custom;
}

// The units a definition shows: its own system, else the program's.
const UnitSystem& definitionUnits(const vellora::Vdf& definition)
{
    if (const auto& own = definition.unitSystem())
        return *own;
    return UnitSystem::instance();
}

// The error box of the calibration-reset work: OK, on the active top-level
// window, else on the application's top window.
void showErrorBox(const String& text)
{
    wxWindow* parent = nullptr;
    if (wxWindow* active = wxGetActiveWindow())
        parent = wxGetTopLevelParent(active);
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    korr::gui::wx::showError(text, wxOK, parent);
}

} // namespace

// What the unit preferences see of the session. Its own object, because the
// session's signal `baseUnitsChanged` and the interface's operation of that
// name cannot share one class.
class Session::UnitsLink : public korr::units::UnitPreferencesSession
{
public:
    explicit UnitsLink(Session& session) : session_(session) {}

    UnitSystem& unitSystem() override { return session_.unitsModel(); }
    const BaseUnitMap& baseUnits() const override { return session_.baseUnits(); }
    void setBaseUnits(const BaseUnitMap& units) override { session_.setBaseUnits(units); }
    korr::Signal<>& baseUnitsChanged() override { return session_.baseUnitsChanged; }
    void reportUnitWarning(const String& text) override
    {
        if (session_.mediator())
            session_.showStatusMessage(text);
        else
            korr::logging::logWarning(text);
    }
    korr::units::UnitPreferencesDefinition* unitDefinition() override { return session_.vdf(); }

private:
    Session& session_;
};

// The ECU's calibration image as the unit preferences see it: the text of
// its file setting "UNITS" and its definition. A calibration that keeps no
// file settings has an empty text and takes none.
class Session::CalibrationUnitsLink : public korr::units::UnitPreferencesCalibration
{
public:
    static constexpr const wchar_t* kUnitsKey = L"UNITS";

    explicit CalibrationUnitsLink(vellora::ICalibration& image) : image_(&image) {}

    vellora::ICalibration* image() const { return image_; }
    void forget() { image_ = nullptr; }

    String unitText() const override
    {
        if (!image_)
            return String();
        try {
            return image_->valueForKey(String(kUnitsKey)).toString();
        } catch (const std::exception&) {
            return String();
        }
    }
    void setUnitText(const String& text) override
    {
        if (!image_)
            return;
        try {
            // The image marks itself changed only when the text differs.
            image_->setValueForKey(String(kUnitsKey), korr::Variant(text));
        } catch (const std::exception& error) {
            korr::logging::logWarning(String("The calibration keeps no unit overrides: ") +
                                      String::fromUtf8(error.what()));
        }
    }
    korr::units::UnitPreferencesDefinition* unitDefinition() override
    {
        return image_ ? image_->vdf() : nullptr;
    }

private:
    vellora::ICalibration* image_;
};

// The context the formulas of the session's ECU compile against: its
// definition, its system constants, and the ECU as the calibration values
// are read from.
class Session::EcuFormulaContext : public vellora::FormulaContext
{
public:
    explicit EcuFormulaContext(vellora::Ecu& ecu) : ecu_(&ecu) {}

    vellora::Vdf* vdf() const override { return ecu_ ? ecu_->vdf() : nullptr; }
    std::optional<String> systemConstant(const String& name) const override
    {
        return ecu_ ? ecu_->systemConstant(name) : std::nullopt;
    }
    vellora::ICalibration* valueCalibration() const override { return ecu_.get(); }

private:
    korr::GuardedPtr<vellora::Ecu> ecu_;
};

Session::Session(vellora::Ecu* ecu, EcuMediator* mediator, int options,
                 const SessionServices& services)
    : ecu_(ecu), mediator_(mediator), services_(services), options_(options)
{
    try {
        // 1. The plain fields (above).
        step(1);
        // 2. The model manager.
        modelManager_ = std::make_unique<korr::ModelManager>(*this);
        step(2);
        // 3. The units model, empty.
        unitsModel_ = std::make_unique<UnitSystem>();
        step(3);
        // 4. The user's unit changes go to the definition.
        connections_.push_back(unitsModel_->changed.connect(this, &Session::onUnitsModelChanged));
        step(4);
        // 5. The ECU's resets. The posts of the calibration-reset signal go
        // to the server, which is made here on the main thread.
        if (ecu_) {
            connections_.push_back(
                ecu_->definitionReset.connect(this, &Session::onVdfUnitsChanged));
            connections_.push_back(ecu_->calibrationReset.connect(this, &Session::onCalReset));
            korr::MessageDelegateServer::instance();
            formulaContext_ = std::make_unique<EcuFormulaContext>(*ecu_);
            // A session made for an ECU that already has its definition
            // starts with the definition's units, as a definition reset
            // would give them.
            onVdfUnitsChanged();
        }
        step(5);
        // 6. The catalogue of view items.
        if (!(options_ & kNoViewItems)) {
            viewItemModel_ = std::make_unique<ViewItemModel>();
            viewItemModel_->setSession(this);
            // A new definition of the ECU gives the catalogue a new tree.
            if (ecu_)
                connections_.push_back(ecu_->definitionReset.connect(this, [this] {
                    if (viewItemModel_)
                        viewItemModel_->rebuild();
                }));
        }
        step(6);
        // 7. The unit preferences.
        unitsLink_ = std::make_unique<UnitsLink>(*this);
        unitPreferences_ = std::make_unique<korr::units::UnitPreferences>(*unitsLink_);
        step(7);
    } catch (...) {
        // The members built so far go with the unwinding, in reverse order;
        // the connections end first, so nothing reaches a part-built session.
        for (const korr::SignalConnectionTemporary& connection : connections_)
            connection.disconnect();
        throw;
    }
}

Session::~Session()
{
    if (unitPreferences_)
        unitPreferences_->attachCalibration(nullptr);
    calibrationDestroyed_.disconnect();
    calibrationUnits_.reset();
    offlineCalibration_.reset();
    scratchCalibration_.reset();
    for (const korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
    connections_.clear();
    unitPreferences_.reset();
    unitsLink_.reset();
    unitsModel_.reset();
    viewItemModel_.reset();
    modelManager_.reset();
    formulaContext_.reset();
}

void Session::step(int number) const
{
    if (services_.constructionStep)
        services_.constructionStep(*this, number);
}

vellora::Vdf* Session::vdf() const
{
    return ecu_ ? ecu_->vdf() : nullptr;
}

korr::IMetaObjectModel* Session::metaObjectModel(const vellora::MetaObject* object) const
{
    return modelManager_->modelFor(const_cast<vellora::MetaObject*>(object));
}

korr::IMetaObjectModel* Session::metaObjectModelByName(const String& name) const
{
    if (vellora::Vdf* definition = vdf())
        if (vellora::VdfItem* item = definition->findItem(name))
            return modelManager_->modelFor(item);
    return modelManager_->modelForId(korr::ModelIdentity{name, String(), String()});
}

Session* Session::fromContext(const korr::Archive& archive)
{
    const auto& context = archive.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it) {
        if (IViewSession* view = IViewSession::fromContextEntry(*it)) {
            if (auto* session = dynamic_cast<Session*>(view))
                return session;
        } else if (korr::ISession* model = korr::sessionFromContextEntry(*it)) {
            if (auto* session = dynamic_cast<Session*>(model))
                return session;
        }
    }
    return nullptr;
}

vellora::MetaObject* Session::currentObject() const
{
    return currentObject_.get();
}

void Session::setCurrentObject(vellora::MetaObject* object)
{
    if (object == currentObject_.get())
        return;
    currentObject_ = object;
    currentObjectChanged(object);
}

bool Session::isConnected() const
{
    if (!ecu_)
        return false;
    const vellora::CommsApi& comms = ecu_->commsApi();
    return comms.protocol() && (comms.statusWord() & vellora::Comms::kStatusConnected) != 0;
}

vellora::Vdf* Session::calibrationVdf() const
{
    vellora::ICalibration* calibration = ecu_ ? ecu_->calibration() : nullptr;
    return calibration ? calibration->vdf() : nullptr;
}

std::shared_ptr<vellora::Calibration> Session::offlineCalibration()
{
    if (!ecu_)
        return {};
    vellora::Vdf* definition = calibrationVdf();
    if (!definition)
        return {};
    const vellora::Vdf* kept = offlineCalibration_ ? offlineCalibration_->vdf() : nullptr;
    if (!kept || !vellora::EcuIdentity::matches(kept->identity(), definition->identity()))
        offlineCalibration_ =
            std::make_shared<vellora::Calibration>(*definition, ecu_->servicesPtr());
    return offlineCalibration_;
}

void Session::applyOfflineCalibration()
{
    if (!ecu_ || !ecu_->calibration())
        return;
    auto* target = dynamic_cast<vellora::Calibration*>(ecu_->calibration());
    if (!target)
        return;
    if (std::shared_ptr<vellora::Calibration> source = offlineCalibration())
        target->copyFrom(*source);
}

std::shared_ptr<vellora::Calibration> Session::scratchCalibration()
{
    vellora::Vdf* definition = ecu_ ? calibrationVdf() : nullptr;
    if (!definition) {
        scratchCalibration_.reset();
        scratchVdf_ = nullptr;
        return {};
    }
    if (!scratchCalibration_ || scratchVdf_ != definition ||
        !vellora::EcuIdentity::matches(scratchCalibration_->vdf()->identity(),
                                       definition->identity())) {
        scratchCalibration_ =
            std::make_shared<vellora::Calibration>(*definition, ecu_->servicesPtr());
        scratchVdf_ = definition;
    }
    return scratchCalibration_;
}

vellora::Calibration* Session::resetScratchCalibration()
{
    std::shared_ptr<vellora::Calibration> scratch = scratchCalibration();
    vellora::ICalibration* live = ecu_ ? ecu_->calibration() : nullptr;
    if (!scratch || !live || !scratch->copyFrom(*live))
        return nullptr;
    return scratch.get();
}

const vellora::EcuIdentity& Session::vdfIdentity() const
{
    static const vellora::EcuIdentity empty;
    vellora::Vdf* definition = vdf();
    return definition ? definition->identity() : empty;
}

String Session::lastWorkingLayoutKey() const
{
    vellora::Vdf* definition = vdf();
    if (!definition)
        return String();
    return String(kLastWorkingLayout) + definition->name();
}

String Session::lastWorkingLayout() const
{
    const String key = lastWorkingLayoutKey();
    if (key.empty())
        return String();
    return services_.settings.value(key, korr::Variant(String())).toString();
}

void Session::setLastWorkingLayout(const String& path)
{
    const String key = lastWorkingLayoutKey();
    if (key.empty())
        return;
    services_.settings.setValue(key, korr::Variant(path));
    services_.settings.save();
}

void Session::serialize(korr::Archive& archive)
{
    SessionContextScope scope(archive, this);
    // 1. The models: "models" when a reader finds it, else "models_ex".
    const wchar_t* models =
        archive.loading() && archive.hasElement(L"models") ? L"models" : L"models_ex";
    {
        korr::ArchiveElement element(models, archive);
        if (element)
            modelManager_->serialize(archive);
    }
    // 2. The view items.
    if (viewItemModel_) {
        korr::ArchiveElement element(L"views", archive);
        if (element)
            viewItemModel_->serialize(archive);
    }
    // 3. The base units: a reader merges what it finds.
    korr::ArchiveElement element(L"base_units", archive);
    if (!element)
        return;
    if (archive.loading()) {
        BaseUnitMap read;
        transferBaseUnits(archive, read);
        mergeBaseUnits(read);
    } else {
        BaseUnitMap written = baseUnits_;
        transferBaseUnits(archive, written);
    }
}

void Session::setBaseUnits(const BaseUnitMap& units)
{
    if (units == baseUnits_)
        return;
    baseUnits_ = units;
    markLayoutChanged();
    baseUnitsChanged();
}

void Session::mergeBaseUnits(const BaseUnitMap& units)
{
    BaseUnitMap merged = baseUnits_;
    for (const auto& [name, unit] : units)
        merged.emplace(name, unit);
    setBaseUnits(merged);
}

void Session::showStatusMessage(const String& text)
{
    if (!mediator_)
        return;
    if (services_.frame)
        services_.frame->popUpStatus();
    mediator_->statusMessages().add(text, vellora::CommsMsgWarning);
}

void Session::markLayoutChanged()
{
    if (services_.frame)
        services_.frame->setLayoutChanged();
}

korr::RangeMode Session::rangeModePreference() const
{
    return services_.settings.options().rangeMode;
}

vellora::ICalibration* Session::calibration()
{
    return ecu_;
}

String Session::definitionName()
{
    vellora::Vdf* definition = vdf();
    return definition ? definition->name() : String();
}

vellora::FormulaContext* Session::formulaContext()
{
    return formulaContext_.get();
}

void Session::onUnitsModelChanged()
{
    if (copying_)
        return;
    vellora::Vdf* definition = vdf();
    if (!definition)
        return;
    FlagScope copying(copying_);
    auto units = std::make_shared<UnitSystem>();
    copyUnits(*unitsModel_, *units);
    definition->setUnitSystem(std::move(units));
    definition->notifyUnitsChanged();
}

void Session::onVdfUnitsChanged()
{
    vellora::Vdf* definition = vdf();
    if (!definition)
        return;
    FlagScope copying(copying_);
    copyUnits(definitionUnits(*definition), *unitsModel_);
    unitsModel_->changed();
}

void Session::onCalReset()
{
    // Possibly on another thread: only the post happens here.
    korr::GuardedPtr<Session> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (Session* session = self.get())
            session->reloadUnitPreferences();
    }));
}

korr::units::UnitPreferencesCalibration* Session::unitCalibration() const
{
    return unitPreferences_ ? unitPreferences_->calibration() : nullptr;
}

bool Session::followCalibration()
{
    vellora::ICalibration* image = ecu_ ? ecu_->calibration() : nullptr;
    vellora::ICalibration* before = calibrationUnits_ ? calibrationUnits_->image() : nullptr;
    if (image == before)
        return false;
    // The preferences let go of the old link before it goes.
    unitPreferences_->attachCalibration(nullptr);
    calibrationUnits_.reset();
    calibrationDestroyed_.disconnect();
    if (image) {
        calibrationUnits_ = std::make_unique<CalibrationUnitsLink>(*image);
        calibrationDestroyed_ = image->destroyed.connect(this, &Session::onCalibrationDestroyed);
    }
    return true;
}

void Session::onCalibrationDestroyed(vellora::ICalibration* image)
{
    if (!calibrationUnits_ || calibrationUnits_->image() != image)
        return;
    unitPreferences_->attachCalibration(nullptr);
    calibrationUnits_.reset();
}

void Session::reloadUnitPreferences()
{
    auto show = [this](const String& text) { showError(text); };
    // 1. The user's unit preferences for the ECU, with the ECU's image
    // attached. Without a preference file the preferences keep what they
    // hold, but a new image still brings its own overrides.
    runInErrorGuard(
        [this] {
            const bool replaced = followCalibration();
            const auto result = unitPreferences_->reload(calibrationUnits_.get());
            if (replaced && result == korr::units::UnitPreferences::LoadResult::NotLoaded &&
                unitPreferences_->calibration() != calibrationUnits_.get())
                unitPreferences_->attachCalibration(calibrationUnits_.get());
        },
        show);
    // 2. Applied to the definition's objects.
    // A definition without units of its own takes a copy of the session's
    // first: without units its objects could not convert into the display
    // units the preferences choose.
    runInErrorGuard(
        [this] {
            vellora::Vdf* definition = vdf();
            if (!definition)
                return;
            if (!definition->unitSystem()) {
                FlagScope copying(copying_);
                auto units = std::make_shared<UnitSystem>();
                copyUnits(*unitsModel_, *units);
                definition->setUnitSystem(std::move(units));
            }
            unitPreferences_->apply(*definition);
        },
        show);
}

void Session::showError(const String& text) const
{
    if (services_.showError)
        services_.showError(text);
    else
        showErrorBox(text);
}

// ---- SessionContextScope ----

struct SessionContextScope::Scopes
{
    Scopes(korr::Archive& archive, Session* session)
        : view(archive, session), model(archive, session)
    {}
    ViewSessionArchiveScope view;
    korr::SessionArchiveScope model;
};

SessionContextScope::SessionContextScope(korr::Archive& archive, Session* session)
    : scopes_(std::make_unique<Scopes>(archive, session))
{}

SessionContextScope::~SessionContextScope() = default;

// ---- Free functions ----

void transferBaseUnits(korr::Archive& archive, BaseUnitMap& units)
{
    if (archive.isText()) {
        if (archive.loading()) {
            units.clear();
            for (korr::ArchiveElementIterator it(L"item", archive); it.next();) {
                String key;
                korr::transferElement(archive, L"key", key);
                korr::units::UnitRef& unit = units[key];
                korr::ArchiveElement value(L"value", archive);
                if (!value)
                    continue;
                String id;
                korr::transferElement(archive, L"id", id);
                unit = korr::units::UnitRef::fromScriptId(id);
            }
            return;
        }
        for (const auto& [name, unit] : units) {
            korr::ArchiveElement item(L"item", archive);
            if (!item)
                continue;
            String key = name;
            korr::transferElement(archive, L"key", key);
            korr::ArchiveElement value(L"value", archive);
            String id = unit.scriptId();
            korr::transferElement(archive, L"id", id);
        }
        return;
    }
    std::uint32_t count = static_cast<std::uint32_t>(units.size());
    korr::transfer(archive, count);
    if (archive.loading()) {
        // Every entry takes at least its two text counts.
        if (count > archive.itemLimit())
            throw korr::ArchiveReadFailException();
        units.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            String key;
            String id;
            archive.readText(key);
            archive.readText(id);
            units[key] = korr::units::UnitRef::fromScriptId(id);
        }
        return;
    }
    for (const auto& [name, unit] : units) {
        archive.writeText(name);
        archive.writeText(unit.scriptId());
    }
}

void runInErrorGuard(const std::function<void()>& work,
                     const std::function<void(const String&)>& show)
{
    String text;
    try {
        work();
        return;
    } catch (const korr::Exception& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = String::fromUtf8(e.what());
    } catch (...) {
        text = korr::translate(String("Unspecified Exception"));
    }
    try {
        show(text);
    } catch (...) {
        korr::logging::logError(text);
    }
}

} // namespace txcore
