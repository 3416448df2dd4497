/*
 * Defines the columns of the scope's channel table and the setters that edit its rows. The traits
 * constructor builds one field per column, with a cell text and, where the cell has an editor, a
 * function that creates it. An editor keeps the row it was opened for and passes new values to a
 * table setter, which stores the value, notifies the grid and then emits `edited`. Handlers of
 * those notifications may destroy the table, so setters check a guarded pointer to it before going
 * on. Loading channels and moving rows notify the grid but do not emit `edited`.
 */
#include "app/dashboard/gauges/ScopeChannelTable.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/object_select/MetaObjectSelector.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourPicker.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/SpinWithAuto.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <sstream>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// Gives null when the editor was requested for some other model; the editor functions then return
// no editor.
ScopeChannelTable* tableOf(const korr::FieldTraitsEditorParams& params)
{
    return dynamic_cast<ScopeChannelTable*>(params.model);
}

// A real-valued cell's editor; the value goes to `store` of the edited row.
gw::DoubleEdit* realEditor(const korr::FieldTraitsEditorParams& params, double value,
                           void (ScopeChannelTable::*store)(int, double))
{
    // The row is fixed when the editor opens, so later values go to that row number even if the
    // rows have been rearranged meanwhile. Passing the setter as a member pointer lets Min, Max, %
    // Height and % Offset share this one function.
    ScopeChannelTable* table = tableOf(params);
    if (!table)
        return nullptr;
    auto* edit = new gw::DoubleEdit(params.parent, wxBORDER_NONE, value);
    const int row = params.index.row();
    const korr::GuardedPtr<ScopeChannelTable> guard(table);
    edit->valueChanged.connect(edit, [guard, row, store](double v) {
        if (ScopeChannelTable* t = guard.get())
            (t->*store)(row, v);
    });
    return edit;
}

// Tells whether the channel's limits are exactly the parameter's own range, which setParameter()
// reads as "not changed by the user". A parameter without a range never matches, so the limits are
// then kept.
bool sameRange(const ScopeChannelInfo& channel, vellora::Parameter* parameter)
{
    vellora::Var low, high;
    if (!ScopeChannelInfo::ownRange(parameter, low, high))
        return false;
    return channel.min == low && channel.max == high;
}

} // namespace

// ------------------------------------------------------------------ the traits

korr::String ScopeChannelTraits::percentText(double value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot whatever the user's language. The stream's
    // default precision is six significant digits: 33.3333333 shows as 33.3333 and 1234567 as
    // 1.23457e+06.
    out.imbue(std::locale::classic());
    out << value;
    return korr::String(out.str().c_str());
}

korr::String ScopeChannelTraits::axisColumnText(int column)
{
    // Every negative value counts as automatic, so -1 gives "Auto" while 0 is a real column and
    // gives "0".
    if (column < 0)
        return korr::translate(korr::String("Auto"));
    return korr::String(std::to_string(column).c_str());
}

