#pragma once
// korr::FxObject: a function object, a user object of the session whose
// axes, raw values, limits and scaling a script computes (usually from other
// objects, into which its edits are written back). It looks like a table or
// map to every model and view.
//
// The script defines up to seven functions (FxScript.h): getAxes() answers
// the axis objects; getRaw(axes), getMinRaw(axes) and getMaxRaw(axes) take
// the site's indexes (one per axis); setRaw(raw, axes), realFromRaw(raw,
// axes) and rawFromReal(real, axes) take a number first. The script state
// comes from the session's script engine (ISession::fxScriptEngine); without
// one the object answers the defaults below and never compiles.
//
// The script is compiled lazily, by the first operation that needs it, and
// its top level run once; a script that fails to compile or run leaves the
// object answering defaults until the script is set again. A failing
// function is reported once (as a script error) and then silenced until the
// script is set again; none of them throws. Defaults: getRaw an undefined
// value, the conversions the value passed in, raw limits 0 and 512, setRaw
// writes nothing.
//
// Axes: an element of getAxes that is no ECU object leaves an empty axis in
// its place. An empty axis counts one site and no dependencies, so that the
// object keeps the shape of its other axes and nothing dereferences it; the
// site's index along it is always 0.
//
// Sites are numbered with the last axis varying fastest.
//
// Archive (Archive form of the session's user objects): the attribute
// "name", the element "script" with the text as character data, the
// attribute "uuidstr". Main thread only.
#include "app/calmodel/FxScript.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"

#include <memory>
#include <vector>

namespace vellora {
class Ecu;
class Vdf;
} // namespace vellora

namespace korr {

class ISession;

// The longest script text a function object reads from an archive, in
// characters; a longer one is reported and left out.
inline constexpr std::size_t kMaxFxScriptLength = 1u << 20;

class FxObject : public vellora::MetaObject
{
public:
    // A bare object with no session, engine or holder (its script never
    // runs).
    FxObject() = default;
    explicit FxObject(const String& name) : name_(name) {}
    // A new object of the session: its ECU and definition, a script state
    // from the session's engine, the name "Function n" with the smallest n
    // no function object of the session has, a new identifier and the
    // default script.
    explicit FxObject(ISession& session);
    FxObject(const FxObject&) = delete;
    ~FxObject() override;

    bool accept(Visitor& visitor) override
    {
        return vellora::acceptAs<FxObject, vellora::MetaObject>(this, visitor);
    }
    // The same session, holder, script and axes, a new identifier and a
    // script state of its own.
    std::unique_ptr<vellora::MetaObject> clone() const override;

    // DisplayName and Name the name, TypeName "FxObject", ClassText the
    // identifier; others empty.
    String text(TextKind kind) const override;
    String name() const override { return name_; }
    // Renames, then tells nameChanged and changed when the name differs.
    // Throws korr::Exception for an empty name and for one another function
    // object of the session has; the name is then unchanged.
    void setName(const String& text) override;
    const String& identifierText() const { return uuid_; }
    void setIdentifierText(const String& uuid) { uuid_ = uuid; }

    ISession* session() const { return session_; }
    vellora::Ecu* holder() const { return holder_.get(); }
    vellora::Vdf* definition() const { return definition_.get(); }
    // Replaces the script state (null: none); the script compiles again.
    void setScriptState(std::unique_ptr<IFxScript> state);
    IFxScript* scriptState() const { return script_.get(); }

    const String& script() const { return script_text_; }
    // Stores the text, drops the compiled script, clears every error flag
    // and the axes, then tells scriptChanged and changed.
    void setScript(const String& text);
    // "%0 : Script" with the object's name.
    String scriptSourceName() const;
    static String defaultScript();
    // Whether the script compiled and its top level ran (compiles first).
    bool isCompiled();
    // Names and script texts equal.
    bool isEquivalent(const FxObject& other) const;
    // The archive form (see the file comment); reading sets the script
    // through setScript.
    void serialize(Archive& archive);

