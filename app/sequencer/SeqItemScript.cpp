#include "app/sequencer/SeqItemScript.h"

#include "app/sequencer/SeqScriptRunner.h"
#include "app/sequencer/SequencerModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/Variant.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

namespace txcore {

using korr::String;

const wchar_t* const SeqItemScript::kDefaultScript = L"function run() {\n    return true;\n}\n";

std::unique_ptr<SeqScriptRunner> SeqScriptMaker::makeItemScript(SeqItemScript&)
{
    return nullptr;
}

SeqItemScript::SeqItemScript(SequencerModel* model) : SeqItem(model), text_(kDefaultScript)
{
    setDefaultDescription(korr::translate("Run Script"));
    if (model && model->scriptMaker())
        script_ = model->scriptMaker()->makeItemScript(*this);
    if (script_) {
        script_->setSource(text_);
        script_->finished.connect(this, &SeqItemScript::onScriptFinished);
    }
}

SeqItemScript::~SeqItemScript()
{
    if (script_)
        script_->cancel();
    script_.reset();
}

void SeqItemScript::setScriptText(const String& text)
{
    if (text == text_)
        return;
    text_ = text;
    if (script_)
        script_->setSource(text);
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

String SeqItemScript::scriptTitle() const
{
    return name() + L" - Script";
}

IScriptable* SeqItemScript::scriptable() const
{
    return script_ ? script_->scriptable() : nullptr;
}

void SeqItemScript::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), korr::translate("Parameters"));
    using Text = korr::PropertyPolicyWithDefault<String, SeqScriptTextPolicy>;
    Text policy{String(kDefaultScript)};
    policy.runner = [this] { return script_.get(); };
    auto script = korr::makeProperty(
        policy,
        korr::describeProperty("script", korr::translate("Script"),
                               korr::translate("Script to run upon execution.  If the run() "
                                               "function returns false then the test will fail.")),
        [this] { return text_; }, [this](const String& v) { setScriptText(v); });
    model.addProperty(script.get(), params);
}

void SeqItemScript::serialize(korr::Archive& archive)
{
    SeqItem::serialize(archive);
    korr::ArchiveElement element(L"script", archive);
    if (!element)
        return;
    String text = text_;
    if (archive.beginCData()) {
        korr::transfer(archive, text);
        archive.endCData();
    }
    if (archive.loading())
        setScriptText(text);
}

void SeqItemScript::run()
{
    if (!script_) {
        fail(scriptErrorText(-1));
        return;
    }
    script_->start();
}

void SeqItemScript::cancel()
{
    // The script ends through its finished signal with the cancelled code;
    // one that never started ends here.
    if (script_)
        script_->cancel();
    else
        fail(korr::translate("Canceled."));
}

void SeqItemScript::onScriptFinished(int code, const korr::Variant& result)
{
    if (code != 0) {
        fail(scriptErrorText(code));
        return;
    }
    bool converts = false;
    const bool value = result.toBool(&converts);
    if (converts && !value)
        fail(korr::translate("run() returned false"));
    else
        pass();
}

} // namespace txcore
