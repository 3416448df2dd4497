#pragma once
// The channel table of the scope configuration dialog: a record list of
// ScopeChannelInfo (a copy of the scope's channels) with eight columns,
// "Channel", "Min", "Max", "Colour", "Axis", "Axis Col", "% Height" and
// "% Offset", and an append row after the last channel whose editors work on
// a default channel (or the prototype, when one is set).
//
// Every edit goes through one of the setters below, which act only on rows
// of the list, store the field, tell the grid (changed for the cell, or a
// reset where rows or ranges change) and then emit `edited`, on which the
// dialog applies the list to the scope at once, so that the traces follow
// the edit live. "Axis" is a check box cell: the grid's toggle inverts the
// channel's axis flag. Sorting orders the rows by the sort column's cell
// texts, ignoring case.
//
// Moving rows: the selected rows, ascending and without duplicates, each swap
// with their neighbour in the direction of the move (up from the first row,
// down from the last); a row that would leave the list stops the move and
// fails, and the swaps made before stay. A single selected row moves too.
//
// A parameter given to a row takes over the row's limits when they follow
// the parameter: when they are equal (a new row's empty ones), or when they
// are the old parameter's own range. Limits the user set stay. Several
// parameters chosen at once for a row: the first goes to the row, each
// further one becomes a new channel after it, with its parameter's range and
// the colour `nextColour` gives (DodgerBlue without one).
//
// Main thread only. Editors hold the model by a guarded pointer: an editor
// outliving its table writes nothing.
#include "app/dashboard/gauges/ScopeChannelInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/RandomAccessModel.h"

#include <functional>
#include <vector>

namespace korr {
class AbstractMetaObjectListModel;
}

namespace vellora {
class MetaObject;
}

namespace txcore {

struct ScopeChannelTraits : korr::FieldTraits<ScopeChannelInfo>
{
    enum Column : int
    {
        ChannelColumn = 0,
        MinColumn,
        MaxColumn,
        ColourColumn,
        AxisColumn,
        AxisColColumn,
        HeightColumn,
        OffsetColumn,
    };

    ScopeChannelTraits();
    // The cell text of a percentage: the default decimal text of a double.
    static korr::String percentText(double value);
    // "Auto" (translated) for a negative column, else the number.
    static korr::String axisColumnText(int column);
};

class ScopeChannelTable : public korr::DequeModel<ScopeChannelInfo, ScopeChannelTraits>
{
public:
    ScopeChannelTable();
    ~ScopeChannelTable() override;

    // Replaces the rows (a reset) without emitting `edited`.
    void setChannels(const std::vector<ScopeChannelInfo>& channels);
    std::vector<ScopeChannelInfo> channels() const;

    // The editors' setters. Rows out of the list are ignored.
    void setParameter(int row, vellora::Parameter* parameter);
    void setParameterMulti(int row, const std::vector<vellora::MetaObject*>& objects);
    void setMin(int row, double value);
    void setMax(int row, double value);
    void setColour(int row, const korr::gui::wx::SmartColour& colour);
    void setUserAxisColumn(int row, int column);
    void setPercentMul(int row, double percent);
    void setPercentOffset(int row, double percent);
    void toggleAxis(int row);

    // The parameters the "Channel" editor offers (null: none).
    void setCandidates(korr::AbstractMetaObjectListModel* candidates);
    korr::AbstractMetaObjectListModel* candidates() const { return candidates_.get(); }

    // --- korr::Model
    bool setData(const korr::ModelIndex& index, const korr::Variant& value, int role) override;
    bool moveRows(const korr::ModelSelection& selection, int direction) override;

    // The colour of each further channel a multiple choice adds.
    std::function<korr::gui::wx::SmartColour()> nextColour;
    // An edit changed the list; the owner applies it to the scope.
    korr::Signal0 edited;

private:
    template <class F>
    void change(int row, int column, F&& apply);

    korr::GuardedPtr<korr::AbstractMetaObjectListModel> candidates_;
};

} // namespace txcore
