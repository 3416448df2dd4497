#pragma once
// The Set Variable step: its value text, after macro expansion, is one JSON
// value (a number, true, false, null, a quoted string, an array or an
// object) stored in the sequencer variable of its name. It passes or fails
// within its start.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/values/Variant.h"

namespace txcore {

class SeqItemSetVariable : public SeqItem
{
public:
    explicit SeqItemSetVariable(SequencerModel* model);

    const korr::String& variableName() const { return variableName_; }
    const korr::String& valueText() const { return valueText_; }
    // A different text also sets the default description "Set <name> = <value>".
    void setVariableName(const korr::String& name);
    void setValueText(const korr::String& text);

    void defineProperties(korr::PropertyModel& model) override;
    // The CDATA element `var_value`, then the common content.
    void serialize(korr::Archive& archive) override;

    // One JSON value of a text; false with the line (from 1) and column
    // (from 0) of the error when the text is none, or is more than one.
    static bool parseValue(const korr::String& text, korr::Variant& value, int& line, int& column);

protected:
    void run() override;
    void cancel() override;

private:
    void describe();

    korr::String variableName_;
    korr::String valueText_;
    // The value read last and the expanded text it was read from: a step
    // run again with the same text (a loop, a repeat) reads it once.
    korr::String readText_;
    korr::Variant readValue_;
    bool hasRead_ = false;
};

} // namespace txcore
