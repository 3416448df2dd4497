#pragma once
// txcore::ConvTemplateGridDialog ("Grid Editor"): one destination table or
// map of a conversion template given a raw value per site, in the ordinary
// grid of that object. The values come from the object's per-site items,
// else its single raw value at every site, else the new calibration's own;
// OK writes every site as a per-site item (missing items appended, surplus
// ones kept, the object's other assignments removed) and marks the template
// modified. The grid edits a private calibration of the template's
// destination definition on an off-line unit of its own; Cancel drops it.
// The placement is kept under "ConvTemplateGridDialog/<kind>/geometry".
// Modal, main thread only.
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <memory>

namespace korr {
class CommonGridPanel;
class UserSettings;
} // namespace korr
namespace korr::gui::wx {
class Label;
}
namespace vellora {
class Calibration;
class Ecu;
class MetaObject;
} // namespace vellora

namespace txcore {

class ConvTemplate;
class Session;

class ConvTemplateGridDialog : public korr::gui::wx::Dialog
{
public:
    // Throws korr::Exception "Invalid Object Type" for a kind other than
    // tables (128) and maps (129), and for an object the destination
    // definition does not hold.
    ConvTemplateGridDialog(wxWindow* parent, ConvTemplate& document, std::uint16_t kind, int index,
                           korr::UserSettings* settings = nullptr);
    ~ConvTemplateGridDialog() override;

    // Stores the values, then ends with OK.
    void accept() override;
    int ShowModal() override;

    vellora::MetaObject* object() const { return object_; }
    vellora::Calibration& calibration() const { return *calibration_; }
    korr::CommonGridPanel* grid() const { return grid_; }

private:
    void load();
    void store();

    ConvTemplate& document_;
    std::uint16_t kind_;
    int index_;
    korr::UserSettings* settings_;
    vellora::MetaObject* object_ = nullptr;
    int sites_ = 0;
    std::shared_ptr<vellora::Calibration> calibration_;
    std::unique_ptr<vellora::Ecu> ecu_;
    std::shared_ptr<Session> session_;
    korr::CommonGridPanel* grid_ = nullptr;
    korr::SettingsPropertyList placement_;
};

} // namespace txcore
