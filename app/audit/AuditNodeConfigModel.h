#pragma once
// What the node configuration dialogs edit, without windows: a copy of the
// node's input and output junctions as rows (name, side, the junction the
// row stands for or none for a new one), the layout choice the sides make,
// the names proposed for new rows, and the write-back to the node.
//
// Layout: horizontal when no input sits right, top or bottom and no output
// left, top or bottom (also with no rows); vertical when every input is on
// top and every output at the bottom; user otherwise. New inputs are offered
// the first unused of "a" ... "z", "{", "|", "}", "~", DEL; new outputs the
// first unused of "out", "out2" ... "out65" in code-unit order ("out",
// "out10", "out11", ... "out2", ...). A list holds at most 64 rows.
//
// Apply rebuilds the node's junctions: inputs first, then outputs, each in
// row order; a row of an existing junction keeps it (and its edges) under
// the row's name and side; a new row makes a new junction; junctions no row
// keeps go with their edges. A list sorts by a column's cell text (the
// name, or the side's text), stably, ascending or descending. Main thread
// only.
#include "app/audit/AuditJunction.h"
#include "core/foundation/base/String.h"

#include <vector>

namespace txcore {

class AuditNode;

struct AuditJunctionConfigItem
{
    korr::String name;
    int side = AuditJunction::left;
    AuditJunction* junction = nullptr;
};

class AuditNodeConfigModel
{
public:
    enum class Layout
    {
        Horizontal,
        Vertical,
        User
    };
    static constexpr std::size_t kMaxRows = 64;

    void load(const AuditNode& node);
    // Writes the rows back; without `editableLists` only existing junctions
    // are renamed and moved.
    void apply(AuditNode& node, bool editableLists) const;
    void clear();

    Layout layout() const;
    void setHorizontal();
    void setVertical();

    korr::String proposedInputName() const;
    korr::String proposedOutputName() const;
    // Appends a row with the side of the list's last row (inputs left,
    // outputs right when empty); false for an empty name or a full list.
    bool addInput(const korr::String& name);
    bool addOutput(const korr::String& name);

    // The side's text in the lists ("Left", "Right", "Top", "Bottom") and
    // back (an unknown text is left).
    static korr::String sideText(int side);
    static int sideOf(const korr::String& text);
    // Sorts the rows by the column's text: 0 the name, 1 the side.
    static void sortRows(std::vector<AuditJunctionConfigItem>& rows, int column, bool ascending);

    std::vector<AuditJunctionConfigItem> inputs;
    std::vector<AuditJunctionConfigItem> outputs;
};

} // namespace txcore
