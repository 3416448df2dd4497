#include "app/sequencer/SeqItem.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/sequencer/SeqScriptRunner.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

namespace txcore {

using korr::String;

bool isFinalState(SeqItemState state)
{
    return state == SeqItemState::Canceled || state == SeqItemState::Passed ||
           state == SeqItemState::Failed || state == SeqItemState::Skipped;
}

SeqItem::SeqItem(SequencerModel* model) : model_(model) {}

SeqItem::~SeqItem() = default;

void registerEnum(korr::EnumRegistry<SeqItemFailMode>& registry)
{
    // The untranslated names are the stored form; the editor translates them.
    registry.add(SeqItemFailMode::FailSequence, String("Fail Sequence"));
    registry.add(SeqItemFailMode::Continue, String("Continue"));
    registry.add(SeqItemFailMode::Goto, String("Goto"));
    registry.setDefault(SeqItemFailMode::FailSequence);
}

void SeqItem::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::translate;
    korr::PropertyCategory* test = model.findOrAddCategory(String("test"), translate("Test"));
    auto name = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty("name", translate("Name"),
                         translate("Test item display name.") + macroHelp()),
        [this] { return name_; }, [this](const String& v) { setName(v); });
    model.addProperty(name.get(), test);

    korr::YesNoPolicy yesNo;
    yesNo.setDefault(true);
    auto enabled = korr::makeProperty(
        yesNo,
        describeProperty("enabled", translate("Enabled"), translate("Enable / Disable the test.")),
        [this] { return enabled_; }, [this](bool v) { enabled_ = v; });
    model.addProperty(enabled.get(), test);

    auto description = korr::makeProperty(
        korr::PropertyPolicyWithDefault<String, korr::StringPropertyPolicy>(defaultDescription_),
        describeProperty("description", translate("Description"),
                         translate("Test item description.") + macroHelp()),
        [this] { return this->description(); }, [this](const String& v) { setDescription(v); });
    model.addProperty(description.get(), test);

    auto repeat = korr::makeProperty(
        korr::UnsignedIntPolicy(),
        describeProperty("repeat_count", translate("Repeat Count"),
                         translate("Number of times the test is repeated.")),
        [this] { return static_cast<unsigned>(repeatCount_); },
        [this](unsigned v) { setRepeatCount(v); });
    model.addProperty(repeat.get(), test);

    SeqScriptTextPolicy conditionPolicy;
    conditionPolicy.runner = [this] { return conditionRunner(); };
    auto condition = korr::makeProperty(
        conditionPolicy,
        describeProperty("condition_script", translate("Condition"),
                         translate("Script to evaulate whether or not the script should run.  If "
                                   "the result of the script is false, the test is skipped.")),
        [this] { return conditionText_; }, [this](const String& v) { setConditionScript(v); });
    model.addProperty(condition.get(), test);

    auto failMode = korr::makeProperty(
        korr::EnumPolicy<SeqItemFailMode>(),
        describeProperty("fail_mode", translate("Fail Mode"),
                         translate("Action to take if the item fails.")),
        [this] { return failMode_; }, [this](SeqItemFailMode v) { setFailMode(v); });
    model.addProperty(failMode.get(), test);

    auto failGoto = korr::makeProperty(
        korr::PropertyPolicyWithDefault<String, korr::StringPropertyPolicy>(String()),
        describeProperty("fail_goto", translate("On Fail Goto"),
                         translate("Item to jump to if the item fails.")),
        [this] { return failGoto_; }, [this](const String& v) { setFailGoto(v); });
    failGoto->setEnabled(failMode_ == SeqItemFailMode::Goto);
    model.addProperty(failGoto.get(), test);

    korr::PropertyCategory* vars = model.findOrAddCategory(String("vars"), translate("Variables"));
    auto result = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty("result", translate("Result"),
                         translate("Variable name in which the test result is stored.")),
        [this] { return result_; }, [this](const String& v) { result_ = v; });
    model.addProperty(result.get(), vars);
}

void SeqItem::serialize(korr::Archive& archive)
{
    serializeProperties(archive);
    korr::ArchiveElement condition(L"condition", archive);
    if (!condition)
        return;
    String text = conditionText_;
    if (archive.beginCData()) {
        korr::transfer(archive, text);
        archive.endCData();
    }
    if (archive.loading())
        setConditionScript(text);
}

void SeqItem::serializeProperties(korr::Archive& archive)
{
    korr::PropertyModel page;
    defineProperties(page);
    if (page.rowCount() == 0)
        return;
    korr::ArchiveElement properties(L"properties", archive);
    if (properties)
        page.serialize(archive);
}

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
    if (condition_)
        condition_->cancel();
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

std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> SeqItem::objectModels() const
{
    std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>> lists;
    SequencerEnv* e = env();
    auto* session = e ? dynamic_cast<korr::ISession*>(e->session()) : nullptr;
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    if (!manager)
        return lists;
    if (korr::AbstractMetaObjectListModel* parameters = manager->parameterModel())
        lists.emplace_back(parameters);
    if (korr::AbstractMetaObjectListModel* options = manager->optionModel())
        lists.emplace_back(options);
    return lists;
}

vellora::ICalibration* SeqItem::sessionCalibration() const
{
    SequencerEnv* e = env();
    IViewSession* session = e ? e->session() : nullptr;
    return session ? session->calibration() : nullptr;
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
    if (!text.empty() && !condition_ && model_ && model_->scriptMaker()) {
        condition_ = model_->scriptMaker()->makeConditionScript(*this);
        if (condition_)
            condition_->finished.connect(this, &SeqItem::onConditionResult);
    }
    conditionText_ = text;
    if (condition_)
        condition_->setSource(text);
    if (model_)
        model_->notifyItemChanged(this);
}

bool SeqItem::startCondition()
{
    if (!condition_)
        return false;
    condition_->start();
    return true;
}

void SeqItem::onConditionResult(int code, const korr::Variant& result)
{
    bool ok = false;
    const bool value = result.toBool(&ok);
    if (code != 0)
        fail(scriptErrorText(code));
    else if (ok && value)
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
    return korr::translate(korr::EnumRegistry<SeqItemFailMode>::instance().toText(mode));
}

SeqItemFailMode SeqItem::failModeFromText(const String& text)
{
    return korr::EnumRegistry<SeqItemFailMode>::instance().fromText(text);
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
