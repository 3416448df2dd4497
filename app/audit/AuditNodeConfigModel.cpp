#include "app/audit/AuditNodeConfigModel.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNode.h"

#include <algorithm>
#include <set>

namespace txcore {

namespace {

korr::String firstUnused(const std::set<std::wstring>& candidates,
                         const std::vector<AuditJunctionConfigItem>& rows)
{
    std::set<std::wstring> left = candidates;
    for (const AuditJunctionConfigItem& row : rows)
        left.erase(row.name.ToStdWstring());
    return left.empty() ? korr::String() : korr::String(*left.begin());
}

bool append(std::vector<AuditJunctionConfigItem>& rows, const korr::String& name, int emptySide)
{
    if (name.empty() || rows.size() >= AuditNodeConfigModel::kMaxRows)
        return false;
    rows.push_back({name, rows.empty() ? emptySide : rows.back().side, nullptr});
    return true;
}

} // namespace

void AuditNodeConfigModel::clear()
{
    inputs.clear();
    outputs.clear();
}

void AuditNodeConfigModel::load(const AuditNode& node)
{
    clear();
    for (AuditJunction* junction : node.junctions) {
        AuditJunctionConfigItem row{junction->name, junction->side, junction};
        (junction->direction == AuditJunction::out ? outputs : inputs).push_back(row);
    }
}

AuditNodeConfigModel::Layout AuditNodeConfigModel::layout() const
{
    const auto all = [](const std::vector<AuditJunctionConfigItem>& rows, int side) {
        return std::all_of(rows.begin(), rows.end(),
                           [side](const AuditJunctionConfigItem& r) { return r.side == side; });
    };
    if (all(inputs, AuditJunction::left) && all(outputs, AuditJunction::right))
        return Layout::Horizontal;
    if (all(inputs, AuditJunction::top) && all(outputs, AuditJunction::bottom) &&
        !(inputs.empty() && outputs.empty()))
        return Layout::Vertical;
    return Layout::User;
}

void AuditNodeConfigModel::setHorizontal()
{
    for (AuditJunctionConfigItem& row : inputs)
        row.side = AuditJunction::left;
    for (AuditJunctionConfigItem& row : outputs)
        row.side = AuditJunction::right;
}

void AuditNodeConfigModel::setVertical()
{
    for (AuditJunctionConfigItem& row : inputs)
        row.side = AuditJunction::top;
    for (AuditJunctionConfigItem& row : outputs)
        row.side = AuditJunction::bottom;
}

korr::String AuditNodeConfigModel::proposedInputName() const
{
    static const std::set<std::wstring> candidates = [] {
        std::set<std::wstring> names;
        for (wchar_t c = 97; c <= 127; ++c)
            names.insert(std::wstring(1, c));
        return names;
    }();
    return firstUnused(candidates, inputs);
}

korr::String AuditNodeConfigModel::proposedOutputName() const
{
    static const std::set<std::wstring> candidates = [] {
        std::set<std::wstring> names{L"out"};
        for (int i = 2; i <= 65; ++i)
            names.insert(L"out" + std::to_wstring(i));
        return names;
    }();
    return firstUnused(candidates, outputs);
}

namespace {
const wchar_t* const kSides[] = {L"Left", L"Right", L"Top", L"Bottom"};
}

korr::String AuditNodeConfigModel::sideText(int side)
{
    return side >= 0 && side < 4 ? korr::String(kSides[side]) : korr::String();
}

int AuditNodeConfigModel::sideOf(const korr::String& text)
{
    for (int i = 0; i < 4; ++i)
        if (text == korr::String(kSides[i]))
            return i;
    return AuditJunction::left;
}

void AuditNodeConfigModel::sortRows(std::vector<AuditJunctionConfigItem>& rows, int column,
                                    bool ascending)
{
    const auto text = [column](const AuditJunctionConfigItem& item) {
        return column == 1 ? sideText(item.side) : item.name;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const AuditJunctionConfigItem& a, const AuditJunctionConfigItem& b) {
                         return ascending ? text(a) < text(b) : text(b) < text(a);
                     });
}

bool AuditNodeConfigModel::addInput(const korr::String& name)
{
    return append(inputs, name, AuditJunction::left);
}

bool AuditNodeConfigModel::addOutput(const korr::String& name)
{
    return append(outputs, name, AuditJunction::right);
}

void AuditNodeConfigModel::apply(AuditNode& node, bool editableLists) const
{
    const auto side = [](int s) {
        return s >= AuditJunction::left && s <= AuditJunction::bottom ? AuditJunction::Side(s)
                                                                      : AuditJunction::left;
    };
    const auto owned = [&node](AuditJunction* j) {
        return j && std::find(node.junctions.begin(), node.junctions.end(), j) !=
                        node.junctions.end();
    };
    if (!editableLists) {
        for (const auto* rows : {&inputs, &outputs})
            for (const AuditJunctionConfigItem& row : *rows)
                if (owned(row.junction)) {
                    row.junction->name = row.name;
                    row.junction->side = side(row.side);
                }
        node.invalidate();
        return;
    }
    std::vector<AuditJunction*> rebuilt;
    std::vector<AuditJunction*> made;
    for (const auto& [rows, direction] :
         {std::pair{&inputs, AuditJunction::in}, std::pair{&outputs, AuditJunction::out}})
        for (const AuditJunctionConfigItem& row : *rows) {
            AuditJunction* junction = owned(row.junction) &&
                                              std::find(rebuilt.begin(), rebuilt.end(),
                                                        row.junction) == rebuilt.end()
                                          ? row.junction
                                          : nullptr;
            if (!junction) {
                junction = new AuditJunction(&node, direction, row.name);
                made.push_back(junction);
            }
            junction->name = row.name;
            junction->side = side(row.side);
            rebuilt.push_back(junction);
        }
    // Junctions no row kept go with their edges.
    std::vector<AuditJunction*> dropped;
    for (AuditJunction* junction : node.junctions)
        if (std::find(rebuilt.begin(), rebuilt.end(), junction) == rebuilt.end())
            dropped.push_back(junction);
    for (AuditJunction* junction : dropped)
        node.removeJunction(junction);
    node.junctions = rebuilt;
    node.invalidate();
}

} // namespace txcore
