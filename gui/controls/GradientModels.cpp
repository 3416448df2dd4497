/*
 * Presents gradients to pickers as groups of rows and as item models over those groups. A group
 * answers count, text and gradient for a row, and apply writes a choice into the caller's target,
 * returning false with the target untouched when nothing was chosen. The two-level model marks an
 * entry by storing its owning group in the index's private data, while the flat models work from
 * the row alone. Recent groups hold no entries themselves: they read the one process-wide list, so
 * their rows shift as it changes.
 */
#include "gui/controls/GradientModels.h"

#include <wx/colordlg.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {
// The one role for which the text methods below return anything; others get an empty string.
constexpr int kDisplayRole = 5;
constexpr ModelFlags kChoiceFlags = ModelFlags::fromBits(5);

// The registry's groups as generic groups, in registry order.
void addRegistryGroups(std::vector<RCPtr<GradientModelGroup>>& groups)
{
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    // Null registry groups are skipped, so a group's place in the result can differ from its
    // registry index.
    for (int i = 0; i < registry.count(); ++i)
        if (GradientGroup* group = registry.group(i))
            groups.emplace_back(new GradientModelGroupGeneric(group));
}
} // namespace

// --- Recent gradients ------------------------------------------------------

std::deque<SmartGradient>& RecentGradients::list()
{
    // Built on first use and shared by every caller, since it is returned by reference.
    static std::deque<SmartGradient> gradients;
    return gradients;
}

void RecentGradients::add(const SmartGradient& gradient)
{
    std::deque<SmartGradient>& gradients = list();
    const auto found = std::find(gradients.begin(), gradients.end(), gradient);
    if (found != gradients.end()) {
        // Moves the stored entry to the front and keeps the order of the rest: adding C to A, B,
        // C, D gives C, A, B, D. The size is unchanged, so no entry is dropped.
        std::rotate(gradients.begin(), found, found + 1);
        return;
    }
    if (gradients.size() >= kMax)
        gradients.resize(kMax - 1);
    // The list was cut to kMax - 1 if full, dropping the oldest entries at the back, so this
    // brings it to kMax at most.
    gradients.push_front(gradient);
}

// --- Groups --------------------------------------------------------------

String GradientModelGroupRecent::name() const
{
    return translate(String("Recent"));
}

int GradientModelGroupRecent::count() const
{
    return static_cast<int>(RecentGradients::list().size());
}

String GradientModelGroupRecent::itemText(int row) const
{
    return inRange(row) ? RecentGradients::list()[static_cast<std::size_t>(row)].name() : String();
}

SmartGradient GradientModelGroupRecent::gradient(int row) const
{
    return inRange(row) ? RecentGradients::list()[static_cast<std::size_t>(row)] : SmartGradient();
}

bool GradientModelGroupRecent::apply(wxWindow*, int row, SmartGradient& target)
{
    if (!inRange(row))
        return false;
    // Choosing an entry does not move it to the front; that takes a separate call to
    // RecentGradients::add.
    target = RecentGradients::list()[static_cast<std::size_t>(row)];
    return true;
}

String GradientModelGroupGeneric::name() const
{
    return group_ ? group_->name() : String();
}

int GradientModelGroupGeneric::count() const
{
    return group_ ? group_->count() : 0;
}

String GradientModelGroupGeneric::itemText(int row) const
{
    // group_ is dereferenced once inRange accepts the row, so inRange must refuse every row when
    // there is no group. The entry itself may still be null, which is checked next.
    IGradientSource* source = inRange(row) ? group_->entry(row) : nullptr;
    return source ? source->name() : String();
}

SmartGradient GradientModelGroupGeneric::gradient(int row) const
{
    IGradientSource* source = inRange(row) ? group_->entry(row) : nullptr;
    return source ? SmartGradient(source) : SmartGradient();
}

bool GradientModelGroupGeneric::apply(wxWindow*, int row, SmartGradient& target)
{
    IGradientSource* source = inRange(row) ? group_->entry(row) : nullptr;
    if (!source)
        return false;
    target = SmartGradient(source);
    return true;
}

GradientModelGroupSingleBase::GradientModelGroupSingleBase(const String& name)
    : name_(translate(name))
{}

