#pragma once
// The choices of the colour and gradient pickers as item models, written
// once for both value types: the groups (an action such as "Custom...", the
// recent values, or one group of the registry adapted to one interface), the
// two-level model of groups and their entries, a flat model over one group,
// a flat model of every entry for text completion, and the process-wide
// recent values. ColourModels.h and GradientModels.h give each its names.
//
// A traits type describes one value type:
//   Value          the smart value (SmartColour, SmartGradient)
//   Group          the abstract group class, derived from ChoiceModelGroup<Value>
//   Recent         the class whose static list() holds the recent values
//   Registry       the registry of groups (instance(), count(), group(i))
//   RegistryGroup  one group of it (name(), count(), entry(i) -> source*)
//   GroupHandle    how a generic group holds its registry group
//   Editable       what the "Custom..." dialog edits (ColourRgba, Gradient)
//   editable(value), setEditable(value, editable), defaultDialogRunner()
//
// Every group answers an empty text and the unset value for a row outside 0
// to count - 1; apply refuses such a row. The registry is read once, when a
// model is built: groups added later do not appear in it.
//
// Main thread only (the recent lists have no lock).
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>
#include <wx/defs.h>

class wxWindow;

namespace korr::gui::wx {

namespace choice_models {
inline constexpr int kDisplayRole = 5;
inline ModelFlags choiceFlags()
{
    return ModelFlags::fromBits(5);
}
template <class T>
T* rawGroup(T* group)
{
    return group;
}
template <class T>
T* rawGroup(const GuardedPtr<T>& group)
{
    return group.get();
}
} // namespace choice_models

template <class V>
class ChoiceModelGroup : public ModelPrivate
{
public:
    using Value = V;
    virtual String name() const = 0;
    virtual int count() const = 0;
    virtual String itemText(int row) const = 0;
    // The unset value outside the rows.
    virtual Value value(int row) const = 0;
    // Applies the entry or the group's action to `target`; false when
    // nothing was applied. `parent` parents any dialog.
    virtual bool apply(wxWindow* parent, int row, Value& target) = 0;
    virtual bool isRecent() const { return false; }

    bool inRange(int row) const { return row >= 0 && row < count(); }
};

// Recent values, newest first, at most kMax.
template <class V>
class RecentChoices
{
public:
    static constexpr std::size_t kMax = 10;
    static std::deque<V>& list()
    {
        static std::deque<V> values;
        return values;
    }
    // An equal entry moves to the front (no copy is made); otherwise a copy
    // goes to the front and the list is cut to kMax.
    static void add(const V& value)
    {
        std::deque<V>& values = list();
        const auto found = std::find(values.begin(), values.end(), value);
        if (found != values.end())
        {
            std::rotate(values.begin(), found, found + 1);
            return;
        }
        if (values.size() >= kMax)
            values.resize(kMax - 1);
        values.push_front(value);
    }
};

template <class Traits>
class ChoiceModelGroupRecent final : public Traits::Group
{
public:
    using Value = typename Traits::Value;
    String name() const override { return translate(String("Recent")); }
    int count() const override { return static_cast<int>(list().size()); }
    String itemText(int row) const override
    {
        return this->inRange(row) ? list()[std::size_t(row)].name() : String();
    }
    Value value(int row) const override
    {
        return this->inRange(row) ? list()[std::size_t(row)] : Value();
    }
    bool apply(wxWindow*, int row, Value& target) override
    {
        if (!this->inRange(row))
            return false;
        target = list()[std::size_t(row)];
        return true;
    }
    bool isRecent() const override { return true; }

private:
    static std::deque<Value>& list() { return Traits::Recent::list(); }
};

// One group of the registry. A group that goes while a model still shows it
// (where the handle notices) has no name and no entries.
template <class Traits>
class ChoiceModelGroupGeneric final : public Traits::Group
{
public:
    using Value = typename Traits::Value;
    using RegistryGroup = typename Traits::RegistryGroup;
    explicit ChoiceModelGroupGeneric(RegistryGroup* group) : group_(group) {}
    String name() const override
    {
        const RegistryGroup* g = group();
        return g ? String(g->name()) : String();
    }
    int count() const override
    {
        const RegistryGroup* g = group();
        return g ? g->count() : 0;
    }
    String itemText(int row) const override
    {
        auto* source = this->inRange(row) ? group()->entry(row) : nullptr;
        return source ? source->name() : String();
    }
    Value value(int row) const override
    {
        auto* source = this->inRange(row) ? group()->entry(row) : nullptr;
        return source ? Value(source) : Value();
    }
    bool apply(wxWindow*, int row, Value& target) override
    {
        auto* source = this->inRange(row) ? group()->entry(row) : nullptr;
        if (!source)
            return false;
        target = Value(source);
        return true;
    }
    RegistryGroup* group() const { return choice_models::rawGroup(group_); }

private:
    typename Traits::GroupHandle group_;
};

// A group without entries that stands for an action.
template <class Traits>
class ChoiceModelGroupSingleBase : public Traits::Group
{
public:
    using Value = typename Traits::Value;
    String name() const override { return name_; }
    int count() const override { return 0; }
    String itemText(int) const override { return String(); }
    Value value(int) const override { return Value(); }

protected:
    // The name is translated here, once.
    explicit ChoiceModelGroupSingleBase(const String& name) : name_(translate(name)) {}

private:
    String name_;
};

// "Custom...": a dialog edits the target's value.
template <class Traits>
class ChoiceModelGroupPicker final : public ChoiceModelGroupSingleBase<Traits>
{
public:
    using Value = typename Traits::Value;
    using Editable = typename Traits::Editable;
    // Shows the dialog modally: its result (wxID_CANCEL or another) and, when
    // not cancelled, the edited value. The runner of the innermost guard of
    // DialogRunnerHook, without one the traits' default; when neither gives
    // one nothing opens and apply answers false.
    struct DialogRunnerTag;
    using DialogRunnerHook =
        korr::GlobalHook<DialogRunnerTag, int(wxWindow* parent, Editable& value)>;
    using DialogRunner = typename DialogRunnerHook::Value;
    static DialogRunner dialogRunner()
    {
        const DialogRunner& installed = DialogRunnerHook::get();
        return installed ? installed : Traits::defaultDialogRunner();
    }