// The order of the addField() calls must match the Column enum, because the setters name the
// changed cell by enum value. Channel is 0, the first loop adds Min and Max as 1 and 2, and the
// last loop adds % Height and % Offset as 6 and 7.
ScopeChannelTraits::ScopeChannelTraits()
{
    Field& channel = addField(korr::translate(korr::String("Channel")));
    channel.displayTextFunction = [](const ScopeChannelInfo& c) { return c.displayName(); };
    channel.editorFunction = [](const ScopeChannelInfo& c,
                                const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        ScopeChannelTable* table = tableOf(params);
        if (!table)
            return nullptr;
        auto* selector = new korr::MetaObjectSelector(params.parent);
        if (korr::AbstractMetaObjectListModel* list = table->candidates())
            selector->setList(list);
        selector->setMultipleSelection(true);
        // The current parameter is set before the signals are connected, so filling the editor
        // cannot write back to the table.
        selector->setObject(c.parameter());
        const int row = params.index.row();
        const korr::GuardedPtr<ScopeChannelTable> guard(table);
        selector->objectSelected.connect(selector, [guard, row](vellora::MetaObject* object) {
            if (ScopeChannelTable* t = guard.get())
                t->setParameter(row, dynamic_cast<vellora::Parameter*>(object));
        });
        // A multiple choice arrives here as one list and may add rows, while objectSelected above
        // replaces only this row's parameter.
        selector->objectsChosen.connect(
            selector, [guard, row](const std::vector<vellora::MetaObject*>& objects) {
                if (ScopeChannelTable* t = guard.get())
                    t->setParameterMulti(row, objects);
            });
        return selector;
    };

    // The first pass builds Min and the second Max. `maximum` is captured by value because the
    // functions run long after the loop has ended.
    for (int which = 0; which < 2; ++which) {
        const bool maximum = which == 1;
        Field& field = addField(korr::translate(korr::String(maximum ? "Max" : "Min")));
        field.displayTextFunction = [maximum](const ScopeChannelInfo& c) {
            return ScopeChannelInfo::limitText(maximum ? c.max : c.min);
        };
        field.editorFunction = [maximum](const ScopeChannelInfo& c,
                                         const korr::FieldTraitsEditorParams& params) {
            return realEditor(params, (maximum ? c.max : c.min).toDouble(),
                              maximum ? &ScopeChannelTable::setMax : &ScopeChannelTable::setMin);
        };
    }

    Field& colour = addField(korr::translate(korr::String("Colour")));
    colour.displayTextFunction = [](const ScopeChannelInfo& c) { return c.colour.qualifiedName(); };
    colour.editorFunction = [](const ScopeChannelInfo& c,
                               const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        ScopeChannelTable* table = tableOf(params);
        if (!table)
            return nullptr;
        auto* picker = new gw::ColourPicker(params.parent, wxBORDER_NONE);
        picker->setColour(c.colour);
        const int row = params.index.row();
        const korr::GuardedPtr<ScopeChannelTable> guard(table);
        picker->colourChanged.connect(picker, [guard, row](const gw::SmartColour& value) {
            if (ScopeChannelTable* t = guard.get())
                t->setColour(row, value);
        });
        return picker;
    };
    // Background, swatch and frame in the channel's colour.
    colour.drawFunction = [](const ScopeChannelInfo& c, korr::FieldTraitsDrawParams& params) {
        // Without render info there is nothing to draw on, and false reports that the cell was not
        // drawn.
        if (!params.info)
            return false;
        gw::ColourGridCellRenderer renderer;
        renderer.setColour(c.colour.value());
        renderer.draw(*params.info);
        return true;
    };

    // The grid draws the check box and toggles it (CheckStateRole).
    Field& axis = addField(korr::translate(korr::String("Axis")));
    axis.flags = static_cast<unsigned>(korr::ModelFlag::Checkable);
    // An empty text leaves only the check box in the cell; its state comes from the CheckStateRole
    // function below.
    axis.displayTextFunction = [](const ScopeChannelInfo&) { return korr::String(); };
    axis.dataFunctions[korr::CheckStateRole] = [](const ScopeChannelInfo& c) {
        return korr::Variant(c.drawAxis);
    };

    Field& axisCol = addField(korr::translate(korr::String("Axis Col")));
    axisCol.displayTextFunction = [](const ScopeChannelInfo& c) {
        return axisColumnText(c.axisColumn);
    };
    axisCol.editorFunction = [](const ScopeChannelInfo& c,
                                const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        ScopeChannelTable* table = tableOf(params);
        if (!table)
            return nullptr;
        // "Auto" or a column from 0 to 256.
        auto* spin = new gw::SpinWithAuto(params.parent);
        (void)spin->setIntValue(c.axisColumn);
        const int row = params.index.row();
        spin->valueChanged.connect(table, [table, row](int column) {
            table->setUserAxisColumn(row, column);
        });
        return spin;
    };

    for (int which = 0; which < 2; ++which) {
        const bool offset = which == 1;
        Field& field = addField(korr::translate(korr::String(offset ? "% Offset" : "% Height")));
        field.displayTextFunction = [offset](const ScopeChannelInfo& c) {
            return percentText(offset ? c.percentOffset : c.percentMul);
        };
        field.editorFunction = [offset](const ScopeChannelInfo& c,
                                        const korr::FieldTraitsEditorParams& params) {
            return realEditor(params, offset ? c.percentOffset : c.percentMul,
                              offset ? &ScopeChannelTable::setPercentOffset
                                     : &ScopeChannelTable::setPercentMul);
        };
    }
}

