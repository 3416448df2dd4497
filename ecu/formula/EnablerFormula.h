#pragma once
// The enable condition of an item (an extension entry, a tab page, a control,
// a menu command): a formula (FormulaA2L) that says whether the item is
// enabled for the connected ECU.
//
// The formula is compiled against its ECU (a FormulaContext) and evaluated
// again whenever an object it reads changes (the ECU's object-changed
// signal), or on every list of changes of a signal passed to listenTo. Each
// evaluation hands the result to the callback. A formula that does not
// compile, fails while evaluating or gives NaN enables its item: errors are
// collected in diagnostics(), never thrown. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/memory/ChangeDetail.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {

using ChangeSignal = korr::Signal<const std::vector<ChangeDetail>&>;

class EnablerFormula : public korr::GuardedObject
{
public:
    using Callback = std::function<void(bool enabled)>;

    // An empty expression, no diagnostics, nothing compiled, no ECU, no
    // connections and no callback.
    EnablerFormula();
    ~EnablerFormula() override;
    EnablerFormula(const EnablerFormula&) = delete;
    EnablerFormula& operator=(const EnablerFormula&) = delete;

    const korr::String& formula() const { return formula_; }
    // The messages of the last compilation and evaluation; ok until an
    // error arrives.
    const korr::parsers::ListReporter& diagnostics() const { return diagnostics_; }
    // The compiled program; null before the first compilation.
    const FormulaA2LProgram* program() const { return compiled_.program(); }
    // The ECU the formula is evaluated against, while it lives.
    FormulaContext* source() const { return ecu_.get(); }
    // The objects the formula reads (those of the last successful
    // compilation).
    const std::vector<MetaObject*>& objects() const { return objects_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // Stores and compiles the text when it differs from the stored one or
    // the last compilation failed; the diagnostics' ok flag.
    bool setText(const korr::String& text);
    // Binds the formula to another ECU (or none): follows that ECU's
    // object-changed signal instead of the old one's and compiles again.
    // Nothing happens for the ECU already bound.
    void setEcu(FormulaContext* ecu);
    // Compiles the text against the ECU and evaluates it; the diagnostics'
    // ok flag. Without an ECU the program is dropped and the result is true.
    bool recompile();
    // Evaluates again when the formula reads that object.
    void onObjectChanged(MetaObject* object);

    // Re-evaluates on every list of changes of that signal, until either the
    // formula or the signal goes away.
    void listenTo(const ChangeSignal& changes);
    // Inside the element of the item that owns it: an element "enable_if"
    // holding the text as character data in "script", written only when the
    // text is not empty. Reading sets the text (compiling it) when the
    // element is there and leaves the formula alone otherwise. The binary
    // archive carries the text in place.
    void serialize(korr::Archive& archive);

    // Drops every connection made by listenTo.
    void stopListening();
    // True while a signal passed to listenTo still lives and is connected.
    bool isListening() const;
    // A change arrived: evaluate again.
    void onChanges(const std::vector<ChangeDetail>& changes);
    // True when the item is enabled: when the diagnostics hold an error,
    // when nothing is compiled, when the value is not 0 (NaN included) and
    // when the evaluation fails (the error is added to the diagnostics). The
    // callback, when set, receives the result.
    bool evaluate();

private:
    void disconnectEcu();

    korr::String formula_;
    korr::parsers::ListReporter diagnostics_;
    FormulaA2L compiled_;
    korr::GuardedPtr<FormulaContext> ecu_;
    std::vector<MetaObject*> objects_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    std::optional<korr::SignalConnectionTemporary> ecuConnection_;
    Callback callback_;
};

} // namespace vellora
