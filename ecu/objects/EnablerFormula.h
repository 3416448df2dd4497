#pragma once
// The enable condition of an item (a tab page, a definition item).
//
// For now this is a placeholder: nothing can set an expression yet, so every
// formula is the empty one, which enables its item and calls no callback.
// What works today is the plumbing the finished class keeps: the slot for the
// expression, its diagnostics and compiled program, and the connections to the
// change signals of the ECU it is bound to, which re-evaluate it. Evaluating
// an expression against that ECU arrives with the formula language.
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
    // True while a signal passed to listenTo still lives and is connected.
    bool isListening() const;
    // A change arrived: evaluate again.
    void onChanges(const std::vector<ChangeDetail>& changes);
    // The result of the expression: true for the empty one, the only kind
    // there is until expressions can be set.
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