// ------------------------------------------------------------------ the table

ScopeChannelTable::ScopeChannelTable() = default;
ScopeChannelTable::~ScopeChannelTable() = default;

// Replaces all rows and emits only the reset. Since `edited` stays silent, loading channels from
// the scope does not apply them straight back to it.
void ScopeChannelTable::setChannels(const std::vector<ScopeChannelInfo>& channels)
{
    items().assign(channels.begin(), channels.end());
    emitReset();
}

std::vector<ScopeChannelInfo> ScopeChannelTable::channels() const
{
    return {items().begin(), items().end()};
}

void ScopeChannelTable::setCandidates(korr::AbstractMetaObjectListModel* candidates)
{
    // Held by a guarded pointer, so the table does not own the list and candidates() gives null
    // once the list is gone.
    candidates_ = candidates;
}

// Common path of the single-cell setters: check the row, let `apply` modify the channel, report
// that one cell as changed, then emit `edited`. The value is stored before either signal, so
// handlers already read the new state.
template <class F>
void ScopeChannelTable::change(int row, int column, F&& apply)
{
    if (!isValidRow(row))
        return;
    apply(at(row));
    // A handler of the change may destroy the table; `edited` is a member and must not be touched
    // after that.
    korr::GuardedPtr<ScopeChannelTable> self(this);
    emitChanged(korr::ModelSelection(korr::ModelIndex(row, column)));
    if (self)
        edited.emit();
}

void ScopeChannelTable::setParameter(int row, vellora::Parameter* parameter)
{
    if (!isValidRow(row))
        return;
    ScopeChannelInfo& channel = at(row);
    vellora::Parameter* old = channel.parameter();
    // Decided before anything is overwritten, since it compares the present limits with the old
    // parameter's range. Example: limits 0 and 8000 equal to the old parameter's range are
    // replaced by the new one's, while 0 and 5000 stay. Choosing the same parameter again keeps
    // the limits unless they are equal.
    const bool follows =
        channel.min == channel.max || (old && old != parameter && sameRange(channel, old));
    channel.param = parameter ? korr::TMetaObjectID<vellora::Parameter>::fromObject(parameter)
                              : korr::TMetaObjectID<vellora::Parameter>();
    // Clearing the parameter leaves the limits as they are.
    if (parameter && follows)
        ScopeChannelInfo::ownRange(parameter, channel.min, channel.max);
    korr::GuardedPtr<ScopeChannelTable> self(this);
    // A reset rather than a cell change, because the Min and Max cells may have changed along with
    // the parameter.
    emitReset();
    if (self)
        edited.emit();
}

void ScopeChannelTable::setParameterMulti(int row, const std::vector<vellora::MetaObject*>& objects)
{
    std::vector<vellora::Parameter*> chosen;
    for (vellora::MetaObject* object : objects)
        if (auto* parameter = dynamic_cast<vellora::Parameter*>(object))
            chosen.push_back(parameter);
    // Objects that are not parameters have been dropped by now. With one left this is a plain
    // single choice, and with none the row's parameter is cleared.
    if (chosen.size() < 2) {
        setParameter(row, chosen.empty() ? nullptr : chosen.front());
        return;
    }
    if (!isValidRow(row))
        return;
    korr::GuardedPtr<ScopeChannelTable> self(this);
    {
        // One apply for the whole choice.
        korr::SignalBlocker quiet(edited);
        setParameter(row, chosen.front());
    }
    // With row 2 and three parameters, the first goes to row 2, the others are inserted at 3 and
    // 4, and the former row 3 ends up at 5.
    int place = row;
    for (std::size_t i = 1; i < chosen.size() && self; ++i) {
        ScopeChannelInfo channel;
        channel.param = korr::TMetaObjectID<vellora::Parameter>::fromObject(chosen[i]);
        ScopeChannelInfo::ownRange(chosen[i], channel.min, channel.max);
        // Asked for before the insert, one channel at a time, so a callback that looks at the
        // table's rows sees the colours of the channels added so far.
        if (nextColour)
            channel.colour = nextColour();
        ++place;
        // Handlers of the insert signal may have removed rows. Clamping to the end keeps the
        // insert position valid.
        if (place > count())
            place = count();
        items().insert(items().begin() + place, channel);
        emitRowsInserted(korr::ModelIndex::root(), place, place);
    }
    if (!self)
        return;
    emitReset();
    if (self)
        edited.emit();
}

