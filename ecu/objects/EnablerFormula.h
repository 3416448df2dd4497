#pragma once
// The enable condition of an item (a tab page, a definition item): an
// expression evaluated against the ECU it is bound to, re-evaluated whenever
// that ECU announces a change, whose result enables or disables the item
// through its owner's callback.
//
// An empty expression enables the item and calls no callback.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/ChangeDetail.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {

// The compiled form of an expression.
class FormulaProgram
{
public:
    virtual ~FormulaProgram() = default;
};

using ChangeSignal = korr::Signal<const std::vector<ChangeDetail>&>;

class EnablerFormula : public korr::GuardedObject
{
public:
    using Callback = std::function<void(bool enabled)>;

    // An empty expression, no diagnostics, nothing compiled, no source, no
    // connections and no callback.
    EnablerFormula();
    ~EnablerFormula() override;
    EnablerFormula(const EnablerFormula&) = delete;
    EnablerFormula& operator=(const EnablerFormula&) = delete;

    const korr::String& formula() const { return formula_; }
    // The messages of the last compilation.
    const korr::parsers::ListReporter& diagnostics() const { return diagnostics_; }
    const FormulaProgram* program() const { return program_.get(); }
    // The object the formula is evaluated against, while it lives.
    korr::GuardedObject* source() const { return source_.get(); }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // Re-evaluates on every list of changes of that signal, until either the
    // formula or the signal goes away.
    void listenTo(const ChangeSignal& changes);
    // Drops every connection made by listenTo.
    void stopListening();
    // A change arrived: evaluate again.
    void onChanges(const std::vector<ChangeDetail>& changes);
    // The result of the expression: true for the empty one.
    bool evaluate();

private:
    korr::String formula_;
    korr::parsers::ListReporter diagnostics_;
    std::unique_ptr<FormulaProgram> program_;
    korr::GuardedPtr<korr::GuardedObject> source_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    Callback callback_;
};

} // namespace vellora
