#pragma once
// korr::gui::wx::TaggedGridColumnWidths: column widths keyed by the tag the
// grid's model gives each column (the integer of its ColumnIdRole header
// data, when it is 0 or more), so that widths survive columns that are
// added, removed or reordered. Stored as the attributes "total" and "w"
// ("tag:width" pairs joined by ",", in tag order); "total" is the column
// axis' extent, given back to the axis as its available length.
//
// A stored text comes from a settings file: pairs that do not read (fewer
// than two parts, a tag that is not a decimal integer, a width that is not a
// number of pixels between 0 and kMaxStoredColumnWidth) are ignored, and at
// most kMaxStoredColumns pairs are kept. Main thread for the grid operations;
// parse() and text() are pure.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <map>
#include <memory>

namespace korr {
class Archive;
class SettingsProperty;
} // namespace korr

namespace korr::gui::wx {

class AbstractModelGrid;

class TaggedGridColumnWidths
{
public:
    // The tag of a column, -1 for none.
    static int columnTag(const AbstractModelGrid& grid, int column);

    // Records the width of every tagged column (other entries stay).
    void collect(const AbstractModelGrid& grid);
    void capture(const AbstractModelGrid& grid) { collect(grid); }
    // Gives each tagged column with an entry its stored width.
    void apply(AbstractModelGrid& grid) const;
    // Saving collects first and writes nothing when there are no entries;
    // loading replaces the entries by those read and applies them.
    void serialize(AbstractModelGrid& grid, Archive& archive, const wchar_t* element);

    // The settings property under `key`: the stored value is the text of an
    // archive document with the element "tagged_cols" (empty when no column
    // has a tag); a text that does not read leaves the grid as it was. The
    // property holds the grid: it must not be used once the grid is gone.
    static std::shared_ptr<SettingsProperty> settings(const String& key, AbstractModelGrid* grid);

    // Reads "total" and "w" of the archive's current element: the entries
    // become those read, `total` the stored total (-1 when it is missing or
    // not a sane length). A runtime error for a total that is not a number.
    void readElement(Archive& archive, std::int32_t& total);

    static std::map<int, float> parse(const String& text);
    String text() const;

    const std::map<int, float>& widths() const { return widths_; }
    void setWidths(std::map<int, float> widths) { widths_ = std::move(widths); }

private:
    std::map<int, float> widths_;
};

} // namespace korr::gui::wx
