#pragma once
// The differences models behind the compare panel's item grid: for one
// group of compared objects, what differs between the source and the
// destination ("Current ECU"), with the destination editable in place,
// sorting by any column and conversion of source values into the
// destination. All models of a panel share one DifferencesContext.
//
//   SingleDifferencesModel    single values of one kind, a row per pair:
//                             "Name", "Source", "Current ECU", then one
//                             column per script column
//   MultiDifferencesModel     one table or map, a row per differing cell:
//                             an axis column per dimension, "Source",
//                             "Current ECU", the script columns; one
//                             "Different Dimensions" row spanning every
//                             column when the shapes differ
//   ChecksumDifferencesModel  the regions whose checksums differ
//   EmptyDifferencesModel     one centred line of text
//
// The element rule (equalElements) and the site converter choice
// (siteConverterFor) are the comparer's: the destination decides;
// enumerations by entry text, real-scaled values by scaled value (with
// snapping, the source value is first taken through the destination's raw
// form), comms codes by raw value between builds of one definition and by
// channel otherwise, anything else by raw value. User scalars are off
// during comparing and converting unless the context's compareUserScaled
// is set, and off while formatting unless displayUserScaled is.
//
// Sorting: a stable ascending order per the column's kind; descending is
// its exact reverse. Script columns put texts that do not read as numbers
// first (case-insensitive), then numbers by value. Main thread only.
#include "app/file_operations/DifferencesContext.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vellora {
class CalibrationConverter;
class CalibrationProcessor;
class ICalibration;
class MetaObject;
class Region;
} // namespace vellora

namespace txcore {

// A compared pair: (destination object, source object).
using DifferencesPair = std::pair<vellora::MetaObject*, vellora::MetaObject*>;
using RegionPair = std::pair<vellora::Region*, vellora::Region*>;

// Whether the destination's and the source's elements at `sites` are equal
// by the element rule.
bool equalElements(vellora::MetaObject& destination, vellora::ICalibration& destinationCalibration,
                   vellora::MetaObject& source, vellora::ICalibration& sourceCalibration,
                   const vellora::SiteIndex& sites, bool snapNearest);

enum class SiteConverterKind
{
    Raw,
    Enumeration,
    Interpolated,
    CommCode,
};
SiteConverterKind siteConverterFor(vellora::MetaObject& destination,
                                   vellora::ICalibration& destinationCalibration,
                                   vellora::MetaObject& source,
                                   vellora::ICalibration& sourceCalibration, bool raw);

// "0x" and the checksum in upper-case hex digits, two per byte of `bytes`.
korr::String checksumText(std::uint64_t value, int bytes);
// A region's checksum over the calibration and its width in bytes; none
// when the region is not the definition's.
std::optional<std::pair<std::uint64_t, int>> regionChecksum(vellora::Region& region,
                                                            vellora::ICalibration& calibration);

class DifferencesModel : public korr::Model,
                         public korr::ModelSortPolicy,
                         public korr::ui::ModelEditorFactory
{
public:
    DifferencesModel(korr::String title, DifferencesContext* context);
    ~DifferencesModel() override;

    const korr::String& title() const { return title_; }
    void setTitle(korr::String title) { title_ = std::move(title); }
    DifferencesContext* context() const { return context_; }
    void setContext(DifferencesContext* context) { context_ = context; }

    // Converts the selected rows (model rows) / every row of the source into
    // the destination; `raw` copies raw values.
    virtual void convertRows(const std::vector<int>& rows, vellora::CalibrationConverter& converter,
                             bool raw);
    virtual void convertAll(vellora::CalibrationConverter& converter, bool raw);
    // Drops the model's data: it refers to no object afterwards.
    virtual void reset();
    virtual vellora::MetaObject* sourceObject(int row) const;
    virtual vellora::MetaObject* destinationObject(int row) const;

    // Display texts only.
    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    korr::Variant columnHeaderData(const korr::ModelIndex& index, int role) const override;

    // The stable ascending order of compareRows; descending reverses it.
    void sort(const korr::Model* requester, std::vector<int>& rows, int column,
              korr::ModelSortMode mode) const override;

    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

protected:
    // The display text of a valid cell.
    virtual korr::String cellText(int row, int column) const = 0;
    // Ascending order of two rows by the column: negative, 0 or positive.
    virtual int compareRows(int a, int b, int column) const;
    // The destination element editor of a cell, or null.
    virtual wxWindow* editorFor(wxWindow* parent, int row, int column) { return nullptr; }
    // Script column `entry` for the two elements (the model's text buffer).
    const korr::String& scriptText(int entry, const ColumnScriptTarget& source,
                                   const ColumnScriptTarget& destination) const;
    // Case-insensitive text order with numbers after other texts.
    static int compareScriptTexts(const korr::String& a, const korr::String& b);
    static int compareTexts(const korr::String& a, const korr::String& b);

    korr::String title_;
    DifferencesContext* context_;
    mutable korr::String scriptBuffer_;
};

class SingleDifferencesModel : public DifferencesModel
{
public:
    SingleDifferencesModel(korr::String title, DifferencesContext* context);

