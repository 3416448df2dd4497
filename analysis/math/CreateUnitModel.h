#pragma once
// What the create-unit dialog decides, apart from its window: the unit ID
// derived from a display unit, the rule for typed unit IDs, the conversion
// shown in words, the checks of OK, and the user unit record the fields
// describe.
//
// A unit ID stays within the characters the math language accepts between
// brackets: printable ASCII other than ':', '[', ']' and '#'. Every text the
// user types passes through here unchecked; no text makes any step fail.
// Everything runs on the main thread.
#include "core/foundation/base/String.h"
#include "core/units/UnitDefinition.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"

namespace lumo {

// The ID a display unit or a typed ID gives: "Ω" becomes "ohm", "°" "deg",
// "λ" "LA"; then every other character outside 32..126 and every ':', '[',
// ']' and '#' becomes 'u' for "µ", '2' for "²", '3' for "³" and '_' for any
// other. Blanks and '/' stay.
korr::String derivedUnitId(const korr::String& text);
// Whether every character of the text lies in 32..126 and is none of ':',
// '[', ']' and '#'.
bool isAcceptableUnitId(const korr::String& text);

// The validation of the unit ID edit: acceptable (2) when the text is an
// acceptable ID; otherwise the text becomes its derived ID and the answer is
// invalid (0).
inline constexpr int kIdNameInvalid = 0;
inline constexpr int kIdNameAcceptable = 2;
int validateIdName(korr::String& text);
// The repair step: the text becomes its derived ID.
void repairIdName(korr::String& text);

class CreateUnitModel
{
public:
    // The quantities are not owned and outlive the model. An empty title
    // gives "Create Unit".
    explicit CreateUnitModel(const korr::units::UnitsModel& units,
                             const korr::String& title = korr::String());
    CreateUnitModel(const CreateUnitModel&) = delete;
    CreateUnitModel& operator=(const CreateUnitModel&) = delete;

    const korr::String& title() const { return title_; }

    // --- The fields, as the user or the caller changes them. While read-only
    // they refuse every change. ---

    // A row of the units model, -1 for none. The source unit list becomes
    // that quantity's units with no row selected.
    void selectQuantity(int row);
    // The row of the quantity with that id (none when unknown).
    void selectQuantity(const korr::String& quantityId);
    void setLongName(const korr::String& text);
    // The display unit; the ID follows it unless the user edited the ID.
    void setDisplayUnit(const korr::String& text);
    // The ID as the user types it: repaired by the ID rule, then it follows
    // the display unit again exactly when it equals the derived ID.
    void editIdName(const korr::String& text);
    void setAliases(const korr::String& text);
    void setDescription(const korr::String& text);
    // A row of the selected quantity's units, -1 for none.
    void selectSourceUnit(int row);
    void setMultiplier(double value);
    void setOffset(double value);

    // Selects the reference's quantity (the quantity of the unit it names
    // when it names none), then its unit as the source unit.
    void presetSourceUnit(const korr::units::UnitRef& ref);
    // The quantity can no longer be changed.
    void lockQuantity() { quantityEnabled_ = false; }
    // Shows a stored unit to edit, or only to look at; false when its
    // quantity is not among the quantities.
    bool loadUnit(const korr::units::UnitDefinition& unit, bool readOnly);
    // The user unit record the fields describe; left untouched while no
    // quantity is selected.
    void buildUnit(korr::units::UserUnitDefinition& record) const;
    // The checks of OK in their order: the message of the first that fails,
    // empty when the dialog may end with OK.
    korr::String validate() const;

    // --- What the dialog shows. ---
    int quantityRow() const { return quantityRow_; }
    const korr::units::UnitQuantity* selectedQuantity() const;
    int sourceUnitRow() const { return sourceRow_; }
    const korr::String& longName() const { return longName_; }
    const korr::String& displayUnit() const { return displayUnit_; }
    const korr::String& idName() const { return idName_; }
    const korr::String& aliases() const { return aliases_; }
    const korr::String& description() const { return description_; }
    double multiplier() const { return multiplier_; }
    double offset() const { return offset_; }
    const korr::String& infoText() const { return infoText_; }
    bool idEdited() const { return idEdited_; }
    bool editMode() const { return editMode_; }
    bool rootMode() const { return rootMode_; }
    bool readOnly() const { return readOnly_; }
    const korr::units::UnitRef& editedKey() const { return editedKey_; }
    bool quantityEnabled() const { return quantityEnabled_ && !readOnly_; }
    bool sourceUnitEnabled() const { return sourceEnabled_ && !readOnly_; }
    bool okButtonShown() const { return !readOnly_; }
    const korr::String& cancelLabel() const { return cancelLabel_; }

private:
    // The unit at the source row, or an empty unit.
    korr::units::UnitDefinition sourceUnit() const;
    // Selects the quantity row (-1: none), with no source unit.
    void showQuantity(int row);
    void updateInfo();
    // Whether following the source units from the record comes back to a
    // unit already passed; the record stands in for the unit being edited.
    bool sourceChainLoops(const korr::units::UnitQuantity& quantity,
                          const korr::units::UserUnitDefinition& record) const;

    const korr::units::UnitsModel& units_;
    korr::String title_;
    int quantityRow_ = -1;
    int sourceRow_ = -1;
    korr::String longName_;
    korr::String displayUnit_;
    korr::String idName_;
    korr::String aliases_;
    korr::String description_;
    double multiplier_ = 1.0;
    double offset_ = 0.0;
    korr::String infoText_ = L" \n ";
    korr::String cancelLabel_;
    bool idEdited_ = false;
    bool editMode_ = false;
    bool rootMode_ = false;
    bool readOnly_ = false;
    bool quantityEnabled_ = true;
    bool sourceEnabled_ = true;
    korr::units::UnitRef editedKey_;
};

} // namespace lumo
