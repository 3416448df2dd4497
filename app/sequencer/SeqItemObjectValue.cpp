#include "app/sequencer/SeqItemObjectValue.h"

#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/TimerService.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"

#include <cwctype>
#include <string>

namespace txcore {

using korr::String;
using korr::translate;
using korr::Variant;

namespace {

using Text = korr::PropertyPolicyWithDefault<String, korr::StringPropertyPolicy>;

// The write mode the Set step writes its values with.
constexpr std::uint8_t kWriteMode = 2;

korr::PropertyCategory* paramsCategory(korr::PropertyModel& model)
{
    return model.findOrAddCategory(String("params"), translate("Parameters"));
}

void addText(korr::PropertyModel& model, korr::PropertyCategory* category, const char* key,
             const char* caption, const char* help, const String& fallback,
             std::function<String()> get, std::function<void(const String&)> set)
{
    auto property =
        korr::makeProperty(Text(fallback), korr::describeProperty(key, translate(caption), translate(help)),
                           std::move(get), std::move(set));
    model.addProperty(property.get(), category);
}

template <class E>
void addEnum(korr::PropertyModel& model, korr::PropertyCategory* category, const char* key,
             const char* caption, const char* help, E fallback, std::function<E()> get,
             std::function<void(E)> set)
{
    korr::EnumPolicy<E> policy;
    policy.setDefault(fallback);
    auto property = korr::makeProperty(
        policy, korr::describeProperty(key, translate(caption), translate(help)), std::move(get),
        std::move(set));
    model.addProperty(property.get(), category);
}

String objectName(const ModelIdMetaObject& object, const char* none)
{
    vellora::MetaObject* o = object.get();
    return o ? o->name() : String(none);
}

// The calibration the steps read and write through: the session's, else
// the one holding the object.
vellora::ICalibration* calibrationOf(const SeqItem& item)
{
    return item.sessionCalibration();
}

// The expected value of a check. A type specifier is read with the kind
// letter before the size ("@u1:255") as well as after it ("@1u:255").
vellora::Var expectedValue(const String& text)
{
    std::wstring t = text.toStdWString();
    if (t.size() >= 4 && t[0] == L'@' && t[3] == L':' && std::iswalpha(t[1]) &&
        std::iswdigit(t[2]))
        std::swap(t[1], t[2]);
    return vellora::Var::fromString(String(t));
}

} // namespace

void addObjectProperty(SeqItem& item, korr::PropertyModel& model, korr::PropertyCategory* category,
                       std::function<ModelIdMetaObject()> get,
                       std::function<void(const ModelIdMetaObject&)> set)
{
    MultiMetaObjectPropertyPolicy policy;
    korr::GuardedPtr<SeqItem> guard(&item);
    policy.listsNow = [guard] {
        SeqItem* i = guard.get();
        return i ? i->objectModels() : MultiMetaObjectPropertyPolicy::Lists();
    };
    policy.editorMaker = objectSelectorEditor();
    auto property = makeObjectReferenceProperty(
        std::move(policy),
        korr::describeProperty(String("meta_object"), translate("Object"),
                               translate("Object whose value is to be set.")),
        std::move(get), std::move(set));
    model.addProperty(property.get(), category);
}

// ---- Set Object Value -----------------------------------------------------------------

SeqItemSetObjectValue::SeqItemSetObjectValue(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Set Object Value"));
}

void SeqItemSetObjectValue::setObject(const ModelIdMetaObject& object)
{
    object_ = object;
    changed();
}

void SeqItemSetObjectValue::setValue(const String& value)
{
    if (value == value_)
        return;
    value_ = value;
    changed();
}

void SeqItemSetObjectValue::changed()
{
    updateDefaultDescription();
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

void SeqItemSetObjectValue::updateDefaultDescription()
{
    setDefaultDescription(
        String(translate("Set %0 = %1")).arg(objectName(object_, "<>")).arg(value_).str());
}

void SeqItemSetObjectValue::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params = paramsCategory(model);
    addObjectProperty(
        *this, model, params, [this] { return object_; },
        [this](const ModelIdMetaObject& v) { setObject(v); });
    addText(model, params, "object_value", "Value",
            "Value to set.\nThis field is subject to macro replacement.", String(),
            [this] { return value_; }, [this](const String& v) { setValue(v); });
}

void SeqItemSetObjectValue::serialize(korr::Archive& archive)
{
    SeqItem::serialize(archive);
    if (archive.loading())
        updateDefaultDescription();
}

void SeqItemSetObjectValue::run()
{
    bool ok = true;
    String expanded = value_;
    if (SequencerEnv* e = env())
        expanded = e->expandMacros(value_, &ok);
    if (!ok) {
        fail(translate("Macro processing failed."));
        return;
    }
    vellora::MetaObject* o = object_.get();
    if (!o) {
        fail(translate("No object selected"));
        return;
    }
    if (o->writeText(expanded, vellora::SiteIndex(), kWriteMode, calibrationOf(*this)))
        pass();
    else
        fail(String(translate("Failed to set object value to: %0")).arg(value_).str());
}

void SeqItemSetObjectValue::cancel()
{
    fail(translate("Canceled."));
}

// ---- Get Object Value -----------------------------------------------------------------

SeqItemGetObjectValue::SeqItemGetObjectValue(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Get Object Value"));
}

void SeqItemGetObjectValue::setObject(const ModelIdMetaObject& object)
{
    object_ = object;
    changed();
}

void SeqItemGetObjectValue::setOutputVariable(const String& name)
{
    if (name == outputVariable_)
        return;
    outputVariable_ = name;
    changed();
}

void SeqItemGetObjectValue::setOutputType(SeqObjectValueType type)
{
    if (type == outputType_)
        return;
    outputType_ = type;
    changed();
}

void SeqItemGetObjectValue::changed()
{
    updateDefaultDescription();
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

void SeqItemGetObjectValue::updateDefaultDescription()
{
    setDefaultDescription(String(translate("Get %0 = %1"))
                              .arg(outputVariable_)
                              .arg(objectName(object_, "<>"))
                              .str());
}

void SeqItemGetObjectValue::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params = paramsCategory(model);
    addObjectProperty(
        *this, model, params, [this] { return object_; },
        [this](const ModelIdMetaObject& v) { setObject(v); });
    addText(model, params, "output_var", "Output Variable", "Variable to set.", String(),
            [this] { return outputVariable_; }, [this](const String& v) { setOutputVariable(v); });
    addEnum<SeqObjectValueType>(
        model, params, "output_type", "Output Type", "Type of output.",
        SeqObjectValueType::String, [this] { return outputType_; },
        [this](SeqObjectValueType v) { setOutputType(v); });
}

void SeqItemGetObjectValue::serialize(korr::Archive& archive)
{
    SeqItem::serialize(archive);
    if (archive.loading())
        updateDefaultDescription();
}

void SeqItemGetObjectValue::run()
{
    vellora::MetaObject* o = object_.get();
    if (!o) {
        fail(translate("No object selected."));
        return;
    }
    if (outputVariable_.empty()) {
        fail(translate("No output variable name specified."));
        return;
    }
    vellora::ICalibration* calibration = calibrationOf(*this);
    Variant value;
    switch (outputType_) {
    case SeqObjectValueType::String:
        value = Variant(o->valueText(vellora::SiteIndex(), calibration));
        break;
    case SeqObjectValueType::Raw:
        value = Variant(o->readRaw(vellora::SiteIndex(), calibration).toDouble());
        break;
    case SeqObjectValueType::Real:
        value = Variant(o->readScaled(vellora::SiteIndex(), calibration).toDouble());
        break;
    default:
        fail(translate("Unhandled type (internal error)."));
        return;
    }
    if (SequencerEnv* e = env())
        e->setVariable(outputVariable_, value);
    pass();
}

void SeqItemGetObjectValue::cancel()
{
    fail(translate("Canceled."));
}

// ---- Wait for Object Value -------------------------------------------------------------

SeqItemWaitObjectValue::SeqItemWaitObjectValue(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Wait for Object Value"));
}

SeqItemWaitObjectValue::~SeqItemWaitObjectValue()
{
    releaseTimer();
    releaseWatch();
}

void SeqItemWaitObjectValue::setObject(const ModelIdMetaObject& object)
{
    object_ = object;
    changed();
}

void SeqItemWaitObjectValue::setCompare1(SeqValueCheckMethod method)
{
    if (method == compare1_)
        return;
    compare1_ = method;
    changed();
}

void SeqItemWaitObjectValue::setValue1(const String& value)
{
    if (value == value1_)
        return;
    value1_ = value;
    changed();
}

void SeqItemWaitObjectValue::setLogicOperator(SeqValueCheckOperator op)
{
    if (op == operator_)
        return;
    operator_ = op;
    changed();
}

void SeqItemWaitObjectValue::setCompare2(SeqValueCheckMethod method)
{
    if (method == compare2_)
        return;
    compare2_ = method;
    changed();
}

void SeqItemWaitObjectValue::setValue2(const String& value)
{
    if (value == value2_)
        return;
    value2_ = value;
    changed();
}

void SeqItemWaitObjectValue::setValueType(SeqObjectValueType type)
{
    if (type == valueType_)
        return;
    valueType_ = type;
    changed();
}

void SeqItemWaitObjectValue::setTimeout(std::uint32_t ms)
{
    if (ms == timeout_)
        return;
    timeout_ = ms;
    changed();
}

void SeqItemWaitObjectValue::changed()
{
    updateDefaultDescription();
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

bool SeqItemWaitObjectValue::secondCheckActive() const
{
    return compare2_ != SeqValueCheckMethod::None &&
           (compare1_ == SeqValueCheckMethod::None || operator_ != SeqValueCheckOperator::None);
}

void SeqItemWaitObjectValue::updateDefaultDescription()
{
    const String name = objectName(object_, "?");
    const bool first = compare1_ != SeqValueCheckMethod::None;
    const bool second = secondCheckActive();
    if (!first && !second) {
        setDefaultDescription(String(translate("Wait for %0 to change")).arg(name).str());
        return;
    }
    const String group = translate("(\"%0\" %1 %2)");
    String text = translate("Wait for ");
    if (first) {
        text += String(group).arg(name).arg(checkSymbol(compare1_)).arg(value1_).str();
        if (second)
            text += String(translate(" %0 ")).arg(operatorSymbol(operator_)).str();
    }
    if (second)
        text += String(group).arg(name).arg(checkSymbol(compare2_)).arg(value2_).str();
    setDefaultDescription(text);
}

void SeqItemWaitObjectValue::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params = paramsCategory(model);
    addObjectProperty(
        *this, model, params, [this] { return object_; },
        [this](const ModelIdMetaObject& v) { setObject(v); });
    const char* compareHelp = "Opereator for checking expected value.";
    const char* valueHelp = "Value to check against.  This field is subject to macro "
                            "replacement.  May also have a type specifier.";
    addEnum<SeqValueCheckMethod>(
        model, params, "compare1", "Comparison 1", compareHelp, SeqValueCheckMethod::EqualTo,
        [this] { return compare1_; }, [this](SeqValueCheckMethod v) { setCompare1(v); });
    addText(model, params, "value1", "Value 1", valueHelp, String("0"), [this] { return value1_; },
            [this](const String& v) { setValue1(v); });
    addEnum<SeqValueCheckOperator>(
        model, params, "operator", "Operator",
        "Logical operator for combining results of comparsions.", SeqValueCheckOperator::And,
        [this] { return operator_; }, [this](SeqValueCheckOperator v) { setLogicOperator(v); });
    addEnum<SeqValueCheckMethod>(
        model, params, "compare2", "Comparison 2", compareHelp, SeqValueCheckMethod::None,
        [this] { return compare2_; }, [this](SeqValueCheckMethod v) { setCompare2(v); });
    addText(model, params, "value2", "Value 2", valueHelp, String("0"), [this] { return value2_; },
            [this](const String& v) { setValue2(v); });
    addEnum<SeqObjectValueType>(
        model, params, "value_type", "Value Type", "Type of output.", SeqObjectValueType::String,
        [this] { return valueType_; }, [this](SeqObjectValueType v) { setValueType(v); });
    korr::UnsignedIntPolicy timeoutPolicy;
    timeoutPolicy.setDefault(kDefaultTimeout);
    auto timeout = korr::makeProperty(
        timeoutPolicy,
        korr::describeProperty("timeout_ms", translate("Timeout [ms]"),
                               translate("Timout of the wait operation, in milliseconds.  A value "
                                         "of 0 will wait forever or until the sequence is "
                                         "canceled.")),
        [this] { return static_cast<unsigned>(timeout_); },
        [this](unsigned v) { setTimeout(v); });
    model.addProperty(timeout.get(), params);
}

void SeqItemWaitObjectValue::serialize(korr::Archive& archive)
{
    SeqItem::serialize(archive);
    if (archive.loading())
        updateDefaultDescription();
}

void SeqItemWaitObjectValue::releaseTimer()
{
    if (korr::TimerSingleShot* shot = timer_.get())
        shot->fired.disconnect(this);
    timer_.reset();
}

void SeqItemWaitObjectValue::releaseWatch()
{
    if (vellora::ICalibration* c = watched_) {
        c->calChanged.disconnect(this);
        c->volatileChanged.disconnect(this);
        c->destroyed.disconnect(this);
    }
    watched_ = nullptr;
}

void SeqItemWaitObjectValue::setState(SeqItemState state)
{
    if (state != SeqItemState::Running) {
        releaseTimer();
        releaseWatch();
    }
    SeqItem::setState(state);
}

void SeqItemWaitObjectValue::run()
{
    vellora::MetaObject* o = object_.get();
    if (!o) {
        fail(translate("No object selected"));
        return;
    }
    if (compare1_ != SeqValueCheckMethod::None && value1_.empty()) {
        fail(translate("No value for [Value 1] specified"));
        return;
    }
    if (secondCheckActive() && value2_.empty()) {
        fail(translate("No value for [Value 2] specified"));
        return;
    }
    vellora::ICalibration* calibration = calibrationOf(*this);
    startValue_ = o->readRaw(vellora::SiteIndex(), calibration);

    releaseWatch();
    releaseTimer();
    if (timeout_ != 0)
        if (SequencerModel* m = model()) {
            timer_ = m->timers().scheduleAfter(timeout_);
            timer_->fired.connect(this, &SeqItemWaitObjectValue::onTimeout);
        }
    if (calibration) {
        watched_ = calibration;
        calibration->calChanged.connect(
            this, [this](const std::vector<vellora::ChangeDetail>&) { onCalibrationChanged(); });
        calibration->volatileChanged.connect(
            this, [this](const std::vector<vellora::ChangeDetail>&) { onCalibrationChanged(); });
        calibration->destroyed.connect(this, [this](vellora::ICalibration*) { releaseWatch(); });
    }
    evaluate();
}

void SeqItemWaitObjectValue::onCalibrationChanged()
{
    if (state() != SeqItemState::Running)
        return;
    if (!object_.get()) {
        fail(translate("Object reference error"));
        return;
    }
    evaluate();
}

void SeqItemWaitObjectValue::onTimeout()
{
    timer_.reset();
    fail(translate("Timeout"));
}

bool SeqItemWaitObjectValue::check(SeqValueCheckMethod method, const String& expected)
{
    vellora::MetaObject* o = object_.get();
    if (!o)
        return false;
    vellora::ICalibration* calibration = calibrationOf(*this);
    switch (valueType_) {
    case SeqObjectValueType::String:
        return checkValue(method, o->valueText(vellora::SiteIndex(), calibration), expected);
    case SeqObjectValueType::Raw:
        return checkValue(method, o->readRaw(vellora::SiteIndex(), calibration),
                          expectedValue(expected));
    case SeqObjectValueType::Real:
        return checkValue(method, o->readScaled(vellora::SiteIndex(), calibration),
                          expectedValue(expected));
    }
    fail(translate("Unhandled type (internal error)"));
    return false;
}

void SeqItemWaitObjectValue::evaluate()
{
    const bool first = compare1_ != SeqValueCheckMethod::None;
    const bool second = secondCheckActive();
    bool passed = false;
    if (first && second) {
        const bool a = check(compare1_, value1_);
        const bool b = check(compare2_, value2_);
        if (operator_ == SeqValueCheckOperator::And)
            passed = a && b;
        else if (operator_ == SeqValueCheckOperator::Or)
            passed = a || b;
        else {
            // Not translated: the text names an internal fault.
            fail(String("Invalid logic operator"));
            return;
        }
    } else if (first) {
        passed = check(compare1_, value1_);
    } else if (second) {
        passed = check(compare2_, value2_);
    } else if (vellora::MetaObject* o = object_.get()) {
        passed = !o->readRaw(vellora::SiteIndex(), calibrationOf(*this)).isIdentical(startValue_);
    }
    if (passed && state() == SeqItemState::Running)
        pass();
}

void SeqItemWaitObjectValue::cancel()
{
    releaseTimer();
    fail(translate("Canceled."));
}

} // namespace txcore