    void addPair(const DifferencesPair& pair);
    const std::vector<DifferencesPair>& pairs() const { return pairs_; }

    void convertRows(const std::vector<int>& rows, vellora::CalibrationConverter& converter,
                     bool raw) override;
    void convertAll(vellora::CalibrationConverter& converter, bool raw) override;
    void reset() override;
    vellora::MetaObject* sourceObject(int row) const override;
    vellora::MetaObject* destinationObject(int row) const override;

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;

protected:
    korr::String cellText(int row, int column) const override;
    int compareRows(int a, int b, int column) const override;
    wxWindow* editorFor(wxWindow* parent, int row, int column) override;

private:
    std::vector<DifferencesPair> pairs_;
};

class MultiDifferencesModel : public DifferencesModel
{
public:
    MultiDifferencesModel(korr::String title, DifferencesContext* context,
                          const DifferencesPair& pair);

    void setPair(const DifferencesPair& pair);
    const std::optional<DifferencesPair>& pair() const { return pair_; }
    // The pair's objects do not have the same shape.
    bool dimensionsDiffer() const;
    // The differing cells, computed on first need.
    const std::vector<vellora::SiteIndex>& cells() const;

    void convertRows(const std::vector<int>& rows, vellora::CalibrationConverter& converter,
                     bool raw) override;
    void convertAll(vellora::CalibrationConverter& converter, bool raw) override;
    void reset() override;
    vellora::MetaObject* sourceObject(int row) const override;
    vellora::MetaObject* destinationObject(int row) const override;

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    int columnSpan(const korr::ModelIndex& index) const override;

protected:
    korr::String cellText(int row, int column) const override;
    int compareRows(int a, int b, int column) const override;
    wxWindow* editorFor(wxWindow* parent, int row, int column) override;

private:
    korr::String axisName(vellora::MetaObject& object, vellora::ICalibration* calibration,
                          int axis) const;
    korr::String breakpointText(vellora::MetaObject& object, vellora::ICalibration* calibration,
                                int axis, std::uint32_t index) const;

    std::optional<DifferencesPair> pair_;
    int dimensions_ = 0;
    bool axisTable_ = false;
    mutable bool computed_ = false;
    mutable std::vector<vellora::SiteIndex> cells_;
};

class ChecksumDifferencesModel : public DifferencesModel
{
public:
    // The list is the comparer's and outlives the model (or reset drops it).
    ChecksumDifferencesModel(korr::String title, DifferencesContext* context,
                             const std::vector<RegionPair>* regions);

    void reset() override;

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;

protected:
    korr::String cellText(int row, int column) const override;
    int compareRows(int a, int b, int column) const override;

private:
    std::optional<std::uint64_t> sum(int row, int column) const;

    const std::vector<RegionPair>* regions_;
};

class EmptyDifferencesModel : public DifferencesModel
{
public:
    explicit EmptyDifferencesModel(korr::String text);

    void setColumnCount(int count) { columns_ = count < 1 ? 1 : count; }
    const korr::String& message() const { return text_; }

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    int columnSpan(const korr::ModelIndex& index) const override;
    korr::Variant cellData(const korr::ModelIndex& index, int role) const override;

protected:
    korr::String cellText(int row, int column) const override;

private:
    korr::String text_;
    int columns_ = 3;
};

} // namespace txcore