GradientModelGroupPicker::GradientModelGroupPicker() : GradientModelGroupSingleBase(String("Custom..."))
{}

GradientModelGroupPicker::DialogRunner& GradientModelGroupPicker::dialogRunner()
{
    // Starts empty. Returning a reference lets the dialog's code assign its runner here, and all
    // pickers then share it.
    static DialogRunner runner;
    return runner;
}

bool GradientModelGroupPicker::apply(wxWindow* parent, int, SmartGradient& target)
{
    // The dialog edits this copy, so cancelling leaves the target as it was. Any result other than
    // wxID_CANCEL counts as acceptance.
    Gradient gradient = target.gradient();
    if (!dialogRunner() || dialogRunner()(parent, gradient) == wxID_CANCEL)
        return false;
    target.setGradient(gradient);
    return true;
}

GradientModelGroupDefault::GradientModelGroupDefault() : GradientModelGroupSingleBase(String("Default"))
{}

bool GradientModelGroupDefault::apply(wxWindow*, int, SmartGradient& target)
{
    // The row is ignored, as the action is the same for any row, and it cannot fail.
    target.resetToDefault();
    return true;
}

// --- The two-level model -------------------------------------------------

GradientModel::GradientModel() : recent_(new GradientModelGroupRecent)
{
    // The order fixes the top-level rows: picker 0, default 1, recent 2, registry groups from 3.
    // recent_ is a second reference to the group at row 2, used to recognise its entries.
    groups_.emplace_back(new GradientModelGroupPicker);
    groups_.emplace_back(new GradientModelGroupDefault);
    groups_.emplace_back(recent_);
    addRegistryGroups(groups_);
}

GradientModelGroup* GradientModel::group(int row) const
{
    return row >= 0 && row < groupCount() ? groups_[static_cast<std::size_t>(row)].get() : nullptr;
}

GradientModelGroup* GradientModel::groupOf(const ModelIndex& index) const
{
    // An entry gives its owner and a group row gives the group itself. A cast of null private data
    // yields null and falls through to the row check.
    if (auto* node = dynamic_cast<GradientModelGroup*>(index.privateData()))
        return node;
    return isGroupRow(index) ? group(index.row()) : nullptr;
}

bool GradientModel::isGroupRow(const ModelIndex& index) const
{
    // Null private data is what tells a group row from an entry; without that test, entry 1 of
    // some group would pass for top-level row 1.
    return index.isValid() && !index.privateData() && index.row() >= 0 &&
           index.row() < groupCount();
}

bool GradientModel::isRecentEntry(const ModelIndex& index) const
{
    // The row of the Recent group itself answers false, because its index carries no private data.
    // The first test keeps a null pointer from matching.
    return index.privateData() && index.privateData() == recent_.get();
}

String GradientModel::text(const ModelIndex& index, int role) const
{
    if (role != kDisplayRole)
        return String();
    if (isGroupRow(index))
        return group(index.row())->name();
    if (auto* node = dynamic_cast<GradientModelGroup*>(index.privateData()))
        return node->itemText(index.row());
    return String();
}

int GradientModel::rowCount(const ModelIndex& parent) const
{
    if (parent.isRoot())
        return groupCount();
    if (isGroupRow(parent))
        return group(parent.row())->count();
    // Entries are leaves, so the tree ends at the second level.
    return 0;
}

ModelFlags GradientModel::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

bool GradientModel::hasChildren(const ModelIndex& index) const
{
    if (index.isRoot())
        return true;
    // An empty group, such as Recent before the first addition, reports no children.
    return isGroupRow(index) && group(index.row())->count() > 0;
}

ModelIndex GradientModel::index(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return row >= 0 && row < groupCount() ? ModelIndex(row, column) : ModelIndex();
    if (isGroupRow(parent)) {
        GradientModelGroup* owner = group(parent.row());
        // The index stores a plain pointer to the owner, kept alive by groups_, so an entry's
        // index must not be used after the model is gone.
        if (row >= 0 && row < owner->count())
            return ModelIndex(row, column, owner);
    }
    return ModelIndex();
}

