#pragma once
// What a calibration object model needs of the session it belongs to: the
// ECU (the calibration holder every read and write goes through), the
// definition, the session's model manager, its unit preferences, its user
// objects, a mark that the window layout changed and the user's preferences
// the models follow (the default range mode of their value ranges), the
// script engine of its function objects and the script host of the scripts
// its tools run. The main
// frame's session implements it; tests use a fake.
namespace vellora {
class Ecu;
class Vdf;
} // namespace vellora

namespace korr::units {
class UnitPreferences;
} // namespace korr::units

namespace txcore {
class IScriptHost;
}

namespace korr {

class IFxScriptEngine;
class IChannelScriptEngine;
class ModelManager;
enum class RangeMode; // app/settings/UserSettings.h

class ISession
{
public:
    virtual ~ISession() = default;

    // The session's ECU, or null when none is open.
    virtual vellora::Ecu* ecu() const = 0;
    // The definition of the session's calibration, or null.
    virtual vellora::Vdf* vdf() const = 0;
    // The session's model manager (never null while the session lives).
    virtual ModelManager* modelManager() const = 0;
    // The session's unit preferences (for unit texts of objects without a
    // definition), or null.
    virtual units::UnitPreferences* units() const = 0;
    // Tells the session that its window layout changed and wants saving.
    virtual void markLayoutChanged() = 0;
    // The user's default range mode ("Range Mode"), asked afresh whenever a
    // value range derives its interval, so that a change of the preference
    // reaches the ranges on their next refresh.
    virtual RangeMode rangeModePreference() const = 0;
    // The script engine that gives the session's function objects their
    // script state (FxScript.h); null when there is none (they never run).
    virtual IFxScriptEngine* fxScriptEngine() const { return nullptr; }
    // The script engine of the channel lists' channel scripts
    // (ChannelScript.h); null when there is none (they never run).
    virtual IChannelScriptEngine* channelScriptEngine() const { return nullptr; }
    // The script host of the scripts the calibration tools run over the
    // session's objects (their global functions, "app", the script editor);
    // null: those do nothing.
    virtual txcore::IScriptHost* scriptHost() const { return nullptr; }
};

} // namespace korr