void ScopeChannelTable::setMin(int row, double value)
{
    // The setter stores the limit as a double value. A limit that no longer equals the parameter's
    // own makes setParameter() treat the range as the user's, unless both limits are equal.
    change(row, ScopeChannelTraits::MinColumn,
           [value](ScopeChannelInfo& c) { c.min = vellora::Var::ofDouble(value); });
}

void ScopeChannelTable::setMax(int row, double value)
{
    change(row, ScopeChannelTraits::MaxColumn,
           [value](ScopeChannelInfo& c) { c.max = vellora::Var::ofDouble(value); });
}

void ScopeChannelTable::setColour(int row, const korr::gui::wx::SmartColour& colour)
{
    // Capturing by reference is enough because change() runs the function before it returns.
    change(row, ScopeChannelTraits::ColourColumn,
           [&colour](ScopeChannelInfo& c) { c.colour = colour; });
}

void ScopeChannelTable::setUserAxisColumn(int row, int column)
{
    change(row, ScopeChannelTraits::AxisColColumn,
           [column](ScopeChannelInfo& c) { c.axisColumn = column; });
}

void ScopeChannelTable::setPercentMul(int row, double percent)
{
    change(row, ScopeChannelTraits::HeightColumn,
           [percent](ScopeChannelInfo& c) { c.percentMul = percent; });
}

void ScopeChannelTable::setPercentOffset(int row, double percent)
{
    change(row, ScopeChannelTraits::OffsetColumn,
           [percent](ScopeChannelInfo& c) { c.percentOffset = percent; });
}

void ScopeChannelTable::toggleAxis(int row)
{
    change(row, ScopeChannelTraits::AxisColumn,
           [](ScopeChannelInfo& c) { c.drawAxis = !c.drawAxis; });
}

bool ScopeChannelTable::setData(const korr::ModelIndex& index, const korr::Variant& value, int role)
{
    if (index.column() == ScopeChannelTraits::AxisColumn && role == korr::CheckStateRole) {
        if (!isValidRow(index.row()))
            return false;
        // The grid passes the wanted state while toggleAxis() inverts the present one, so it is
        // called only when they differ. Setting the state the channel already has succeeds without
        // emitting anything.
        if (value.toBool() != at(index.row()).drawAxis)
            toggleAxis(index.row());
        return true;
    }
    return korr::DequeModel<ScopeChannelInfo, ScopeChannelTraits>::setData(index, value, role);
}

bool ScopeChannelTable::moveRows(const korr::ModelSelection& selection, int direction)
{
    std::vector<int> rows = selection.sortedRows();
    // unique() drops only neighbouring duplicates and so relies on the sorted rows. A row listed
    // twice would otherwise be swapped twice.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return false;
    using std::swap;
    bool ok = true;
    if (direction < 0) {
        // Going up starts at the top so that a block stays together: rows 1 and 2 of A B C D give
        // B A C D, then B C A D.
        for (int row : rows) {
            if (row <= 0 || row >= count()) {
                ok = false;
                break;
            }
            swap(at(row - 1), at(row));
        }
    } else {
        // Going down starts at the bottom: rows 1 and 2 of A B C D give A B D C, then A D B C.
        // Starting at the top would carry B down twice and push C up.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it < 0 || *it >= count() - 1) {
                ok = false;
                break;
            }
            swap(at(*it), at(*it + 1));
        }
    }
    // Also sent after a stopped move, since earlier swaps may have changed the order. `edited` is
    // not emitted, so the caller has to apply the new order.
    emitReset();
    return ok;
}

} // namespace txcore
