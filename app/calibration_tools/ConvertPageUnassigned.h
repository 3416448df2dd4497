#pragma once
// txcore::ConvertPageUnassigned: the Convert wizard's page for what a manual
// conversion left over: the new definition's unassigned objects ("Unassigned
// (new)", left) and the old definition's unused ones ("Unused (old)",
// right), each sorted by its text ("Table: Ignition [deg]"); objects flagged
// to be ignored in compare and convert are never listed. "&Assign" either
// copies the chosen old object into the chosen new one through the pair
// conversion (its messages go into the new calibration's notes), or writes
// one user value into every site of the new object (a physical value for
// an object that has them, else the raw value as typed). Each assignment
// takes the new object (and a copied old one) off its list at once, and
// the same row numbers stay selected, so the selection moves on. The
// definitions' user scalars are off while an assignment runs and back on
// afterwards, also after an exception. Main thread only.
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/windows/Wizard.h"

#include <memory>

namespace korr {
class ModelProxySort;
}
namespace korr::gui::wx {
class Button;
class ModelGridAuto;
class RadioButton;
class TextEdit;
} // namespace korr::gui::wx
namespace vellora {
class Calibration;
class CalibrationConverter;
class MetaObject;
} // namespace vellora

namespace txcore {

class ConvertWizard;

// One listed object.
struct ConvertItem
{
    vellora::MetaObject* object = nullptr;
    // The kind name, ": ", the name and " [unit]" when it has a unit.
    korr::String text() const;
};

// Its one column is added by the model, which knows the title.
struct ConvertItemTraits : korr::FieldTraits<ConvertItem>
{};

// A one-column list of objects under a title.
class ConvertItemModel : public korr::DequeModel<ConvertItem, ConvertItemTraits>
{
public:
    explicit ConvertItemModel(const char* title);
    void setObjects(const std::vector<vellora::MetaObject*>& objects);
};

class ConvertPageUnassigned : public korr::gui::wx::TWizardPage<ConvertWizard>
{
public:
    explicit ConvertPageUnassigned(ConvertWizard* wizard);
    ~ConvertPageUnassigned() override;

    void setup(vellora::Calibration* source, vellora::Calibration* destination,
               vellora::CalibrationConverter* converter);
    void rebuildLists();
    void updateStates();
    void assign();

    korr::gui::wx::RadioButton* copyRadio() const { return copy_; }
    korr::gui::wx::RadioButton* assignRadio() const { return userValue_; }
    korr::gui::wx::TextEdit* valueEdit() const { return value_; }
    korr::gui::wx::Button* assignButton() const { return assign_; }
    korr::gui::wx::ModelGridAuto* fromGrid() const { return from_; }
    korr::gui::wx::ModelGridAuto* toGrid() const { return to_; }
    const ConvertItemModel& unusedModel() const { return *unused_; }
    const ConvertItemModel& unassignedModel() const { return *unassigned_; }

private:
    vellora::MetaObject* selectedObject(korr::gui::wx::ModelGridAuto* grid,
                                        korr::ModelProxySort& sort,
                                        const ConvertItemModel& model) const;
    bool copyInto(vellora::MetaObject& to);
    bool writeUserValue(vellora::MetaObject& to);

    vellora::Calibration* source_ = nullptr;
    vellora::Calibration* destination_ = nullptr;
    vellora::CalibrationConverter* converter_ = nullptr;
    std::unique_ptr<ConvertItemModel> unused_;
    std::unique_ptr<ConvertItemModel> unassigned_;
    std::unique_ptr<korr::ModelProxySort> unusedSort_;
    std::unique_ptr<korr::ModelProxySort> unassignedSort_;

    korr::gui::wx::RadioButton* copy_;
    korr::gui::wx::RadioButton* userValue_;
    korr::gui::wx::TextEdit* value_;
    korr::gui::wx::Button* assign_;
    korr::gui::wx::ModelGridAuto* from_;
    korr::gui::wx::ModelGridAuto* to_;
};

} // namespace txcore
