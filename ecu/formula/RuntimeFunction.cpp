/*
 * Turns the functions of an ECU definition extension into runtime objects whose enabling formulas
 * switch the options, maps, tables and channels they name. The constructor builds one
 * RuntimeFunction per id, compiles its formula, resolves its names to objects and then links
 * parents to children. A formula result only sets a flag on its function and marks the owner
 * dirty. The next update() carries the state from the roots down through apply(), settles objects
 * shared by several functions, and writes option setting 0 or 1 where needed. The objects held at
 * 0 are remembered in hidden_, which the next update and the destructor use to bring them back.
 */
#include "ecu/formula/RuntimeFunction.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"

#include <algorithm>
#include <unordered_set>

namespace vellora {

namespace runtime_functions {

// A set of objects that remembers the order of insertion (so that the
// changes an update reports come in a stable order).
class OrderedObjectSet
{
public:
    bool contains(MetaObject* o) const { return position_.count(o) != 0; }
    void add(MetaObject* o)
    {
        // The size before the push is the index the new item will get; a duplicate keeps its first
        // position.
        if (position_.emplace(o, items_.size()).second)
            items_.push_back(o);
    }
    void remove(MetaObject* o)
    {
        const auto it = position_.find(o);
        if (it == position_.end())
            return;
        // Leaves a hole instead of erasing, because the indexes stored for later items must stay
        // valid. Removing B from [A, B, C] gives [A, null, C], and C is still found at 2; adding B
        // again puts it at index 3.
        items_[it->second] = nullptr;
        position_.erase(it);
    }
    template <class F>
    void forEach(F f) const
    {
        for (MetaObject* o : items_)
            if (o)
                f(o);
    }

private:
    std::unordered_map<MetaObject*, std::size_t> position_;
    std::vector<MetaObject*> items_;
};

bool listed(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The location of a formula message in the extension file.
korr::parsers::Location mapLocation(const korr::parsers::Location& error,
                                    const korr::parsers::Location& expression)
{
    korr::parsers::Location at;
    at.fileName = expression.fileName;
    if (error.line <= 1) {
        at.line = expression.line;
        at.column = expression.column + error.column;
    } else {
        at.line = expression.line + error.line - 1;
        at.column = error.column;
    }
    at.offset = expression.offset + error.offset;
    // The length is that of the whole expression, not of the faulty symbol.
    at.length = expression.length;
    return at;
}

} // namespace runtime_functions

// ---------------------------------------------------------------------------
// RuntimeFunction
// ---------------------------------------------------------------------------
RuntimeFunction::RuntimeFunction(Token, RuntimeFunctions& owner,
                                 std::shared_ptr<const Function> function)
    : owner_(&owner), function_(std::move(function))
{}

RuntimeFunction::~RuntimeFunction() = default;

// Called back by the enabling formula. It touches no object: the new state takes effect at the
// next update(), so several formulas may change before the objects are switched once.
void RuntimeFunction::setEnabled(bool value)
{
    if (value == ownEnabled_)
        return;
    ownEnabled_ = value;
    owner_->dirty_ = true;
}

// Fills the object lists from the names in the definition. A name that isn't found is skipped
// without a message, and without a definition the lists stay empty, so the function has nothing to
// switch.
void RuntimeFunction::resolve(FormulaContext* calibration)
{
    Vdf* vdf = calibration ? calibration->vdf() : nullptr;
    if (!vdf)
        return;
    const Function& f = *function_;
    const auto key = [](const std::string& name) { return korr::String::fromUtf8(name); };
    const auto channel = [&](const std::string& name) -> MetaObject* {
        return vdf->findParameter(key(name));
    };
    const auto option = [&](const std::string& name) -> MetaObject* {
        return vdf->findOption(key(name));
    };
    const auto table = [&](const std::string& name) -> MetaObject* {
        return vdf->findTable(key(name));
    };
    const auto map = [&](const std::string& name) -> MetaObject* {
        return vdf->findMap(key(name));
    };

    for (const std::string& name : f.outputs)
        if (MetaObject* o = channel(name))
            outputs_.emplace_back(o);
    for (const std::string& name : f.inputs)
        if (MetaObject* o = channel(name))
            inputs_.emplace_back(o);
    // Locals count as channels and as affected objects, whereas the outputs and inputs above are
    // only recorded and are not switched on their own account.
    for (const std::string& name : f.locals)
        if (MetaObject* o = channel(name)) {
            locals_.emplace_back(o);
            channels_.emplace_back(o);
            affected_.emplace_back(o);
        }
    for (const std::string& name : f.channels)
        if (MetaObject* o = channel(name)) {
            channels_.emplace_back(o);
            affected_.emplace_back(o);
        }
    for (const std::string& name : f.options)
        if (MetaObject* o = option(name))
            affected_.emplace_back(o);
    for (const std::string& name : f.maps)
        if (MetaObject* o = map(name))
            affected_.emplace_back(o);
    for (const std::string& name : f.tables)
        if (MetaObject* o = table(name))
            affected_.emplace_back(o);
    // These names carry no kind, so each is looked up as all four; one name can add a channel, an
    // option, a map and a table.
    for (const std::string& name : f.objects) {
        if (MetaObject* o = channel(name)) {
            channels_.emplace_back(o);
            affected_.emplace_back(o);
        }
        if (MetaObject* o = option(name))
            affected_.emplace_back(o);
        if (MetaObject* o = map(name))
            affected_.emplace_back(o);
        if (MetaObject* o = table(name))
            affected_.emplace_back(o);
    }

    const EcuDefExtension::Exclusions& ex = f.enableIf.exclude;
    std::unordered_set<MetaObject*> excluded;
    const auto exclude = [&](MetaObject* o) {
        if (o)
            excluded.insert(o);
    };
    for (const std::string& name : ex.options)
        exclude(option(name));
    for (const std::string& name : ex.channels)
        exclude(channel(name));
    for (const std::string& name : ex.tables)
        exclude(table(name));
    for (const std::string& name : ex.maps)
        exclude(map(name));
    for (const std::string& name : ex.objects) {
        exclude(channel(name));
        exclude(option(name));
        exclude(map(name));
        exclude(table(name));
    }
    // affected_ keeps everything the function names, while targets_ holds what update() may
    // switch. With affected objects A, B, C and B excluded, the targets are A and C.
    for (const ObjectRef& o : affected_)
        if (!excluded.count(o.get()))
            targets_.push_back(o);
}

// ---------------------------------------------------------------------------
// RuntimeFunctions
// ---------------------------------------------------------------------------
RuntimeFunctions::RuntimeFunctions(const EcuDefExtension& extension,
                                   FormulaContext& calibration,
                                   korr::parsers::Reporter& reporter)
    : calibration_(&calibration)
{
    for (const std::shared_ptr<EcuDefExtension::Function>& f : extension.allFunctions()) {
        if (!f)
            continue;
        auto runtime = std::make_shared<RuntimeFunction>(RuntimeFunction::Token{}, *this,
                                                         std::shared_ptr<const RuntimeFunction::Function>(f));
        std::string text;
        // An explicit expression wins over the option shorthand. With neither, no formula is
        // created and the function depends on its parents alone.
        if (!f->enableIf.expr.text.empty())
            text = f->enableIf.expr.text;
        else if (!f->enableIf.option.empty())
            text = "option('" + f->enableIf.option + "')";
        if (!text.empty()) {
            runtime->formula_ = std::make_unique<EnablerFormula>();
            EnablerFormula& formula = *runtime->formula_;
            // The callback holds a plain pointer because the function owns the formula; a shared
            // pointer here would form a cycle and keep both alive.
            RuntimeFunction* self = runtime.get();
            formula.setEcu(&calibration);
            // Set before the text, so that a result delivered while the text is being set isn't
            // lost.
            formula.setCallback([self](bool enabled) { self->setEnabled(enabled); });
            formula.setText(korr::String::fromUtf8(text));
            for (const korr::parsers::ParseError& e : formula.diagnostics().records)
                reporter.report({e.code,
                                 runtime_functions::mapLocation(e.location,
                                                                f->enableIf.expr.location),
                                 e.message});
        }
        runtime->resolve(&calibration);
        // For a repeated id the last function wins but keeps the place of the first in order_, so
        // each id occurs there once.
        auto [it, inserted] = byId_.try_emplace(f->id, runtime);
        if (inserted)
            order_.push_back(f->id);
        else
            it->second = runtime; // the earlier one is released
    }

    // Linking needs a second pass, since a function may name a child that comes later in the
    // extension. Unknown child ids are ignored.
    std::unordered_set<std::string> hasParent;
    for (const std::string& id : order_) {
        RuntimeFunction& parent = *byId_.at(id);
        const EcuDefExtension::Exclusions& ex = parent.function_->enableIf.exclude;
        for (const std::string& childId : parent.function_->functions) {
            const auto child = byId_.find(childId);
            if (child == byId_.end())
                continue;
            parent.children_.push_back(child->second);
            // A child excluded under either list stays in children_ but doesn't take over this
            // parent's state.
            if (!runtime_functions::listed(ex.functions, childId) &&
                !runtime_functions::listed(ex.options, childId))
                parent.inheriting_.push_back(child->second);
            hasParent.insert(childId);
        }
    }
    for (const std::string& id : order_)
        if (!hasParent.count(id))
            roots_.push_back(byId_.at(id));
}

// Switches the objects still hidden back on, so that they don't stay at 0 once nothing is left to
// update them.
RuntimeFunctions::~RuntimeFunctions()
{
    for (const korr::GuardedPtr<MetaObject>& o : hidden_)
        if (MetaObject* object = o.get())
            object->setOption(1);
}

RuntimeFunction* RuntimeFunctions::find(const std::string& id) const
{
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

std::vector<RuntimeFunction*> RuntimeFunctions::all() const
{
    std::vector<RuntimeFunction*> out;
    for (const std::string& id : order_)
        out.push_back(byId_.at(id).get());
    return out;
}

std::vector<MetaObject*> RuntimeFunctions::hidden() const
{
    std::vector<MetaObject*> out;
    for (const korr::GuardedPtr<MetaObject>& o : hidden_)
        if (MetaObject* object = o.get())
            out.push_back(object);
    return out;
}

// Walks down from a root with an explicit stack, so deep nesting costs no call depth. A function
// is effective when its parent is effective and its own flag is set, and conditional when it or
// the parent it was reached from depends on a formula. If several parents reach it, the last visit
// that wasn't skipped decides.
void RuntimeFunctions::apply(RuntimeFunction& root)
{
    struct Step
    {
        RuntimeFunction* function;
        bool parentEffective;
        bool parentConditional;
    };
    std::vector<Step> pending{{&root, true, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        RuntimeFunction& r = *step.function;
        // One bit per pair of parent states: effective and unconditional gives 1 << 2 = 4,
        // effective and conditional 1 << 3 = 8. A function is thus handled at most four times per
        // update, which ends the walk even when functions contain each other.
        const unsigned combination =
            1u << ((step.parentEffective ? 2 : 0) + (step.parentConditional ? 1 : 0));
        if (r.applied_ & combination)
            continue;
        r.applied_ |= combination;
        r.effective_ = step.parentEffective && r.ownEnabled_;
        r.conditional_ = r.formula_ ? true : step.parentConditional;
        // Depth first, children in their order.
        for (auto it = r.inheriting_.rbegin(); it != r.inheriting_.rend(); ++it)
            if (const std::shared_ptr<RuntimeFunction> child = it->lock())
                pending.push_back({child.get(), r.effective_, r.conditional_});
    }
}

// Returns true when at least one setting was written, even if `changes` is null. New entries are
// appended to `changes`; what it already holds stays.
bool RuntimeFunctions::update(std::vector<EcuDataRef>* changes)
{
    if (!dirty_)
        return false;
    for (const std::string& id : order_) {
        RuntimeFunction& r = *byId_.at(id);
        r.effective_ = true;
        r.applied_ = 0;
    }
    for (const std::shared_ptr<RuntimeFunction>& root : roots_)
        apply(*root);
    // Cleared before the objects are written, so a formula that reacts to those writes marks the
    // state dirty again for the next call.
    dirty_ = false;

    runtime_functions::OrderedObjectSet disabled;
    runtime_functions::OrderedObjectSet enabled;
    for (const std::string& id : order_) {
        const RuntimeFunction& r = *byId_.at(id);
        // Functions that depend on no formula, directly or through a parent, leave their objects
        // alone.
        if (!r.conditional_)
            continue;
        for (const korr::GuardedPtr<MetaObject>& t : r.targets_) {
            MetaObject* object = t.get();
            if (!object)
                continue;
            // One effective function is enough to keep a shared object on, whatever the order. If
            // A is off and B on, B takes the object out of `disabled`; if B comes first, A finds
            // it in `enabled` and leaves it.
            if (r.effective_) {
                disabled.remove(object);
                enabled.add(object);
            } else if (!enabled.contains(object)) {
                disabled.add(object);
            }
        }
    }
    // An object hidden earlier that no conditional function claims now would otherwise stay at 0.
    // This must run before hidden_ is rebuilt.
    for (const korr::GuardedPtr<MetaObject>& o : hidden_) {
        MetaObject* object = o.get();
        if (object && !disabled.contains(object) && !enabled.contains(object))
            enabled.add(object);
    }
    hidden_.clear();
    disabled.forEach([this](MetaObject* o) { hidden_.emplace_back(o); });

    FormulaContext* calibration = calibration_.get();
    ICalibration* values = calibration ? calibration->valueCalibration() : nullptr;
    bool changed = false;
    const auto record = [&](MetaObject* o) {
        changed = true;
        if (changes)
            changes->push_back(o->address(-1, values));
    };
    for (const korr::GuardedPtr<MetaObject>& o : hidden_) {
        MetaObject* object = o.get();
        if (object && object->optionSetting() != 0) {
            object->setOption(0);
            record(object);
        }
    }
    enabled.forEach([&](MetaObject* object) {
        // Only a setting of 0 is raised to 1, so any other value is kept and not reported as a
        // change.
        if (object->optionSetting() == 0) {
            object->setOption(1);
            record(object);
        }
    });
    return changed;
}

} // namespace vellora
