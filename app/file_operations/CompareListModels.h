#pragma once
// The compare panel's list models:
//
// - EcuObjectListModel: objects of one side (only in one calibration,
//   ignored), two columns "Name" (the kind name, ": " and the object's
//   name) and "Value" (objectValueText);
// - DifferencesSourceModel: the differences models the user chooses from,
//   one untitled column of their titles;
// - StringDequeGrid: the "Messages / Warnings" list, a grid over its own
//   list of texts.
//
// Sorting both models orders rows case-insensitively by the sort column's
// text and keeps rows of equal text in their order; descending is the
// reverse comparison. Main thread only.
#include "app/file_operations/DifferencesModels.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/grids/ModelGridAuto.h"

#include <functional>

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace txcore {

class Session;

// The value column of an object: a single value as text; up to
// kMaxListedElements elements of a table joined by ", "; for a map of up to
// that many, one line per index of the second axis, each ending in "\n";
// otherwise "{%0}" with the kind name.
inline constexpr int kMaxListedElements = 256;
korr::String objectValueText(vellora::MetaObject& object,
                             vellora::ICalibration* calibration = nullptr);
// The name column: the kind name, ": " and the name.
korr::String objectNameText(vellora::MetaObject& object);

struct EcuObjectModelTraits : korr::FieldTraits<vellora::MetaObject*>
{
    EcuObjectModelTraits();
    int compare(vellora::MetaObject* const& a, vellora::MetaObject* const& b, int column) const;
};
using EcuObjectValueModelTraits = EcuObjectModelTraits;

// A list of one side's objects. The lists of destination objects edit their
// "Value" column (setEditable): a single value in place with its value
// editor, a table or map with the button that opens its grid in the
// session (without a session the request throws korr::Exception "No
// session set"). The other lists are read-only.
class EcuObjectListModel : public korr::DequeModel<vellora::MetaObject*, EcuObjectModelTraits>
{
public:
    void sort(const korr::Model* requester, std::vector<int>& rows, int column,
              korr::ModelSortMode mode) const override;

    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    void setSession(Session* session) { session_ = session; }
    // The calibration the objects' values are edited in (unset: their
    // definition's own).
    std::function<vellora::ICalibration*()> calibration;

    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

private:
    bool editable_ = false;
    Session* session_ = nullptr;
};

using DifferencesModelPtr = korr::RefCountedGuardedPtr<DifferencesModel>;

struct DifferencesSourceModelTraits : korr::FieldTraits<DifferencesModelPtr>
{
    DifferencesSourceModelTraits();
    int compare(const DifferencesModelPtr& a, const DifferencesModelPtr& b, int column) const;
};

class DifferencesSourceModel
    : public korr::DequeModel<DifferencesModelPtr, DifferencesSourceModelTraits>
{
public:
    void sort(const korr::Model* requester, std::vector<int>& rows, int column,
              korr::ModelSortMode mode) const override;
};

struct StringFieldTraits : korr::FieldTraits<korr::String>
{
    StringFieldTraits();
};
using StringDequeModel = korr::DequeModel<korr::String, StringFieldTraits>;

class StringDequeGrid : public korr::gui::wx::ModelGridAuto
{
public:
    explicit StringDequeGrid(wxWindow* parent);
    ~StringDequeGrid() override;

    StringDequeModel& lines() { return *lines_; }
    void append(const korr::String& line) { lines_->append(line); }
    void clear();

private:
    korr::RCPtr<StringDequeModel> lines_;
};

} // namespace txcore