    int axisCount(vellora::ICalibration* = nullptr) const override;
    int siteCount(vellora::ICalibration* = nullptr) const override;
    // Compiled, run and with a global "setRaw" (does not compile).
    bool isWritable(vellora::ICalibration* = nullptr) const override;
    vellora::MetaObject* axis(int index, vellora::ICalibration* = nullptr) const override;
    vellora::Var getRaw(int element, std::uint8_t* status,
                        vellora::ICalibration* = nullptr) override;
    vellora::Var peekRaw(int element, vellora::ICalibration* calibration = nullptr) override
    {
        return getRaw(element, nullptr, calibration);
    }
    bool setRaw(const vellora::Var& raw, int element, vellora::ICalibration* = nullptr) override;
    vellora::Var adjustRaw(const vellora::Var& raw, double amount) override;
    // At the first site; getReal and setReal convert at their own site.
    vellora::Var realFromRaw(const vellora::Var& raw, vellora::ICalibration* = nullptr) override;
    vellora::Var rawFromReal(const vellora::Var& real, vellora::ICalibration* = nullptr) override;
    vellora::Var getReal(int element, vellora::ICalibration* = nullptr) override;
    bool setReal(const vellora::Var& real, int element, vellora::ICalibration* = nullptr) override;
    // The real value's text; a text is read as a number, then rawFromReal.
    String rawToText(const vellora::Var& raw, vellora::ICalibration* = nullptr) override;
    vellora::Var textToRaw(const String& text, bool& ok, vellora::ICalibration* = nullptr) override;
    void rawRange(vellora::Var& minimum, vellora::Var& maximum,
                  vellora::ICalibration* = nullptr) override;
    void realRange(vellora::Var& minimum, vellora::Var& maximum, int,
                   vellora::ICalibration* = nullptr) override;
    // The axes' dependencies, concatenated in axis order.
    int dependencyCount() const override;
    vellora::MetaObject* getDependency(int index, vellora::ICalibration* = nullptr) const override;
    std::uint32_t rawType(vellora::ICalibration* = nullptr) const override
    {
        return vellora::VarType::Double;
    }
    String displayName(vellora::ICalibration* = nullptr) override { return name_; }

    // The site's indexes along the axes (last axis fastest); empty for a
    // negative element.
    std::vector<int> sitesOf(int element) const;
    // The conversions and limits at a site.
    vellora::Var realFromRawAt(const vellora::Var& raw, const std::vector<int>& sites);
    vellora::Var rawFromRealAt(const vellora::Var& real, const std::vector<int>& sites);
    void rawRangeAt(vellora::Var& minimum, vellora::Var& maximum, const std::vector<int>& sites);

    // The object changed (name, script): models rebuild.
    Signal<> changed;
    Signal<> nameChanged;
    Signal<> scriptChanged;

private:
    // Compiles and runs the script when it has not been; true when it ran.
    bool compile();
    void evaluateAxes();
    void report(const String& text);
    // A conversion: the value passed in when it fails.
    vellora::Var convert(FxFunction function, bool& errorFlag, const vellora::Var& value,
                         const std::vector<int>& sites);
    std::vector<int> firstSite() const;

    String name_;
    String uuid_;
    String script_text_;
    ISession* session_ = nullptr;
    GuardedPtr<vellora::Ecu> holder_;
    GuardedPtr<vellora::Vdf> definition_;
    std::unique_ptr<IFxScript> script_;
    std::vector<GuardedPtr<vellora::MetaObject>> axes_;
    bool compileFailed_ = false;
    // One flag per function: each is reported once, then silenced.
    bool minError_ = false;
    bool maxError_ = false;
    bool realError_ = false;
    bool rawError_ = false;
    bool getRawError_ = false;
    bool setRawError_ = false;
    bool globalsInstalled_ = false;
    bool compiled_ = false;
    bool compiling_ = false;
};

} // namespace korr
