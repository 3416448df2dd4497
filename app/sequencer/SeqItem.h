#pragma once
// The base of every step of a test sequence: name, enabled flag, description
// with the kind's default, repeat count, condition script, fail mode with its
// jump target and result variable; the step's state machine and the three
// ways a run of it ends (pass, fail, skipped). Kinds supply `run` and
// `cancel` and may extend `setState` and `onFinished`.
//
// Every state change is told to the model (SequencerModel::notifyItemState),
// whose item-state signal the controller follows. `onFinished` runs once per
// run: when the step leaves Running (other than for Canceling) or leaves
// Canceling. Main thread only.
#include "app/scripting/ViewKindScripting.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace korr {
class AbstractMetaObjectListModel;
class Archive;
template <class E>
class EnumRegistry;
class Variant;
} // namespace korr

namespace vellora {
class ICalibration;
}

namespace txcore {

class SeqController;
class SeqScriptRunner;
class SequencerEnv;
class SequencerModel;

enum class SeqItemState : int
{
    Stopped = 0,
    Running = 1,
    Canceling = 2,
    Canceled = 3,
    Passed = 4,
    Failed = 5,
    Skipped = 6,
};

enum class SeqItemFailMode : int
{
    FailSequence = 0,
    Continue = 1,
    Goto = 2,
};

// The fail modes' names: "Fail Sequence", "Continue", "Goto".
void registerEnum(korr::EnumRegistry<SeqItemFailMode>& registry);

// Whether a state ends a run (Canceled, Passed, Failed, Skipped).
bool isFinalState(SeqItemState state);

class SeqItem : public korr::RefCountedGuardedObject, public ISequencerScriptItem
{
public:
    explicit SeqItem(SequencerModel* model);
    ~SeqItem() override;
    SeqItem(const SeqItem&) = delete;
    SeqItem& operator=(const SeqItem&) = delete;

    virtual SeqItemState state() const { return state_; }
    // ISequencerScriptItem: the common properties; kinds add theirs after.
    void defineProperties(korr::PropertyModel& model) override;
    // The step's content inside its `test` element: `properties`, then the
    // CDATA element `condition`. Kinds that store more call the base.
    virtual void serialize(korr::Archive& archive);
    virtual void serializeProperties(korr::Archive& archive);
    virtual korr::String failGoto() const { return failGoto_; }
    virtual korr::String name() const { return name_; }
    virtual korr::String conditionTitle() const;
    virtual void setState(SeqItemState state);

    void start();
    void startIfEnabled();
    void pass();
    void fail(const korr::String& text);
    void failWithException(const std::exception& e);
    void requestCancel();
    // ISequencerScriptItem: a time-stamped trace line.
    void trace(const korr::String& text) override;

    SequencerModel* model() const { return model_; }
    SequencerEnv* env() const;
    SeqController* controller() const;
    // The lists object-value steps choose their objects from: the session's
    // parameters and options, each while its model manager has it (none
    // without a session or a definition).
    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> objectModels() const;
    // The session's calibration (of the connected ECU or the open file), or
    // null.
    vellora::ICalibration* sessionCalibration() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setName(const korr::String& name);
    const korr::String& userDescription() const { return description_; }
    void setDescription(const korr::String& description);
    const korr::String& defaultDescription() const { return defaultDescription_; }
    void setDefaultDescription(const korr::String& description);
    // The user's description, or the kind's while that is empty.
    korr::String description() const;
    std::uint32_t repeatCount() const { return repeatCount_; }
    void setRepeatCount(std::uint32_t count);
    const korr::String& resultVariable() const { return result_; }
    void setResultVariable(const korr::String& name) { result_ = name; }
    bool isContainer() const { return container_; }
    SeqItemFailMode failMode() const { return failMode_; }
    void setFailMode(SeqItemFailMode mode);
    void setFailGoto(const korr::String& target);
    const korr::String& conditionScript() const { return conditionText_; }
    // The condition's script object, or null.
    SeqScriptRunner* conditionRunner() const { return condition_.get(); }
    void setConditionScript(const korr::String& text);

    static korr::String stateText(SeqItemState state);
    static korr::String failModeText(SeqItemFailMode mode);
    // The stored text form: the untranslated name, matched without regard to
    // case; an unknown text reads as FailSequence.
    static SeqItemFailMode failModeFromText(const korr::String& text);
    // The texts of AsyncScript's error codes.
    static korr::String scriptErrorText(int code);
    // The help that fields subject to macro expansion end with.
    static korr::String macroHelp();

protected:
    // The kind's action and its cancellation.
    virtual void run() = 0;
    virtual void cancel() = 0;
    virtual void onFinished() {}
    void setContainer(bool container) { container_ = container; }

    // The condition's result: a script error code (0 for none) and whether
    // the result converts to true.
    void onConditionResult(int code, const korr::Variant& result);
    // Starts the condition script; false when the step has no script object.
    bool startCondition();

private:
    SequencerModel* model_;
    bool enabled_ = true;
    SeqItemState state_ = SeqItemState::Stopped;
    korr::String name_;
    korr::String description_;
    korr::String defaultDescription_;
    std::uint32_t repeatCount_ = 0;
    korr::String result_;
    bool container_ = false;
    SeqItemFailMode failMode_ = SeqItemFailMode::FailSequence;
    korr::String failGoto_;
    korr::String conditionText_;
    // Made by the model's script maker on the first non-empty condition and
    // kept; none without a maker (the condition then never runs).
    std::unique_ptr<SeqScriptRunner> condition_;
};

} // namespace txcore
