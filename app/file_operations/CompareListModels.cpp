/*
 * Supplies the texts, sorting and in-place editing behind the compare panel's lists. Display texts
 * are computed from the objects on request, and the two sort methods share one stable sort that
 * compares those texts without regard to case. Rows and indexes may arrive in the numbering of
 * another model, such as a sorting one, so they are mapped to the list's own rows before an entry
 * is read. Editing is opt-in for each list and asks for the calibration at the moment the editor
 * is made.
 */
#include "app/file_operations/CompareListModels.h"

#include "app/grids/MapOrTableEditor.h"
#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>
#include <cwctype>

namespace txcore {

using vellora::MetaObject;
using vellora::SiteIndex;

namespace {

korr::String kindName(MetaObject& object)
{
    const vellora::VdfItem* item = object.asVdfItem();
    return vellora::objectKindName(item ? std::int32_t(item->objectId())
                                        : std::int32_t(vellora::VdfObjectId::Undefined));
}

// A missing axis or a negative count gives 0, so the loops in objectValueText simply produce no
// text.
int axisLength(MetaObject& object, int axis, vellora::ICalibration* calibration)
{
    MetaObject* a = object.axis(axis, calibration);
    return a ? std::max(a->siteCount(calibration), 0) : 0;
}

// Folds one character at a time and returns -1, 0 or 1. "Boost" and "boost" give 0, which lets the
// stable sort leave such rows in their order.
int compareFolded(const korr::String& a, const korr::String& b)
{
    std::wstring x = a.toStdWString();
    std::wstring y = b.toStdWString();
    for (wchar_t& c : x)
        c = wchar_t(std::towlower(wint_t(c)));
    for (wchar_t& c : y)
        c = wchar_t(std::towlower(wint_t(c)));
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The rows stably ordered by `compare` (ascending), or by its reverse.
template <class Model, class Compare>
void stableSort(const Model& model, const korr::Model* requester, std::vector<int>& rows,
                int column, korr::ModelSortMode mode, Compare compare)
{
    // Any other mode leaves the rows in the order they came in.
    if (mode != korr::ModelSortMode::Ascending && mode != korr::ModelSortMode::Descending)
        return;
    // The rows are in the requester's numbering while the entries are read in the model's own.
    // Each pair holds the model's row first and the requester's second: if requester row 0 shows
    // model row 4, the pair is (4, 0), and 0 is what goes back into the result.
    const korr::Model* from = requester ? requester : &model;
    std::vector<std::pair<int, int>> keyed;
    keyed.reserve(rows.size());
    for (int row : rows)
        keyed.emplace_back(from->mapIndexTo(korr::ModelIndex(row, column), &model).row(), row);
    const bool ascending = mode == korr::ModelSortMode::Ascending;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // Rows that no longer map to an entry go last in both directions and count as equal among
        // themselves, which keeps the ordering consistent for std::stable_sort.
        const bool va = model.isValidRow(a.first);
        const bool vb = model.isValidRow(b.first);
        if (!va || !vb)
            return va && !vb;
        const int c = compare(model.at(a.first), model.at(b.first));
        // Descending tests c > 0 instead of negating the ascending answer. Equal rows must give
        // false both ways, or the comparison would break the sort's rules.
        return ascending ? c < 0 : c > 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

} // namespace

korr::String objectNameText(MetaObject& object)
{
    return kindName(object) + korr::String(": ") + object.name();
}

korr::String objectValueText(MetaObject& object, vellora::ICalibration* calibration)
{
    const int axes = object.axisCount(calibration);
    const int elements = object.siteCount(calibration);
    if (axes == 0)
        return object.valueText(SiteIndex(), calibration);
    korr::String text;
    // The limit is on the element count: a table of 256 elements is listed, one of 257 falls
    // through to the kind name at the end.
    if (axes == 1 && elements <= kMaxListedElements) {
        const int n = axisLength(object, 0, calibration);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                text += korr::String(", ");
            text += object.valueText(SiteIndex{1, {std::uint32_t(i), 0, 0}}, calibration);
        }
        return text;
    }
    if (axes == 2 && elements <= kMaxListedElements) {
        const int columns = axisLength(object, 0, calibration);
        const int lines = axisLength(object, 1, calibration);
        // The second axis is the outer loop, so a map of 3 by 2 gives two lines of three values
        // each.
        for (int j = 0; j < lines; ++j) {
            for (int i = 0; i < columns; ++i) {
                if (i > 0)
                    text += korr::String(", ");
                text += object.valueText(SiteIndex{2, {std::uint32_t(i), std::uint32_t(j), 0}},
                                         calibration);
            }
            text += korr::String("\n");
        }
        return text;
    }
    // Reached by tables and maps over the limit and by objects with more than two axes.
    return korr::String(korr::translate("{%0}")).arg(kindName(object)).str();
}

EcuObjectModelTraits::EcuObjectModelTraits()
{
    addField(korr::translate("Name")).displayTextFunction = [](MetaObject* const& object) {
        return object ? objectNameText(*object) : korr::String();
    };
    addField(korr::translate("Value")).displayTextFunction = [](MetaObject* const& object) {
        return object ? objectValueText(*object) : korr::String();
    };
}

// Both columns are compared as displayed text, so in "Value" the text "10" comes before "9".
int EcuObjectModelTraits::compare(MetaObject* const& a, MetaObject* const& b, int column) const
{
    const korr::ModelIndex index(0, column);
    return compareFolded(fieldText(a, index, korr::DisplayRole),
                         fieldText(b, index, korr::DisplayRole));
}

void EcuObjectListModel::sort(const korr::Model* requester, std::vector<int>& rows, int column,
                              korr::ModelSortMode mode) const
{
    stableSort(*this, requester, rows, column, mode,
               [&](MetaObject* const& a, MetaObject* const& b) {
                   return traits_.compare(a, b, column);
               });
}

korr::ModelFlags EcuObjectListModel::flags(const korr::ModelIndex& index) const
{
    korr::ModelFlags flags =
        korr::DequeModel<MetaObject*, EcuObjectModelTraits>::flags(index);
    // This only takes the flag away. The value column of an editable list keeps whatever the base
    // class grants.
    if (!editable_ || index.column() != 1)
        flags.set(korr::ModelFlag::Editable, false);
    return flags;
}

wxWindow* EcuObjectListModel::createEditor(wxWindow* parent, korr::Model& model,
                                           const korr::ModelIndex& index,
                                           const korr::ui::ModelEditorStyle&,
                                           korr::ModelEditorHost*)
{
    // The request may come through another model placed over this one, so the index is brought to
    // this list's rows before the column and row are tested.
    const korr::ModelIndex own = model.mapIndexTo(index, this);
    if (!editable_ || own.column() != 1 || !isValidRow(own.row()))
        return nullptr;
    MetaObject* object = at(own.row());
    vellora::ComType* value = object ? object->asComType() : nullptr;
    if (!value)
        return nullptr;
    vellora::ICalibration* in = calibration ? calibration() : nullptr;
    // An object without axes is edited in place and needs no session. Only the button for tables
    // and maps does, so the session test comes after this branch.
    if (object->axisCount(in) == 0)
        return korr::CreateComTypeEditor(value, parent, SiteIndex(), nullptr, 0, korr::String(), 0,
                                         in);
    if (!session_)
        throw korr::Exception(korr::String("No session set"));
    return new korr::MapOrTableEditorButton(parent, object, session_);
}

DifferencesSourceModelTraits::DifferencesSourceModelTraits()
{
    addField(korr::String()).displayTextFunction = [](const DifferencesModelPtr& model) {
        return model ? model->title() : korr::String();
    };
}

// A null model compares as an empty title instead of being dereferenced.
int DifferencesSourceModelTraits::compare(const DifferencesModelPtr& a,
                                          const DifferencesModelPtr& b, int) const
{
    return compareFolded(a ? a->title() : korr::String(), b ? b->title() : korr::String());
}

void DifferencesSourceModel::sort(const korr::Model* requester, std::vector<int>& rows,
                                  int column, korr::ModelSortMode mode) const
{
    stableSort(*this, requester, rows, column, mode,
               [&](const DifferencesModelPtr& a, const DifferencesModelPtr& b) {
                   return traits_.compare(a, b, column);
               });
}

StringFieldTraits::StringFieldTraits()
{
    addField(korr::String()).displayTextFunction = [](const korr::String& line) { return line; };
}

StringDequeGrid::StringDequeGrid(wxWindow* parent)
    : korr::gui::wx::ModelGridAuto(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME),
      lines_(new StringDequeModel)
{
    setModel(lines_.get());
}

StringDequeGrid::~StringDequeGrid()
{
    // The member lines_ is released before the base class destructor runs, so the grid must let go
    // of the model here.
    setModel(nullptr);
}

void StringDequeGrid::clear()
{
    if (lines_->count() == 0)
        return;
    // The old count has to be read before the list is emptied, since the removal names the last
    // old row, before - 1.
    const int before = lines_->count();
    lines_->items().clear();
    lines_->emitRowsRemoved(korr::ModelIndex::root(), 0, before - 1);
    lines_->emitReset();
}

} // namespace txcore