    ChoiceModelGroupPicker() : ChoiceModelGroupSingleBase<Traits>(String("Custom...")) {}
    bool apply(wxWindow* parent, int, Value& target) override
    {
        Editable edited = Traits::editable(target);
        const DialogRunner runner = dialogRunner();
        if (!runner || runner(parent, edited) == wxID_CANCEL)
            return false;
        Traits::setEditable(target, edited);
        return true;
    }
};

// "Default": resets the target to its default.
template <class Traits>
class ChoiceModelGroupDefault final : public ChoiceModelGroupSingleBase<Traits>
{
public:
    using Value = typename Traits::Value;
    ChoiceModelGroupDefault() : ChoiceModelGroupSingleBase<Traits>(String("Default")) {}
    bool apply(wxWindow*, int, Value& target) override
    {
        target.resetToDefault();
        return true;
    }
};

namespace choice_models {
// The registry's groups as generic groups, in registry order.
template <class Traits>
void addRegistryGroups(std::vector<RCPtr<typename Traits::Group>>& groups)
{
    auto& registry = Traits::Registry::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (auto* group = registry.group(i))
            groups.emplace_back(new ChoiceModelGroupGeneric<Traits>(group));
}
} // namespace choice_models

// Groups "Custom...", "Default", "Recent", then one per registry group; the
// entries of a group are its children. Text for role 5 only; flags 5.
template <class Traits>
class ChoiceModel : public Model
{
public:
    using Value = typename Traits::Value;
    using Group = typename Traits::Group;
    using RecentGroup = ChoiceModelGroupRecent<Traits>;

    ChoiceModel() : recent_(new RecentGroup)
    {
        groups_.emplace_back(new ChoiceModelGroupPicker<Traits>);
        groups_.emplace_back(new ChoiceModelGroupDefault<Traits>);
        groups_.emplace_back(recent_);
        choice_models::addRegistryGroups<Traits>(groups_);
    }

    String text(const ModelIndex& index, int role) const override
    {
        if (role != choice_models::kDisplayRole)
            return String();
        if (isGroupRow(index))
            return group(index.row())->name();
        if (auto* node = dynamic_cast<Group*>(index.privateData()))
            return node->itemText(index.row());
        return String();
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        if (parent.isRoot())
            return groupCount();
        if (isGroupRow(parent))
            return group(parent.row())->count();
        return 0;
    }
    ModelFlags flags(const ModelIndex&) const override { return choice_models::choiceFlags(); }
    bool hasChildren(const ModelIndex& index) const override
    {
        if (index.isRoot())
            return true;
        return isGroupRow(index) && group(index.row())->count() > 0;
    }
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override
    {
        if (parent.isRoot())
            return row >= 0 && row < groupCount() ? ModelIndex(row, column) : ModelIndex();
        if (isGroupRow(parent))
        {
            Group* owner = group(parent.row());
            if (row >= 0 && row < owner->count())
                return ModelIndex(row, column, owner);
        }
        return ModelIndex();
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        if (isGroupRow(index))
            return ModelIndex::root();
        if (auto* node = dynamic_cast<Group*>(index.privateData()))
        {
            for (int row = 0; row < groupCount(); ++row)
                if (group(row) == node)
                    return ModelIndex(row, index.column());
        }
        return ModelIndex();
    }

