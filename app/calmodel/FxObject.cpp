/*
 * Presents a user script as a calibration object: the script's functions supply the axes, raw
 * values, conversions and limits. Setting the text only stores it and clears the earlier outcome;
 * the first query that needs the script loads it through compile(), which also fetches the axes.
 * Element numbers are split into one site index per axis before they reach a script function. A
 * failing function is reported once and its error flag then keeps it from being called again until
 * setScript clears the flags. Loading needs a script state, so an object without one answers with
 * defaults or undefined values.
 */
#include "app/calmodel/FxObject.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>
#include <limits>

namespace korr {

namespace {

// The raw limits used when the script does not load, or when its limit function is missing or
// fails.
constexpr std::int32_t kDefaultMinRaw = 0;
constexpr std::int32_t kDefaultMaxRaw = 512;

// The format is translated before the arguments go in, so the lookup key is the fixed text and not
// one that changes with the object's name.
String functionText(const char* format, const String& name, FxFunction function)
{
    return String(translate(String(format))).arg(name).arg(kFxFunctionNames[int(function)]);
}

// The number a value holds, when it holds one.
bool numberOf(const vellora::Var& value, double& out)
{
    if (value.isUndefined())
        return false;
    out = value.toDouble();
    // NaN and infinity are refused here. `out` has been written by then, so a caller may use it
    // only after a true answer.
    return std::isfinite(out);
}

// The session's function object of that name other than `self`, or null.
vellora::MetaObject* namedFunction(ISession* session, const String& name, const FxObject* self)
{
    // Without a session or a manager nothing can be searched, and the null answer reads as "name
    // is free" to the callers.
    ModelManager* manager = session ? session->modelManager() : nullptr;
    if (!manager)
        return nullptr;
    std::vector<vellora::MetaObject*> objects;
    manager->userObjects(objects);
    // The type must match exactly, so an object of a class derived from FxObject does not take up
    // a name. Names are compared as they stand.
    for (vellora::MetaObject* object : objects)
        if (object != self && typeid(*object) == typeid(FxObject) && object->name() == name)
            return object;
    return nullptr;
}

} // namespace

FxObject::FxObject(ISession& session)
    : session_(&session), holder_(session.ecu()), definition_(session.vdf())
{
    // Without an engine script_ stays null, and compile() then answers false on every call.
    if (IFxScriptEngine* engine = session.fxScriptEngine())
        script_ = engine->create(*this);
    // The smallest free number among the session's function objects.
    for (int n = 1;; ++n) {
        // Counts up from 1 and stops at the first gap: with "Function 1" and "Function 3" present
        // the new object becomes "Function 2".
        const String candidate = String(String("Function %0").arg(n));
        if (!namedFunction(&session, candidate, this)) {
            name_ = candidate;
            break;
        }
    }
    uuid_ = Uuid(Uuid::CreateNew).toString();
    setScript(defaultScript());
}

FxObject::~FxObject()
{
    // The state goes before the fields its callbacks read.
    script_.reset();
}

std::unique_ptr<vellora::MetaObject> FxObject::clone() const
{
    // The copy keeps the name without a check for duplicates but gets its own uuid and its own
    // script state, so loading one object's script leaves the other's state alone.
    auto copy = std::make_unique<FxObject>(name_);
    copy->session_ = session_;
    copy->holder_ = holder_;
    copy->definition_ = definition_;
    copy->uuid_ = Uuid(Uuid::CreateNew).toString();
    if (session_)
        if (IFxScriptEngine* engine = session_->fxScriptEngine())
            copy->script_ = engine->create(*copy);
    copy->setScript(script_text_);
    // Must follow setScript, which empties axes_. The copy is not compiled yet, so a successful
    // load replaces these axes; without a script state they are what axis queries answer.
    copy->axes_ = axes_;
    return copy;
}

String FxObject::text(TextKind kind) const
{
    switch (kind) {
    case TextKind::DisplayName:
    case TextKind::Name:
        return name_;
    case TextKind::TypeName:
        return String("FxObject");
    case TextKind::ClassText:
        return uuid_;
    default:
        return String();
    }
}

void FxObject::setName(const String& text)
{
    if (text.empty())
        throw Exception(translate(String("You must give the object a name.")));
    // Keeping the present name ends here, without a notification. The refusals throw before name_
    // is touched, so the old name survives them.
    if (text == name_)
        return;
    if (namedFunction(session_, text, this))
        throw Exception(
            String(translate(String("A function object with the name '%0' already exists.")))
                .arg(text));
    name_ = text;
    nameChanged();
    changed();
}

void FxObject::setScriptState(std::unique_ptr<IFxScript> state)
{
    // A new state has no globals yet, so the flag is cleared to have the next load install them.
    // Setting the same text again then drops the axes and errors that came from the old state.
    script_ = std::move(state);
    globalsInstalled_ = false;
    setScript(script_text_);
}

// Returns the object to "not loaded" without running anything. globalsInstalled_ stays as it is
// because it belongs to the script state, not to the text; a later load into the same state does
// not install them twice.
void FxObject::setScript(const String& text)
{
    script_text_ = text;
    if (script_)
        script_->unload();
    compileFailed_ = false;
    // Clearing the error flags gives each script function a fresh chance, and a fresh report, with
    // the new text.
    minError_ = maxError_ = realError_ = rawError_ = false;
    getRawError_ = setRawError_ = false;
    compiled_ = false;
    axes_.clear();
    scriptChanged();
    changed();
}

String FxObject::scriptSourceName() const
{
    return String(translate(String("%0 : Script"))).arg(name_);
}

bool FxObject::isEquivalent(const FxObject& other) const
{
    // Uuid, session and axes do not count, so a fresh clone is equivalent to its source.
    return name_ == other.name_ && script_text_ == other.script_text_;
}

void FxObject::report(const String& text)
{
    if (script_)
        script_->report(text);
}

bool FxObject::isCompiled()
{
    return compile();
}

bool FxObject::compile()
{
    if (compiled_)
        return true;
    // A failed load is not tried again until setScript. compiling_ stops recursion: a query that
    // reaches this object while its script is loading gets false instead of starting a second
    // load.
    if (compileFailed_ || compiling_ || !script_)
        return false;
    compiling_ = true;
    // Globals go in once per script state, and only while there is an ECU holder. Without one the
    // flag stays false, so a later load can still install them.
    const bool install = !globalsInstalled_ && holder_.get();
    if (install)
        globalsInstalled_ = true;
    const bool ran = script_->load(script_text_, install, holder_.get(), definition_.get());
    if (!ran) {
        compileFailed_ = true;
        script_->unload();
        compiling_ = false;
        return false;
    }
    // Runs while compiling_ is still set, so getAxes cannot trigger another load through this
    // object. Its problems do not fail the load: a script without getAxes counts as compiled, with
    // no axes.
    evaluateAxes();
    compiled_ = true;
    compiling_ = false;
    return true;
}

void FxObject::evaluateAxes()
{
    axes_.clear();
    const FxAxesAnswer answer = script_->axes();
    switch (answer.kind) {
    case FxAxesAnswer::Kind::NoFunction:
        report(translate(String("getAxes function has not been defined.")));
        return;
    case FxAxesAnswer::Kind::NoResult:
        // Quiet here, unlike the other failures; the object simply has no axes.
        return;
    case FxAxesAnswer::Kind::NotArray:
        report(translate(String("Invalid return value from getAxes function")));
        return;
    case FxAxesAnswer::Kind::Array:
        break;
    }
    // Sized before the loop so that a bad element keeps the axis count: with three elements and
    // the second one bad, axis 0 is set, axes 1 and 2 stay empty and axisCount still answers 3.
    axes_.resize(answer.axes.size());
    for (std::size_t i = 0; i < answer.axes.size(); ++i) {
        if (int(i) == answer.badElement) {
            report(
                answer.badIsObject
                    ? String(translate(String("Invalid Object")))
                    : String(String(translate(String("Invalid array element [%0]"))).arg(int(i))));
            return;
        }
        axes_[i] = answer.axes[i];
    }
}

int FxObject::axisCount(vellora::ICalibration*) const
{
    // The query is const but may have to load the script first, hence the cast. The other const
    // queries that call compile() do the same.
    const_cast<FxObject*>(this)->compile();
    return int(axes_.size());
}

int FxObject::siteCount(vellora::ICalibration* calibration) const
{
    const_cast<FxObject*>(this)->compile();
    // Starts at 1, so an object without axes has a single site. The product is kept in 64 bits and
    // checked after each factor: two axes of 70000 sites give 4900000000, which is answered as
    // 2147483647 instead of overflowing.
    std::int64_t count = 1;
    for (const GuardedPtr<vellora::MetaObject>& axis : axes_) {
        // An empty axis counts one site (see the file comment).
        const int sites = axis.get() ? axis->siteCount(calibration) : 1;
        count *= std::max(sites, 0);
        if (count > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return int(count);
}

bool FxObject::isWritable(vellora::ICalibration*) const
{
    // This query does not load the script itself; it answers false as long as no other call has
    // compiled it.
    return compiled_ && script_ && script_->hasGlobal("setRaw");
}

vellora::MetaObject* FxObject::axis(int index, vellora::ICalibration*) const
{
    const_cast<FxObject*>(this)->compile();
    // Null stands for an index out of range as well as for an axis whose object is empty.
    if (index < 0 || index >= int(axes_.size()))
        return nullptr;
    return axes_[std::size_t(index)].get();
}

// Splits an element number into site indices, the last axis varying fastest. With axes of 16 and 8
// sites, element 19 gives 19 % 8 = 3 on the last axis, then 19 / 8 = 2 on the first, so {2, 3}.
// What remains after the first axis is dropped, so element 128 wraps to {0, 0}.
std::vector<int> FxObject::sitesOf(int element) const
{
    std::vector<int> sites(axes_.size(), 0);
    if (element < 0)
        return {};
    std::int64_t rest = element;
    for (std::size_t i = axes_.size(); i-- > 0;) {
        const vellora::MetaObject* axis = axes_[i].get();
        // At least 1, since a count of zero would divide by zero below. An empty axis also takes 1
        // and gets index 0.
        const int n = axis ? std::max(const_cast<vellora::MetaObject*>(axis)->siteCount(), 1) : 1;
        sites[i] = int(rest % n);
        rest /= n;
    }
    return sites;
}

std::vector<int> FxObject::firstSite() const
{
    return std::vector<int>(axes_.size(), 0);
}

vellora::Var FxObject::getRaw(int element, std::uint8_t* status, vellora::ICalibration*)
{
    // Set to "no data" up front, so each early return below leaves the right status; only a usable
    // value resets it to 0.
    if (status)
        *status = vellora::ICalibration::kNoDataState;
    if (getRawError_)
        return {};
    // A script that does not compile or run answers nothing, quietly.
    if (!compile())
        return {};
    if (!script_->hasFunction(FxFunction::GetRaw)) {
        // Latched before reporting, so reading a whole map of cells gives one message instead of
        // one per cell.
        getRawError_ = true;
        report(translate(String("Error: getRaw function not defined.")));
        return {};
    }
    vellora::Var result;
    // An undefined result counts as an error just like a failed call, because the callers take
    // undefined to mean "no value".
    if (!script_->call(FxFunction::GetRaw, nullptr, sitesOf(element), result) ||
        result.isUndefined()) {
        getRawError_ = true;
        report(functionText("Error in %0 : %1 function", name_, FxFunction::GetRaw));
        return {};
    }
    if (status)
        *status = 0;
    return result;
}

bool FxObject::setRaw(const vellora::Var& raw, int element, vellora::ICalibration*)
{
    if (setRawError_)
        return false;
    compile();
    if (!compiled_ || !script_->hasFunction(FxFunction::SetRaw)) {
        setRawError_ = true;
        report(translate(String("Error: setRaw function not defined.")));
        return false;
    }
    // Its result is ignored: only a throw counts.
    vellora::Var ignored;
    if (!script_->call(FxFunction::SetRaw, &raw, sitesOf(element), ignored)) {
        setRawError_ = true;
        report(functionText("Error in %0 : %1 function", name_, FxFunction::SetRaw));
        return false;
    }
    return true;
}

vellora::Var FxObject::adjustRaw(const vellora::Var& raw, double amount)
{
    double value = 0;
    // A value that is no finite number comes back unchanged. The sum is not held to the raw limits
    // here.
    if (!numberOf(raw, value))
        return raw;
    return vellora::Var::ofDouble(value + amount);
}

// The shared path of both conversions. `errorFlag` is the caller's own latch, so a broken
// realFromRaw does not switch off rawFromReal. After a failure the input comes back as it was, and
// later calls return it at once without running the script.
vellora::Var FxObject::convert(FxFunction function, bool& errorFlag, const vellora::Var& value,
                               const std::vector<int>& sites)
{
    if (errorFlag)
        return value;
    compile();
    if (!compiled_ || !script_->hasFunction(function)) {
        errorFlag = true;
        report(String(translate(String("Error: %0 function not defined.")))
                   .arg(kFxFunctionNames[int(function)]));
        return value;
    }
    vellora::Var result;
    if (!script_->call(function, &value, sites, result) || result.isUndefined()) {
        errorFlag = true;
        report(functionText("Error in %0 : %1 function", name_, function));
        return value;
    }
    return result;
}

vellora::Var FxObject::realFromRawAt(const vellora::Var& raw, const std::vector<int>& sites)
{
    return convert(FxFunction::RealFromRaw, realError_, raw, sites);
}

vellora::Var FxObject::rawFromRealAt(const vellora::Var& real, const std::vector<int>& sites)
{
    return convert(FxFunction::RawFromReal, rawError_, real, sites);
}

vellora::Var FxObject::realFromRaw(const vellora::Var& raw, vellora::ICalibration*)
{
    // No element is known here, so the script gets index 0 on each axis. A conversion that depends
    // on the site needs realFromRawAt with the element's own sites.
    return realFromRawAt(raw, firstSite());
}

vellora::Var FxObject::rawFromReal(const vellora::Var& real, vellora::ICalibration*)
{
    return rawFromRealAt(real, firstSite());
}

vellora::Var FxObject::getReal(int element, vellora::ICalibration* calibration)
{
    const vellora::Var raw = getRaw(element, nullptr, calibration);
    // Stops before the conversion: getRaw has already dealt with the failure, and running
    // realFromRaw on an undefined value could latch its error flag too.
    if (raw.isUndefined())
        return raw;
    return realFromRawAt(raw, sitesOf(element));
}

bool FxObject::setReal(const vellora::Var& real, int element, vellora::ICalibration* calibration)
{
    const vellora::Var raw = rawFromRealAt(real, sitesOf(element));
    return raw.isDefined() && setRaw(raw, element, calibration);
}

String FxObject::rawToText(const vellora::Var& raw, vellora::ICalibration*)
{
    if (raw.isUndefined())
        return String();
    return realFromRaw(raw).toString();
}

vellora::Var FxObject::textToRaw(const String& text, bool& ok, vellora::ICalibration*)
{
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return vellora::Var();
    const vellora::Var raw = rawFromReal(vellora::Var::ofDouble(value));
    // `ok` first told whether the text was a number; now it also covers the conversion, which uses
    // the first site.
    ok = raw.isDefined();
    return raw;
}

void FxObject::rawRangeAt(vellora::Var& minimum, vellora::Var& maximum,
                          const std::vector<int>& sites)
{
    // The defaults go in first, so whatever fails below leaves a usable range.
    minimum = vellora::Var::ofInt32(kDefaultMinRaw);
    maximum = vellora::Var::ofInt32(kDefaultMaxRaw);
    if (!compile())
        return;
    // A missing limit function keeps its default quietly.
    auto limit = [&](FxFunction function, bool& errorFlag, vellora::Var& out) {
        // Each limit has its own flag, so a failing getMinRaw leaves its default of 0 while
        // getMaxRaw is still asked.
        if (errorFlag || !script_->hasFunction(function))
            return;
        vellora::Var result;
        if (!script_->call(function, nullptr, sites, result) || result.isUndefined()) {
            errorFlag = true;
            report(functionText("Error in %0 : %1 function", name_, function));
            return;
        }
        out = result;
    };
    limit(FxFunction::GetMinRaw, minError_, minimum);
    limit(FxFunction::GetMaxRaw, maxError_, maximum);
}

void FxObject::rawRange(vellora::Var& minimum, vellora::Var& maximum, vellora::ICalibration*)
{
    rawRangeAt(minimum, maximum, firstSite());
}

void FxObject::realRange(vellora::Var& minimum, vellora::Var& maximum, int, vellora::ICalibration*)
{
    rawRange(minimum, maximum);
    minimum = realFromRaw(minimum);
    maximum = realFromRaw(maximum);
}

int FxObject::dependencyCount() const
{
    const_cast<FxObject*>(this)->compile();
    int count = 0;
    // Counts the axes' dependencies, not the axes. getDependency walks the axes in the same order
    // and also skips empty ones, so its indices run from 0 to this count minus 1.
    for (const GuardedPtr<vellora::MetaObject>& axis : axes_)
        if (axis.get())
            count += axis->dependencyCount();
    return count;
}

vellora::MetaObject* FxObject::getDependency(int index, vellora::ICalibration* calibration) const
{
    const_cast<FxObject*>(this)->compile();
    if (index < 0)
        return nullptr;
    for (const GuardedPtr<vellora::MetaObject>& axis : axes_) {
        if (!axis.get())
            continue;
        const int count = axis->dependencyCount();
        if (index < count)
            return axis->getDependency(index, calibration);
        // Turns the index into one relative to the next axis. With axes of 2 and 3 dependencies,
        // index 3 passes the first axis, becomes 1 and picks the second dependency of the second
        // axis.
        index -= count;
    }
    return nullptr;
}

void FxObject::serialize(Archive& archive)
{
    // Saving and loading share these local copies, so the fields are not changed until everything
    // has been read.
    String name = name_;
    String script = script_text_;
    String uuid = uuid_;
    transferAttribute(archive, L"name", name);
    if (archive.binary()) {
        transfer(archive, script);
    } else if (archive.loading()) {
        // Cleared so that an archive without a script element loads as an empty script and does
        // not keep the present text.
        script.clear();
        if (ArchiveElement element(L"script", archive); element)
            if (archive.beginCData()) {
                transfer(archive, script);
                archive.endCData();
            }
    } else {
        ArchiveElement element(L"script", archive);
        if (archive.beginCData()) {
            transfer(archive, script);
            archive.endCData();
        }
    }
    transferAttribute(archive, L"uuidstr", uuid);
    if (!archive.loading())
        return;
    // Assigned directly, not through setName: a loaded name may be empty or already in use without
    // an exception, and nameChanged is not called.
    name_ = name;
    uuid_ = uuid;
    if (script.size() > kMaxFxScriptLength) {
        archive.report(
            String(translate(String("The script of function object '%0' is too long and was not "
                                    "loaded.")))
                .arg(name));
        // Only the script is given up; the object still loads with its name and uuid and an empty
        // text.
        script.clear();
    }
    // Goes through setScript so that axes, error flags and compiled state from before the load are
    // dropped.
    setScript(script);
}

// The script a new object starts with. Its getRaw adds the angle passed while injecting to the
// advance angle, and setRaw subtracts the same angle before writing the advance map, so the two
// must change together. At 3000 rpm a 10 ms pulse spans 360 * 3000 / 60 * 10 / 1000 = 180 degrees.
// Without a fuel map getAxes answers an empty array, which leaves one site with the value 0.
String FxObject::defaultScript()
{
    // loadScaled rises linearly along the fuel map's second axis: with ld0mpc at 128 and nine load
    // sites the factor is 0.5 at site 0, 0.75 at site 4 and 1 at site 8. raw_per_real makes one
    // raw unit equal one raw step of the advance map, so a step of 0.5 degrees gives 2 raw units
    // per degree. The upper limit adds the angle of a 60 ms pulse at 10000 rpm, 3600 degrees.
    return String(
        "// ---------------------------------------------------------\n"
        "// This script generates a map for the end injection angle.\n"
        "// It reads the fuel map and the injection advance map and shows, for\n"
        "// each site of the fuel map, the angle at which injection ends.\n"
        "// Editing a value writes the injection advance map back.\n"
        "// ---------------------------------------------------------\n"
        "\n"
        "function firstMap(names) {\n"
        "    for (var i = 0; i < names.length; ++i) {\n"
        "        var m = ecu.map(names[i]);\n"
        "        if (m) return m;\n"
        "    }\n"
        "    return null;\n"
        "}\n"
        "function firstOption(names) {\n"
        "    for (var i = 0; i < names.length; ++i) {\n"
        "        var o = ecu.option(names[i]);\n"
        "        if (o) return o;\n"
        "    }\n"
        "    return null;\n"
        "}\n"
        "\n"
        "var fuel = ecu.map(\"fuel\");\n"
        "var injadv = firstMap([\"inj advance\", \"inj angle\", \"injection angle\"]);\n"
        "var ld0mpc = ecu.option(\"ld0mpc\");\n"
        "var mspbOption = firstOption([\"mspb\", \"microsec/bit\", \"inj microsec/bit\"]);\n"
        "\n"
        "// Raw units of this object per degree of the injection map.\n"
        "var raw_per_real = 1;\n"
        "if (injadv) {\n"
        "    var step = Math.abs(injadv.realFromRaw(1) - injadv.realFromRaw(0));\n"
        "    if (step != 0) raw_per_real = 1 / step;\n"
        "}\n"
        "\n"
        "// The load scaling of a raw fuel value at a load site.\n"
        "function loadScaled(d, site) {\n"
        "    var ld0 = ld0mpc ? ld0mpc.getRaw() : 255;\n"
        "    if (ld0 == 255 || ld0 == 0) return d;\n"
        "    var maxld = fuel.axes[1].siteCount - 1;\n"
        "    return d * (site / maxld + (maxld - site) / maxld * ld0 / 256);\n"
        "}\n"
        "\n"
        "function fuelIsMilliseconds() {\n"
        "    var u = fuel.units;\n"
        "    return u == \"ms\" || u == \"mS\" || u == \"MS\" || u == \"Ms\";\n"
        "}\n"
        "\n"
        "// The pulse width in milliseconds at a site.\n"
        "function pulseWidth(axes) {\n"
        "    if (fuelIsMilliseconds()) return fuel.getReal(axes);\n"
        "    var raw = fuel.getRaw(axes);\n"
        "    if (ld0mpc) raw = loadScaled(raw, axes[1]);\n"
        "    var mspb = mspbOption ? mspbOption.getReal() : 1;\n"
        "    return raw * mspb / 1000;\n"
        "}\n"
        "\n"
        "// The crank angle that passes while injecting, in degrees.\n"
        "function injectedAngle(rpm, ms) {\n"
        "    return 360 * rpm / 60 * ms / 1000;\n"
        "}\n"
        "function siteAngle(axes) {\n"
        "    var rpm = fuel.axes[0].getReal([axes[0]]);\n"
        "    return injectedAngle(rpm, pulseWidth(axes));\n"
        "}\n"
        "\n"
        "function getAxes() {\n"
        "    return fuel ? fuel.axes : [];\n"
        "}\n"
        "\n"
        "function getRaw(axes) {\n"
        "    if (!fuel || !injadv) return 0;\n"
        "    return raw_per_real * (siteAngle(axes) + injadv.getReal(axes));\n"
        "}\n"
        "\n"
        "function setRaw(raw, axes) {\n"
        "    if (!fuel || !injadv) return;\n"
        "    injadv.setReal(raw / raw_per_real - siteAngle(axes), axes);\n"
        "}\n"
        "\n"
        "function getMinRaw(axes) {\n"
        "    if (!injadv) return 0;\n"
        "    return raw_per_real * injadv.minReal;\n"
        "}\n"
        "\n"
        "function getMaxRaw(axes) {\n"
        "    if (!injadv) return raw_per_real * injectedAngle(10000, 60);\n"
        "    return raw_per_real * (injadv.maxReal + injectedAngle(10000, 60));\n"
        "}\n"
        "\n"
        "function realFromRaw(raw, axes) {\n"
        "    return raw / raw_per_real;\n"
        "}\n"
        "\n"
        "function rawFromReal(real, axes) {\n"
        "    return real * raw_per_real;\n"
        "}\n");
}

} // namespace korr
