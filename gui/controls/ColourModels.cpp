#include "gui/controls/ColourModels.h"

#include <wx/colordlg.h>

#include <algorithm>

namespace korr::gui::wx {

namespace {
constexpr int kDisplayRole = 5;
constexpr ModelFlags kChoiceFlags = ModelFlags::fromBits(5);

int runSystemColourDialog(wxWindow* parent, ColourRgba& colour)
{
    wxColourData data;
    data.SetColour(wxColour(colour.red, colour.green, colour.blue, colour.alpha));
    data.SetChooseFull(true);
    wxColourDialog dialog(parent, &data);
    const int result = dialog.ShowModal();
    if (result != wxID_CANCEL) {
        const wxColour chosen = dialog.GetColourData().GetColour();
        colour = ColourRgba{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.Alpha()};
    }
    return result;
}

// The registry's groups as generic groups, in registry order.
void addRegistryGroups(std::vector<RCPtr<ColourModelGroup>>& groups)
{
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (ColourGroup* group = registry.group(i))
            groups.emplace_back(new ColourModelGroupGeneric(group));
}
} // namespace

// --- Recent colours ------------------------------------------------------

std::deque<SmartColour>& RecentColours::list()
{
    static std::deque<SmartColour> colours;
    return colours;
}

void RecentColours::add(const SmartColour& colour)
{
    std::deque<SmartColour>& colours = list();
    const auto found = std::find(colours.begin(), colours.end(), colour);
    if (found != colours.end()) {
        std::rotate(colours.begin(), found, found + 1);
        return;
    }
    if (colours.size() >= kMax)
        colours.resize(kMax - 1);
    colours.push_front(colour);
}

// --- Groups --------------------------------------------------------------

String ColourModelGroupRecent::name() const
{
    return translate(String("Recent"));
}

int ColourModelGroupRecent::count() const
{
    return static_cast<int>(RecentColours::list().size());
}

String ColourModelGroupRecent::itemText(int row) const
{
    return inRange(row) ? RecentColours::list()[static_cast<std::size_t>(row)].name() : String();
}

SmartColour ColourModelGroupRecent::colour(int row) const
{
    return inRange(row) ? RecentColours::list()[static_cast<std::size_t>(row)] : SmartColour();
}

bool ColourModelGroupRecent::apply(wxWindow*, int row, SmartColour& target)
{
    if (!inRange(row))
        return false;
    target = RecentColours::list()[static_cast<std::size_t>(row)];
    return true;
}

String ColourModelGroupGeneric::name() const
{
    const ColourGroup* group = group_.get();
    return group ? group->name() : String();
}

int ColourModelGroupGeneric::count() const
{
    const ColourGroup* group = group_.get();
    return group ? group->count() : 0;
}

String ColourModelGroupGeneric::itemText(int row) const
{
    IColourSource* source = inRange(row) ? group_.get()->entry(row) : nullptr;
    return source ? source->name() : String();
}

SmartColour ColourModelGroupGeneric::colour(int row) const
{
    IColourSource* source = inRange(row) ? group_.get()->entry(row) : nullptr;
    return source ? SmartColour(source) : SmartColour();
}

bool ColourModelGroupGeneric::apply(wxWindow*, int row, SmartColour& target)
{
    IColourSource* source = inRange(row) ? group_.get()->entry(row) : nullptr;
    if (!source)
        return false;
    target = SmartColour(source);
    return true;
}

ColourModelGroupSingleBase::ColourModelGroupSingleBase(const String& name)
    : name_(translate(name))
{}

ColourModelGroupPicker::ColourModelGroupPicker() : ColourModelGroupSingleBase(String("Custom..."))
{}

ColourModelGroupPicker::DialogRunner& ColourModelGroupPicker::dialogRunner()
{
    static DialogRunner runner = runSystemColourDialog;
    return runner;
}

bool ColourModelGroupPicker::apply(wxWindow* parent, int, SmartColour& target)
{
    ColourRgba colour = target.colour();
    if (dialogRunner()(parent, colour) == wxID_CANCEL)
        return false;
    target.setColour(colour);
    return true;
}

ColourModelGroupDefault::ColourModelGroupDefault() : ColourModelGroupSingleBase(String("Default"))
{}

bool ColourModelGroupDefault::apply(wxWindow*, int, SmartColour& target)
{
    target.resetToDefault();
    return true;
}

// --- The two-level model -------------------------------------------------

ColourModel::ColourModel() : recent_(new ColourModelGroupRecent)
{
    groups_.emplace_back(new ColourModelGroupPicker);
    groups_.emplace_back(new ColourModelGroupDefault);
    groups_.emplace_back(recent_);
    addRegistryGroups(groups_);
}

ColourModelGroup* ColourModel::group(int row) const
{
    return row >= 0 && row < groupCount() ? groups_[static_cast<std::size_t>(row)].get() : nullptr;
}

ColourModelGroup* ColourModel::groupOf(const ModelIndex& index) const
{
    if (auto* node = dynamic_cast<ColourModelGroup*>(index.privateData()))
        return node;
    return isGroupRow(index) ? group(index.row()) : nullptr;
}

bool ColourModel::isGroupRow(const ModelIndex& index) const
{
    return index.isValid() && !index.privateData() && index.row() >= 0 &&
           index.row() < groupCount();
}

bool ColourModel::isRecentEntry(const ModelIndex& index) const
{
    return index.privateData() && index.privateData() == recent_.get();
}

String ColourModel::text(const ModelIndex& index, int role) const
{
    if (role != kDisplayRole)
        return String();
    if (isGroupRow(index))
        return group(index.row())->name();
    if (auto* node = dynamic_cast<ColourModelGroup*>(index.privateData()))
        return node->itemText(index.row());
    return String();
}

int ColourModel::rowCount(const ModelIndex& parent) const
{
    if (parent.isRoot())
        return groupCount();
    if (isGroupRow(parent))
        return group(parent.row())->count();
    return 0;
}

ModelFlags ColourModel::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

bool ColourModel::hasChildren(const ModelIndex& index) const
{
    if (index.isRoot())
        return true;
    return isGroupRow(index) && group(index.row())->count() > 0;
}

ModelIndex ColourModel::index(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return row >= 0 && row < groupCount() ? ModelIndex(row, column) : ModelIndex();
    if (isGroupRow(parent)) {
        ColourModelGroup* owner = group(parent.row());
        if (row >= 0 && row < owner->count())
            return ModelIndex(row, column, owner);
    }
    return ModelIndex();
}

ModelIndex ColourModel::parent(const ModelIndex& index) const
{
    if (isGroupRow(index))
        return ModelIndex::root();
    if (auto* node = dynamic_cast<ColourModelGroup*>(index.privateData())) {
        for (int row = 0; row < groupCount(); ++row)
            if (group(row) == node)
                return ModelIndex(row, index.column());
    }
    return ModelIndex();
}

ModelIndex ColourModel::addRecent(const SmartColour& colour)
{
    RecentColours::add(colour);
    emitReset();
    for (int row = 0; row < groupCount(); ++row)
        if (group(row) == recent_.get())
            return index(0, 0, ModelIndex(row, 0));
    return ModelIndex();
}

// --- One group -----------------------------------------------------------

ColourModelGroupModel::ColourModelGroupModel(RCPtr<ColourModelGroup> group)
    : group_(std::move(group))
{}

String ColourModelGroupModel::text(const ModelIndex& index, int role) const
{
    if (role != kDisplayRole || !group_ || !index.isValid())
        return String();
    return group_->itemText(index.row());
}

int ColourModelGroupModel::rowCount(const ModelIndex& parent) const
{
    return parent.isRoot() && group_ ? group_->count() : 0;
}

ModelFlags ColourModelGroupModel::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

SmartColour ColourModelGroupModel::colourAt(const ModelIndex& index) const
{
    return group_ && index.isValid() ? group_->colour(index.row()) : SmartColour();
}

ModelIndex ColourModelGroupModel::indexOfColour(const SmartColour& colour) const
{
    for (int row = 0; group_ && row < group_->count(); ++row)
        if (group_->colour(row) == colour)
            return ModelIndex(row, 0);
    return ModelIndex();
}

// --- Completion ----------------------------------------------------------

ColourModelAutoComplete::ColourModelAutoComplete() : recent_(new ColourModelGroupRecent)
{
    groups_.emplace_back(recent_);
    addRegistryGroups(groups_);
}

ColourModelGroup* ColourModelAutoComplete::locate(int row, int& inner) const
{
    if (row < 0)
        return nullptr;
    for (const RCPtr<ColourModelGroup>& group : groups_) {
        const int count = group->count();
        if (row < count) {
            inner = row;
            return group.get();
        }
        row -= count;
    }
    return nullptr;
}

String ColourModelAutoComplete::text(const ModelIndex& index, int role) const
{
    int inner = 0;
    ColourModelGroup* group = role == kDisplayRole && index.isValid() ? locate(index.row(), inner)
                                                                      : nullptr;
    return group ? group->itemText(inner) : String();
}

int ColourModelAutoComplete::rowCount(const ModelIndex& parent) const
{
    if (!parent.isRoot())
        return 0;
    int total = 0;
    for (const RCPtr<ColourModelGroup>& group : groups_)
        total += group->count();
    return total;
}

ModelFlags ColourModelAutoComplete::flags(const ModelIndex&) const
{
    return kChoiceFlags;
}

SmartColour ColourModelAutoComplete::colourAt(const ModelIndex& index) const
{
    int inner = 0;
    ColourModelGroup* group = index.isValid() ? locate(index.row(), inner) : nullptr;
    return group ? group->colour(inner) : SmartColour();
}

ModelIndex ColourModelAutoComplete::indexOfColour(const SmartColour& colour) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        if (colourAt(ModelIndex(row, 0)) == colour)
            return ModelIndex(row, 0);
    return ModelIndex();
}

