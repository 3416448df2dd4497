#pragma once
// Opening and applying a calibration aspect (File > "Open Calibration
// Aspect..."): the file is chosen in the calibration browser, its load
// problems reported, its items listed in "Open Calibration Aspect : Item
// Selection" (each found by name, else by its alternative names, in the
// current definition; missing ones unchecked, uncheckable and tinted red)
// and the checked ones written as ordinary edits of the current calibration
// while the ECU holder is held in use. The aspect's layout opens as a tab
// when "Load tab file from aspect" was ticked. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"
#include "core/models/model/Model.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "gui/controls/GenericModelEditor.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>

class wxWindow;

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace korr::gui::wx {
class CheckBox;
class Button;
} // namespace korr::gui::wx

namespace txcore {

class ICalAspectHost;

class CalAspectOpenModel : public korr::Model
{
public:
    struct Row
    {
        korr::String name;
        vellora::MetaObject* destination = nullptr;
        int kind = 0;
        int aspectKind = 0; // the kind the aspect files the item under
        korr::String value;
        vellora::CalibrationAspect::ItemPtr item;
        bool checked = false;
    };

    CalAspectOpenModel(vellora::CalibrationAspect& aspect, vellora::Vdf* definition);

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String columnTitle(int column,
                             const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;
    bool setData(const korr::ModelIndex& index, const korr::Variant& value, int role) override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    bool colour(const korr::ModelIndex& index, int role, korr::RgbaColour& colour) const override;

    const std::vector<Row>& rows() const { return rows_; }
    // The colour the missing rows' tint starts from (the grid's background).
    void setDefaultColour(const korr::RgbaColour& colour) { defaultColour_ = colour; }
    // The default colour blended 30 % toward opaque red.
    korr::RgbaColour missingColour() const;
    // Removes from the aspect the item of every row not checked.
    void removeUnchecked();
    void commitSelection() { removeUnchecked(); }

    static constexpr const char* kMissingText = "Item is missing in the destination ECU";

private:
    vellora::CalibrationAspect& aspect_;
    std::vector<Row> rows_;
    korr::RgbaColour defaultColour_{255, 255, 255, 255};
};

class CalAspectOpenDialog : public korr::gui::wx::Dialog
{
public:
    CalAspectOpenDialog(wxWindow* parent, vellora::CalibrationAspect& aspect,
                        const korr::String& path, vellora::Vdf* definition);
    ~CalAspectOpenDialog() override;

    // "&Apply": the chosen rows are committed, then the dialog ends with
    // wxID_OK.
    void onApply();
    // The tab box is enabled (with its parents) and ticked.
    bool loadTabFile() const;

    CalAspectOpenModel& model() { return *model_; }
    korr::gui::wx::AbstractModelGrid* grid() const { return editor_.grid(); }
    korr::gui::wx::CheckBox* tabBox() const { return tabBox_; }
    korr::gui::wx::Button* applyButton() const { return apply_; }

private:
    vellora::CalibrationAspect& aspect_;
    korr::String path_;
    std::unique_ptr<CalAspectOpenModel> model_;
    korr::gui::wx::GenericModelEditor editor_;
    korr::gui::wx::CheckBox* tabBox_ = nullptr;
    korr::gui::wx::Button* apply_ = nullptr;
};

// The whole command, over the frame's host.
void openCalibrationAspect(wxWindow* parent, ICalAspectHost& host);
// Its part after the file was chosen: load, report, choose, apply. False
// when nothing was applied.
bool openCalibrationAspectFile(wxWindow* parent, ICalAspectHost& host, const korr::String& path);

} // namespace txcore