ModelIndex GradientModel::parent(const ModelIndex& index) const
{
    if (isGroupRow(index))
        return ModelIndex::root();
    if (auto* node = dynamic_cast<GradientModelGroup*>(index.privateData())) {
        // An entry knows its group but not the group's row, so the row is searched for. The result
        // has no private data and therefore passes isGroupRow.
        for (int row = 0; row < groupCount(); ++row)
            if (group(row) == node)
                return ModelIndex(row, index.column());
    }
    return ModelIndex();
}

ModelIndex GradientModel::addRecent(const SmartGradient& gradient)
{
    RecentGradients::add(gradient);
    // A full reset covers every outcome of the addition: a new row, an entry moved to the front,
    // or an old one dropped.
    emitReset();
    for (int row = 0; row < groupCount(); ++row)
        if (group(row) == recent_.get())
            return index(0, 0, ModelIndex(row, 0));
    return ModelIndex();
}

// --- One group -----------------------------------------------------------

GradientModelGroupModel::GradientModelGroupModel(RCPtr<GradientModelGroup> group)
    : group_(std::move(group))
{}

String GradientModelGroupModel::text(const ModelIndex& index, int role) const
{
    if (role != kDisplayRole || !group_ || !index.isValid())
        return String();
    return group_->itemText(index.row());
}

int GradientModelGroupModel::rowCount(const ModelIndex& parent) const
{
    // The group may be null; the model then has no rows, and the text and gradient lookups return
    // empty values.
    return parent.isRoot() && group_ ? group_->count() : 0;
}

ModelFlags GradientModelGroupModel::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

SmartGradient GradientModelGroupModel::gradientAt(const ModelIndex& index) const
{
    return group_ && index.isValid() ? group_->gradient(index.row()) : SmartGradient();
}

ModelIndex GradientModelGroupModel::indexOfGradient(const SmartGradient& gradient) const
{
    // With equal entries the lowest row wins. The group_ test in the loop condition makes a null
    // group end in the invalid index.
    for (int row = 0; group_ && row < group_->count(); ++row)
        if (group_->gradient(row) == gradient)
            return ModelIndex(row, 0);
    return ModelIndex();
}

// --- Completion ----------------------------------------------------------

GradientModelAutoComplete::GradientModelAutoComplete() : recent_(new GradientModelGroupRecent)
{
    // The picker and default groups are left out, so each row stands for a gradient and none for
    // an action. Recent comes first.
    groups_.emplace_back(recent_);
    addRegistryGroups(groups_);
}

GradientModelGroup* GradientModelAutoComplete::locate(int row, int& inner) const
{
    if (row < 0)
        return nullptr;
    // Walks the groups, taking off each count until the row falls inside one: with 3 recent
    // entries, row 5 becomes row 2 of the next group. Empty groups are passed over, and inner is
    // set only when a group is returned.
    for (const RCPtr<GradientModelGroup>& group : groups_) {
        const int count = group->count();
        if (row < count) {
            inner = row;
            return group.get();
        }
        row -= count;
    }
    return nullptr;
}

String GradientModelAutoComplete::text(const ModelIndex& index, int role) const
{
    int inner = 0;
    GradientModelGroup* group = role == kDisplayRole && index.isValid() ? locate(index.row(), inner)
                                                                      : nullptr;
    return group ? group->itemText(inner) : String();
}

int GradientModelAutoComplete::rowCount(const ModelIndex& parent) const
{
    if (!parent.isRoot())
        return 0;
    int total = 0;
    // Counts are read afresh on each call, as in locate, so both agree after the recent list has
    // grown.
    for (const RCPtr<GradientModelGroup>& group : groups_)
        total += group->count();
    return total;
}

ModelFlags GradientModelAutoComplete::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

SmartGradient GradientModelAutoComplete::gradientAt(const ModelIndex& index) const
{
    int inner = 0;
    GradientModelGroup* group = index.isValid() ? locate(index.row(), inner) : nullptr;
    return group ? group->gradient(inner) : SmartGradient();
}

ModelIndex GradientModelAutoComplete::indexOfGradient(const SmartGradient& gradient) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (gradientAt(ModelIndex(row, 0)) == gradient)
            return ModelIndex(row, 0);
    return ModelIndex();
}

} // namespace korr::gui::wx