    // Adds to the recent values, resets the views and answers the index of
    // the Recent group's first entry.
    ModelIndex addRecent(const Value& value)
    {
        Traits::Recent::add(value);
        emitReset();
        for (int row = 0; row < groupCount(); ++row)
            if (group(row) == recent_.get())
                return index(0, 0, ModelIndex(row, 0));
        return ModelIndex();
    }
    bool isGroupRow(const ModelIndex& index) const
    {
        return index.isValid() && !index.privateData() && index.row() >= 0 &&
               index.row() < groupCount();
    }
    bool isRecentEntry(const ModelIndex& index) const
    {
        return index.privateData() && index.privateData() == recent_.get();
    }

    int groupCount() const { return static_cast<int>(groups_.size()); }
    // Null outside the groups.
    Group* group(int row) const
    {
        return row >= 0 && row < groupCount() ? groups_[std::size_t(row)].get() : nullptr;
    }
    // The group of a group row or an entry, else null.
    Group* groupOf(const ModelIndex& index) const
    {
        if (auto* node = dynamic_cast<Group*>(index.privateData()))
            return node;
        return isGroupRow(index) ? group(index.row()) : nullptr;
    }
    RecentGroup* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<Group>> groups_;
    RCPtr<RecentGroup> recent_;
};

// A flat model over one group (kept alive by it).
template <class Traits>
class ChoiceGroupModel : public Model
{
public:
    using Value = typename Traits::Value;
    using Group = typename Traits::Group;

    explicit ChoiceGroupModel(RCPtr<Group> group) : group_(std::move(group)) {}

    String text(const ModelIndex& index, int role) const override
    {
        if (role != choice_models::kDisplayRole || !group_ || !index.isValid())
            return String();
        return group_->itemText(index.row());
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() && group_ ? group_->count() : 0;
    }
    ModelFlags flags(const ModelIndex&) const override { return choice_models::choiceFlags(); }

    Value valueAt(const ModelIndex& index) const
    {
        return group_ && index.isValid() ? group_->value(index.row()) : Value();
    }
    // (row, 0) of the first entry equal to the value, else the invalid index.
    ModelIndex indexOfValue(const Value& value) const
    {
        for (int row = 0; group_ && row < group_->count(); ++row)
            if (group_->value(row) == value)
                return ModelIndex(row, 0);
        return ModelIndex();
    }
    Group* group() const { return group_.get(); }

private:
    RCPtr<Group> group_;
};

// A flat model of the Recent entries, then those of every registry group.
template <class Traits>
class ChoiceModelAutoComplete : public Model
{
public:
    using Value = typename Traits::Value;
    using Group = typename Traits::Group;
    using RecentGroup = ChoiceModelGroupRecent<Traits>;

    ChoiceModelAutoComplete() : recent_(new RecentGroup)
    {
        groups_.emplace_back(recent_);
        choice_models::addRegistryGroups<Traits>(groups_);
    }

    String text(const ModelIndex& index, int role) const override
    {
        int inner = 0;
        Group* group = role == choice_models::kDisplayRole && index.isValid()
                           ? locate(index.row(), inner)
                           : nullptr;
        return group ? group->itemText(inner) : String();
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        if (!parent.isRoot())
            return 0;
        int total = 0;
        for (const RCPtr<Group>& group : groups_)
            total += group->count();
        return total;
    }
    ModelFlags flags(const ModelIndex&) const override { return choice_models::choiceFlags(); }

    Value valueAt(const ModelIndex& index) const
    {
        int inner = 0;
        Group* group = index.isValid() ? locate(index.row(), inner) : nullptr;
        return group ? group->value(inner) : Value();
    }
    ModelIndex indexOfValue(const Value& value) const
    {
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row)
            if (valueAt(ModelIndex(row, 0)) == value)
                return ModelIndex(row, 0);
        return ModelIndex();
    }
    // The group holding `row` and the row inside it; null when none does.
    Group* locate(int row, int& inner) const
    {
        if (row < 0)
            return nullptr;
        for (const RCPtr<Group>& group : groups_)
        {
            const int count = group->count();
            if (row < count)
            {
                inner = row;
                return group.get();
            }
            row -= count;
        }
        return nullptr;
    }
    RecentGroup* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<Group>> groups_;
    RCPtr<RecentGroup> recent_;
};

} // namespace korr::gui::wx
