#pragma once
// Runtime functions: the functions of a definition extension made live for
// one calibration. Each function's enable condition becomes an
// EnablerFormula that watches the calibration, and its names become
// references to the calibration's objects. RuntimeFunctions arranges the
// functions in a parent and child tree, combines their states and switches
// the enabled flag (MetaObject::setOption: 1 enabled, 0 disabled) of the
// objects they govern, so that the objects of a feature that is switched off
// are marked disabled.
//
// Decisions:
// - A child does not inherit its parent's state when its id is listed in the
//   parent's "exclude" block, in the "functions" list (the list meant for
//   function ids) or in the "options" list (which files written for the
//   earlier linking rule use for it).
// - byId is walked, and roots are applied, in the order in which the ids
//   first appear in the extension's functions (a later function with the
//   same id takes the earlier one's place). With several parents of
//   different states, the parent applied last sets the child's state.
// - The links come from files and may form cycles or share children: one
//   update applies a function at most once per combination of the state
//   and the conditional flag handed down, walking with a stack of its own,
//   so cycles end and deep chains cannot exhaust the call stack.
//
// Object references are guarded: every step skips objects that are gone.
// Main thread only; formulas call back on that thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/parsers/ParseError.h"
#include "ecu/formula/EnablerFormula.h"
#include "ecu/formula/FormulaA2L.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/extensions/EcuDefExtension.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellora {

class MetaObject;
class RuntimeFunctions;

class RuntimeFunction
{
public:
    using Function = EcuDefExtension::Function;
    using ObjectRef = korr::GuardedPtr<MetaObject>;

    ~RuntimeFunction();
    RuntimeFunction(const RuntimeFunction&) = delete;
    RuntimeFunction& operator=(const RuntimeFunction&) = delete;

    // The formula's change callback: a new value marks the owner dirty.
    void setEnabled(bool value);

    const std::shared_ptr<const Function>& function() const { return function_; }
    const EnablerFormula* formula() const { return formula_.get(); }
    const std::vector<std::weak_ptr<RuntimeFunction>>& children() const { return children_; }
    const std::vector<std::weak_ptr<RuntimeFunction>>& inheriting() const { return inheriting_; }
    const std::vector<ObjectRef>& outputs() const { return outputs_; }
    const std::vector<ObjectRef>& inputs() const { return inputs_; }
    const std::vector<ObjectRef>& locals() const { return locals_; }
    const std::vector<ObjectRef>& channels() const { return channels_; }
    const std::vector<ObjectRef>& affected() const { return affected_; }
    const std::vector<ObjectRef>& targets() const { return targets_; }
    bool ownEnabled() const { return ownEnabled_; }
    bool effective() const { return effective_; }
    bool conditional() const { return conditional_; }

private:
    friend class RuntimeFunctions;
    struct Token
    {};

public:
    // Made only by RuntimeFunctions.
    RuntimeFunction(Token, RuntimeFunctions& owner, std::shared_ptr<const Function> function);

private:
    void resolve(FormulaContext* calibration);

    RuntimeFunctions* owner_;
    std::shared_ptr<const Function> function_;
    std::unique_ptr<EnablerFormula> formula_;
    std::vector<std::weak_ptr<RuntimeFunction>> children_;
    std::vector<ObjectRef> outputs_;
    std::vector<ObjectRef> inputs_;
    std::vector<ObjectRef> locals_;
    std::vector<ObjectRef> channels_;
    std::vector<ObjectRef> affected_;
    std::vector<ObjectRef> targets_;
    std::vector<std::weak_ptr<RuntimeFunction>> inheriting_;
    bool ownEnabled_ = true;
    bool effective_ = true;
    bool conditional_ = false;
    // The combinations applied in the current update (bit 2 x effective +
    // conditional).
    unsigned applied_ = 0;
};

class RuntimeFunctions
{
public:
    // Builds the runtime functions of the extension's functions for the
    // calibration (which supplies the definition, the system constants and
    // the object-changed signal). Formula messages go to `reporter` (the
    // extension's messages), located in the extension file.
    RuntimeFunctions(const EcuDefExtension& extension, FormulaContext& calibration,
                     korr::parsers::Reporter& reporter);
    // Enables again every object the last update left disabled.
    ~RuntimeFunctions();
    RuntimeFunctions(const RuntimeFunctions&) = delete;
    RuntimeFunctions& operator=(const RuntimeFunctions&) = delete;

    // Applies the current states to the objects' enabled flags; nothing when
    // no state changed since the last update. Appends the address of every
    // object whose flag changes to `changes` when given. True when a flag
    // changed.
    bool update(std::vector<EcuDataRef>* changes = nullptr);

    // The runtime function of an id, or null.
    RuntimeFunction* find(const std::string& id) const;
    // In the order of the ids' first appearance.
    std::vector<RuntimeFunction*> all() const;
    const std::vector<std::shared_ptr<RuntimeFunction>>& roots() const { return roots_; }
    // The objects the last update left disabled, while they live.
    std::vector<MetaObject*> hidden() const;
    bool dirty() const { return dirty_; }

private:
    friend class RuntimeFunction;

    void apply(RuntimeFunction& root);

    korr::GuardedPtr<FormulaContext> calibration_;
    std::vector<std::shared_ptr<RuntimeFunction>> roots_;
    std::unordered_map<std::string, std::shared_ptr<RuntimeFunction>> byId_;
    std::vector<std::string> order_; // the ids in byId's walk order
    std::vector<korr::GuardedPtr<MetaObject>> hidden_;
    bool dirty_ = true;
};

} // namespace vellora
