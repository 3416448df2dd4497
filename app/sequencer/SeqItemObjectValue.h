#pragma once
// The steps that work on one ECU object of the session (a parameter or an
// option): Set Object Value writes a text (macros expanded) into it, Get
// Object Value reads it into a sequencer variable (its display text, or its
// raw or scaled value as a double), and Wait for Object Value waits, with an
// optional time-out, until the object's value passes one or two comparisons
// or, with none, until its raw value changes.
//
// The object is chosen from the session's parameters and options
// (SeqItem::objectModels) and kept as a guarded reference: a step whose
// object went fails with its no-object text. The Wait step re-evaluates only
// when the session's calibration reports changed values and when its timer
// fires; it watches the calibration that is current when it starts. Its
// values are used as entered (no macros); a value the ECU value reader
// cannot read compares as the undefined value 0. Main thread only.
#include "app/dashboard/controls/ObjectReference.h"
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqValueCheck.h"
#include "core/foundation/base/GuardedObject.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <vector>

namespace korr {
class TimerSingleShot;
}

namespace vellora {
class ICalibration;
struct ChangeDetail;
} // namespace vellora

namespace txcore {

// The object property every object-value step shows ("meta_object").
void addObjectProperty(SeqItem& item, korr::PropertyModel& model, korr::PropertyCategory* category,
                       std::function<ModelIdMetaObject()> get,
                       std::function<void(const ModelIdMetaObject&)> set);

class SeqItemSetObjectValue : public SeqItem
{
public:
    explicit SeqItemSetObjectValue(SequencerModel* model);

    const ModelIdMetaObject& object() const { return object_; }
    void setObject(const ModelIdMetaObject& object);
    const korr::String& value() const { return value_; }
    void setValue(const korr::String& value);

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void updateDefaultDescription();

protected:
    void run() override;
    void cancel() override;

private:
    void changed();

    ModelIdMetaObject object_;
    korr::String value_;
};

class SeqItemGetObjectValue : public SeqItem
{
public:
    explicit SeqItemGetObjectValue(SequencerModel* model);

    const ModelIdMetaObject& object() const { return object_; }
    void setObject(const ModelIdMetaObject& object);
    const korr::String& outputVariable() const { return outputVariable_; }
    void setOutputVariable(const korr::String& name);
    SeqObjectValueType outputType() const { return outputType_; }
    void setOutputType(SeqObjectValueType type);

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void updateDefaultDescription();

protected:
    void run() override;
    void cancel() override;

private:
    void changed();

    ModelIdMetaObject object_;
    korr::String outputVariable_;
    SeqObjectValueType outputType_ = SeqObjectValueType::String;
};

class SeqItemWaitObjectValue : public SeqItem
{
public:
    static constexpr std::uint32_t kDefaultTimeout = 10000;

    explicit SeqItemWaitObjectValue(SequencerModel* model);
    ~SeqItemWaitObjectValue() override;

    const ModelIdMetaObject& object() const { return object_; }
    void setObject(const ModelIdMetaObject& object);
    SeqValueCheckMethod compare1() const { return compare1_; }
    void setCompare1(SeqValueCheckMethod method);
    const korr::String& value1() const { return value1_; }
    void setValue1(const korr::String& value);
    SeqValueCheckOperator logicOperator() const { return operator_; }
    void setLogicOperator(SeqValueCheckOperator op);
    SeqValueCheckMethod compare2() const { return compare2_; }
    void setCompare2(SeqValueCheckMethod method);
    const korr::String& value2() const { return value2_; }
    void setValue2(const korr::String& value);
    SeqObjectValueType valueType() const { return valueType_; }
    void setValueType(SeqObjectValueType type);
    std::uint32_t timeout() const { return timeout_; }
    void setTimeout(std::uint32_t ms);

    // Comparison 2 counts: it is set, and Comparison 1 is None or the
    // operator joins the two.
    bool secondCheckActive() const;
    bool isTimerPending() const { return timer_.isValid(); }
    bool isWatching() const { return watched_ != nullptr; }

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void setState(SeqItemState state) override;
    void updateDefaultDescription();

protected:
    void run() override;
    void cancel() override;

private:
    void changed();
    bool check(SeqValueCheckMethod method, const korr::String& expected);
    void evaluate();
    void onCalibrationChanged();
    void onTimeout();
    void releaseTimer();
    void releaseWatch();

    ModelIdMetaObject object_;
    SeqValueCheckMethod compare1_ = SeqValueCheckMethod::EqualTo;
    korr::String value1_ = korr::String("0");
    SeqValueCheckOperator operator_ = SeqValueCheckOperator::And;
    SeqValueCheckMethod compare2_ = SeqValueCheckMethod::None;
    korr::String value2_ = korr::String("0");
    SeqObjectValueType valueType_ = SeqObjectValueType::String;
    std::uint32_t timeout_ = kDefaultTimeout;

    korr::RefCountedGuardedPtr<korr::TimerSingleShot> timer_;
    vellora::Var startValue_;
    // The calibration this run watches; cleared when it announces its end.
    vellora::ICalibration* watched_ = nullptr;
};

} // namespace txcore
