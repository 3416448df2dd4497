#pragma once
// The gradient choices of the gradient pickers as item models: the groups
// (an action such as "Custom...", the recent gradients, or one gradient group of
// the registry adapted to one interface), the two-level model of groups and
// their entries, a flat model over one group and a flat model of every entry
// for text completion; the process-wide recent gradients.
//
// Every group answers an empty text and the unset gradient for a row outside
// 0 to count - 1; apply refuses such a row. The registry is read once, when
// a model is built: groups added later do not appear in it.
//
// Main thread only (the recent list has no lock).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/GradientGroups.h"
#include "gui/graphics/SmartGradient.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

class wxWindow;

namespace korr::gui::wx {

class GradientModelGroup : public ModelPrivate
{
public:
    virtual String name() const = 0;
    virtual int count() const = 0;
    virtual String itemText(int row) const = 0;
    // The unset gradient outside the rows.
    virtual SmartGradient gradient(int row) const = 0;
    // Applies the entry or the group's action to `target`; false when
    // nothing was applied. `parent` parents any dialog.
    virtual bool apply(wxWindow* parent, int row, SmartGradient& target) = 0;
    virtual bool isRecent() const { return false; }

    SmartGradient itemGradient(int row) const { return gradient(row); }
    bool inRange(int row) const { return row >= 0 && row < count(); }
};

// The process-wide recent gradients, newest first, at most kMax.
class RecentGradients
{
public:
    static constexpr std::size_t kMax = 10;
    static std::deque<SmartGradient>& list();
    // An equal entry moves to the front (no copy is made); otherwise a copy
    // goes to the front and the list is cut to kMax.
    static void add(const SmartGradient& gradient);
};

class GradientModelGroupRecent final : public GradientModelGroup
{
public:
    String name() const override;
    int count() const override;
    String itemText(int row) const override;
    SmartGradient gradient(int row) const override;
    bool apply(wxWindow* parent, int row, SmartGradient& target) override;
    bool isRecent() const override { return true; }
};

class GradientModelGroupGeneric final : public GradientModelGroup
{
public:
    // The group is the registry's, alive for the process.
    explicit GradientModelGroupGeneric(GradientGroup* group) : group_(group) {}
    String name() const override;
    int count() const override;
    String itemText(int row) const override;
    SmartGradient gradient(int row) const override;
    bool apply(wxWindow* parent, int row, SmartGradient& target) override;
    GradientGroup* group() const { return group_; }

private:
    GradientGroup* group_;
};

class GradientModelGroupSingleBase : public GradientModelGroup
{
public:
    String name() const override { return name_; }
    int count() const override { return 0; }
    String itemText(int) const override { return String(); }
    SmartGradient gradient(int) const override { return SmartGradient(); }

protected:
    // The name is translated here, once.
    explicit GradientModelGroupSingleBase(const String& name);

private:
    String name_;
};

// "Custom...": the gradient editor dialog ("Gradient Editor") on the parent,
// loaded with the target's gradient. The dialog installs its runner; without
// one nothing opens and apply answers false.
class GradientModelGroupPicker final : public GradientModelGroupSingleBase
{
public:
    // Shows the editor modally on `gradient`: its result (wxID_CANCEL or
    // another) and, when not cancelled, the edited stops in `gradient`.
    using DialogRunner = std::function<int(wxWindow* parent, Gradient& gradient)>;
    static DialogRunner& dialogRunner();

    GradientModelGroupPicker();
    bool apply(wxWindow* parent, int row, SmartGradient& target) override;
};

// "Default": resets the target to its default.
class GradientModelGroupDefault final : public GradientModelGroupSingleBase
{
public:
    GradientModelGroupDefault();
    bool apply(wxWindow* parent, int row, SmartGradient& target) override;
};

// Groups "Custom...", "Default", "Recent", then one per registry group; the
// entries of a group are its children. Text for role 5 only; flags 5.
class GradientModel : public Model
{
public:
    GradientModel();

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;

    // Adds to the recent gradients, resets the views and answers the index of
    // the Recent group's first entry.
    ModelIndex addRecent(const SmartGradient& gradient);
    bool isGroupRow(const ModelIndex& index) const;
    bool isRecentEntry(const ModelIndex& index) const;

    int groupCount() const { return static_cast<int>(groups_.size()); }
    // Null outside the groups.
    GradientModelGroup* group(int row) const;
    // The group of a group row or an entry, else null.
    GradientModelGroup* groupOf(const ModelIndex& index) const;
    GradientModelGroupRecent* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<GradientModelGroup>> groups_;
    RCPtr<GradientModelGroupRecent> recent_;
};

// A flat model over one group (kept alive by it).
class GradientModelGroupModel : public Model
{
public:
    explicit GradientModelGroupModel(RCPtr<GradientModelGroup> group);

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    SmartGradient gradientAt(const ModelIndex& index) const;
    // (row, 0) of the first entry equal to the gradient, else the invalid index.
    ModelIndex indexOfGradient(const SmartGradient& gradient) const;
    GradientModelGroup* group() const { return group_.get(); }

private:
    RCPtr<GradientModelGroup> group_;
};

// A flat model of the Recent entries, then those of every registry group.
class GradientModelAutoComplete : public Model
{
public:
    GradientModelAutoComplete();

    String text(const ModelIndex& index, int role) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelFlags flags(const ModelIndex& index) const override;

    SmartGradient gradientAt(const ModelIndex& index) const;
    ModelIndex indexOfGradient(const SmartGradient& gradient) const;
    // The group holding `row` and the row inside it; null when none does.
    GradientModelGroup* locate(int row, int& inner) const;
    GradientModelGroupRecent* recentGroup() const { return recent_.get(); }

private:
    std::vector<RCPtr<GradientModelGroup>> groups_;
    RCPtr<GradientModelGroupRecent> recent_;
};

} // namespace korr::gui::wx
