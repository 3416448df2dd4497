#pragma once
// txcore::EcuSimStringsDialog: "ECU Strings", the text objects of the
// simulated definition (vellora::EcuString) with their texts in the
// simulated ECU's memory, edited in place. Every change of a "Value" editor's
// text goes through the object's own setter into the simulator's
// calibration at once (no commit step), and the row then shows what the
// setter stored: a text longer than the field is cut between characters and
// the rest padded with spaces, as the object writes it. The connected program
// reads the new text with its next read.
//
// The list holds guarded references: an object, or a definition, that dies
// while the dialog is open leaves an empty row instead of a dangling one.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <wx/weakref.h>

class EcuSimulation;

namespace vellora {
class EcuString;
class Vdf;
} // namespace vellora

namespace korr::gui::wx {
class ModelGridAuto;
}

namespace txcore {

using EcuStringRef = korr::GuardedPtr<vellora::EcuString>;

// Two columns: "Name" (the object's name) and "Value" (its text, edited with
// a text field).
struct EcuSimStringsTraits : korr::FieldTraits<EcuStringRef>
{
    EcuSimStringsTraits();
};

class EcuSimStringsModel : public korr::DequeModel<EcuStringRef, EcuSimStringsTraits>
{
public:
    // Hands the text to the row's object and announces the row's change;
    // false when the row or its object is gone, or the object stored nothing.
    bool setValueText(int row, const korr::String& text);
};

class EcuSimStringsDialog : public korr::gui::wx::Dialog
{
public:
    // A resizable dialog over the simulator's panel (or any window).
    explicit EcuSimStringsDialog(wxWindow* panel);
    ~EcuSimStringsDialog() override;

    // With a definition: the list holds its string objects in its order,
    // and the view starts afresh. With none: the list is empty.
    void setDefinition(vellora::Vdf* definition);
    // The definition the list was filled from, null once it died.
    vellora::Vdf* definition() const { return definition_.get(); }

    EcuSimStringsModel& model() { return model_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }

private:
    EcuSimStringsModel model_;
    korr::GuardedPtr<vellora::Vdf> definition_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
};

// The simulator panel's "ECU Strings": makes the dialog over `panel` when
// `held` reaches none (a modeless dialog destroyed when closed; `held`
// follows it weakly), shows it and hands it `definition` (null: no strings).
// Answers the dialog.
EcuSimStringsDialog* showEcuStringsDialog(wxWeakRef<EcuSimStringsDialog>& held, wxWindow* panel,
                                          vellora::Vdf* definition);
// The same over the simulation's definition, with the one dialog that
// belongs to `parent` (made when it has none alive).
EcuSimStringsDialog* showEcuStringsDialog(wxWindow* parent, EcuSimulation& simulation);

} // namespace txcore
