#include "app/sequencer/SeqItem.h"

#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/properties/PropertyModel.h"

namespace txcore {

using korr::String;

bool isFinalState(SeqItemState state)
{
    return state == SeqItemState::Canceled || state == SeqItemState::Passed ||
           state == SeqItemState::Failed || state == SeqItemState::Skipped;
}

SeqItem::SeqItem(SequencerModel* model) : model_(model) {}

SeqItem::~SeqItem() = default;

void SeqItem::defineProperties(korr::PropertyModel&) {}

String SeqItem::conditionTitle() const
{
    return name_ + L" - Condition Script";
}

void SeqItem::setState(SeqItemState state)
{
    if (state == state_)
        return;
    const SeqItemState old = state_;
    state_ = state;
    if ((old == SeqItemState::Running && state != SeqItemState::Canceling) ||
        old == SeqItemState::Canceling)
        onFinished();
    if (model_)
        model_->notifyItemState(this);
}

void SeqItem::start()
{
    if (name_.empty()) {
        setState(SeqItemState::Running);
        fail(korr::translate("Error: Test name not set."));
        return;
    }
    setState(SeqItemState::Running);
    const String shown = description();
    String text = shown;
    if (SequencerEnv* e = env()) {
        bool ok = false;
        const String expanded = e->expandMacros(shown, &ok);
        if (ok)
            text = expanded;
    }
    if (model_)
        model_->traceStamped(text);
    if (!conditionText_.empty() && startCondition())
        return;
    run();
}

void SeqItem::startIfEnabled()
{
    if (enabled_)
        start();
    else
        setState(SeqItemState::Skipped);
}

void SeqItem::pass()
{
    if (state_ == SeqItemState::Canceling)
        setState(SeqItemState::Canceled);
    else if (state_ == SeqItemState::Running)
        setState(SeqItemState::Passed);
}

void SeqItem::fail(const String& text)
{
    if (model_)
        model_->traceStamped(String(L"Failed: ") + text);
    if (state_ == SeqItemState::Canceling)
        setState(SeqItemState::Canceled);
    else if (state_ == SeqItemState::Running)
        setState(SeqItemState::Failed);
}

void SeqItem::failWithException(const std::exception& e)
{
    fail(String(korr::translate("Exception: %0")).arg(String::fromUtf8(e.what())).str());
}

void SeqItem::requestCancel()
{
    if (state_ != SeqItemState::Running)
        return;
    setState(SeqItemState::Canceling);
    cancel();
}

void SeqItem::trace(const String& text)
{
    if (model_)
        model_->traceStamped(text);
}

SequencerEnv* SeqItem::env() const
{
    return model_ ? model_->env() : nullptr;
}

SeqController* SeqItem::controller() const
{
    return model_ ? model_->controller() : nullptr;
}

void SeqItem::setName(const String& name)
{
    name_ = name;
    if (model_)
        model_->notifyItemChanged(this);
}

void SeqItem::setDescription(const String& description)
{
    description_ = description;
    if (model_)
        model_->notifyItemChanged(this);
}

void SeqItem::setDefaultDescription(const String& description)
{
    defaultDescription_ = description;
    if (description_.empty() && model_)
        model_->notifyItemChanged(this);
}

String SeqItem::description() const
{
    return description_.empty() ? defaultDescription_ : description_;
}

void SeqItem::setRepeatCount(std::uint32_t count)
{
    repeatCount_ = count;
    if (model_)
        model_->notifyItemChanged(this);
}

void SeqItem::setFailMode(SeqItemFailMode mode)
{
    failMode_ = mode;
    if (model_) {
        model_->notifyItemChanged(this);
        model_->notifyItemLayoutChanged(this);
    }
}

void SeqItem::setFailGoto(const String& target)
{
    failGoto_ = target;
    if (model_)
        model_->notifyItemChanged(this);
}

void SeqItem::setConditionScript(const String& text)
{
    if (text == conditionText_)
        return;
    conditionText_ = text;
    if (model_)
        model_->notifyItemChanged(this);
}

bool SeqItem::startCondition()
{
    return false;
}

void SeqItem::onConditionResult(int code, bool result)
{
    if (code != 0)
        fail(scriptErrorText(code));
    else if (result)
        run();
    else
        setState(SeqItemState::Skipped);
}

String SeqItem::stateText(SeqItemState state)
{
    static const String texts[] = {
        korr::translate("Stopped"),  korr::translate("Running"), korr::translate("Canceling"),
        korr::translate("Canceled"), korr::translate("Passed"),  korr::translate("Failed"),
        korr::translate("Skipped"),
    };
    const int i = static_cast<int>(state);
    return i >= 0 && i < 7 ? texts[i] : String();
}

String SeqItem::failModeText(SeqItemFailMode mode)
{
    switch (mode) {
    case SeqItemFailMode::FailSequence:
        return korr::translate("Fail Sequence");
    case SeqItemFailMode::Continue:
        return korr::translate("Continue");
    case SeqItemFailMode::Goto:
        return korr::translate("Goto");
    }
    return String();
}

SeqItemFailMode SeqItem::failModeFromText(const String& text)
{
    const String lower = text.lower();
    if (lower == L"continue")
        return SeqItemFailMode::Continue;
    if (lower == L"goto")
        return SeqItemFailMode::Goto;
    return SeqItemFailMode::FailSequence;
}

String SeqItem::scriptErrorText(int code)
{
    switch (code) {
    case 0:
        return korr::translate("OK");
    case 1:
        return korr::translate("Script compilation failed.");
    case 2:
        return korr::translate("Script execution failed.");
    case 3:
        return korr::translate("Script does not have a 'run' function.");
    case 4:
        return korr::translate("Script run() call failed.");
    case 5:
        return korr::translate("Canceled.");
    default:
        return korr::translate("Internal Error.");
    }
}

String SeqItem::macroHelp()
{
    return String(L"\n\n") + korr::translate("This field is subject to macro expansion.") + L"\n" +
           korr::translate("Variables enclosed in $(name) are replaced with the variable value.") +
           L"\n" + korr::translate("To get the length of a variable value, use $(@size(varname)).");
}

} // namespace txcore