// --- Swatch order --------------------------------------------------------

SwatchKey swatchKey(const ColourRgba& colour)
{
    const int r = colour.red, g = colour.green, b = colour.blue;
    const int v = std::max({r, g, b});
    const int d = v - std::min({r, g, b});
    SwatchKey key;
    key.value = v;
    if (v == 0)
        return key; // black: saturation 0, hue -1
    key.saturation = static_cast<float>(d) / static_cast<float>(v);
    if (d == 0) {
        key.hue = 0.0f; // a grey: its hue never decides the order
        return key;
    }
    float h = 0.0f;
    if (r == v)
        h = static_cast<float>(g - b) / static_cast<float>(d);
    else if (g == v)
        h = static_cast<float>(b - r) / static_cast<float>(d) + 2.0f;
    else
        h = static_cast<float>(r - g) / static_cast<float>(d) + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    key.hue = h;
    return key;
}

bool swatchLess(const ColourRgba& a, const ColourRgba& b)
{
    const SwatchKey ka = swatchKey(a);
    const SwatchKey kb = swatchKey(b);
    if (ka.saturation != kb.saturation)
        return ka.saturation < kb.saturation;
    if (ka.value != kb.value)
        return ka.value < kb.value;
    return ka.hue < kb.hue;
}

void sortSwatches(std::vector<ColourRgba>& colours)
{
    std::sort(colours.begin(), colours.end(), swatchLess);
}

} // namespace korr::gui::wx
