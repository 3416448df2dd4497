#include "app/sequencer/SeqItemSetVariable.h"

#include "app/sequencer/SequencerEnv.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/values/ParseJson.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

#include <string>

namespace txcore {

using korr::String;
using korr::Variant;

SeqItemSetVariable::SeqItemSetVariable(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(korr::translate("Set Variable"));
}

void SeqItemSetVariable::describe()
{
    setDefaultDescription(
        String(korr::translate("Set %0 = %1")).arg(variableName_).arg(valueText_).str());
}

void SeqItemSetVariable::setVariableName(const String& name)
{
    if (name == variableName_)
        return;
    variableName_ = name;
    describe();
}

void SeqItemSetVariable::setValueText(const String& text)
{
    if (text == valueText_)
        return;
    valueText_ = text;
    describe();
}

void SeqItemSetVariable::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    using Text = korr::PropertyPolicyWithDefault<String, korr::StringPropertyPolicy>;
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), korr::translate("Parameters"));
    auto name = korr::makeProperty(
        Text(String()),
        korr::describeProperty("var_name", korr::translate("Variable"),
                               korr::translate("Name of the variable to set.")),
        [this] { return variableName_; }, [this](const String& v) { setVariableName(v); });
    model.addProperty(name.get(), params);
    auto value = korr::makeProperty(
        Text(String()),
        korr::describeProperty(
            "var_value", korr::translate("Value"),
            korr::translate("Value to set.\nCan be a number (double precision), true, false, "
                            "null, a string enclosed in double quotes (\") or any valid JSON "
                            "object / array.\nThis field is subject to macro replacement.")),
        [this] { return valueText_; }, [this](const String& v) { setValueText(v); });
    model.addProperty(value.get(), params);
}

void SeqItemSetVariable::serialize(korr::Archive& archive)
{
    {
        korr::ArchiveElement element(L"var_value", archive);
        if (element) {
            String text = valueText_;
            if (archive.beginCData()) {
                korr::transfer(archive, text);
                archive.endCData();
            }
            if (archive.loading())
                valueText_ = text;
        }
    }
    SeqItem::serialize(archive);
    if (archive.loading() && (!variableName_.empty() || !valueText_.empty()))
        describe();
}

bool SeqItemSetVariable::parseValue(const String& text, Variant& value, int& line, int& column)
{
    // The reader takes an array or an object: the value is read as the one
    // element of an array around it.
    const std::string utf8 = text.toUtf8();
    const std::string wrapped = "[" + utf8 + "\n]";
    Variant root;
    std::size_t offset = 0;
    bool ok = true;
    try {
        korr::parseJson(wrapped, root);
        const Variant::List list = root.toArray();
        ok = list.size() == 1;
        if (ok)
            value = list.front();
        else
            offset = utf8.size() + 1;
    } catch (const korr::JsonParserException& e) {
        ok = false;
        offset = e.offset();
    }
    if (ok)
        return true;
    // The place in the text itself: past its end when the error lies in
    // the closing bracket.
    const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, utf8.size());
    line = 1;
    column = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (utf8[i] == '\n') {
            ++line;
            column = 0;
        } else if (utf8[i] != '\r') {
            ++column;
        }
    }
    return false;
}

void SeqItemSetVariable::run()
{
    SequencerEnv* environment = env();
    bool ok = false;
    const String expanded = environment ? environment->expandMacros(valueText_, &ok) : valueText_;
    if (environment && !ok) {
        fail(korr::translate("Macro processing failed."));
        return;
    }
    if (!hasRead_ || expanded != readText_) {
        hasRead_ = false;
        int line = 0, column = 0;
        if (!parseValue(expanded, readValue_, line, column)) {
            fail(String(korr::translate("Parse failure of variable value.  Line %0, col %1"))
                     .arg(line)
                     .arg(column)
                     .str());
            return;
        }
        readText_ = expanded;
        hasRead_ = true;
    }
    if (environment)
        environment->setVariable(variableName_, readValue_);
    pass();
}

void SeqItemSetVariable::cancel()
{
    fail(korr::translate("Canceled."));
}

} // namespace txcore
