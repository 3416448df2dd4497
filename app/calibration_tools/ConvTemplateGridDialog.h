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
//
// The main frame's grid keys work in the dialog: it mirrors the same 48
// commands as the map and table editor dialog (mapOrTableEditorCommandIds),
// each under the frame's shortcut, namely undo, redo, cut, copy, paste,
// select all, none, row and column; interpolate (all, rows, columns), site
// lock and unlock, percent and absolute change, function, smooth, copy fill,
// fill, raw values, limits, hard and soft following, trail reset and
// configuration, reset to defaults, apply corrections, select site at
// cursor, the six set-state and six select-state commands, the six colour
// modes and grid lock. All but undo and redo run the frame's command, which
// finds the focused grid as its view. Undo and redo take the frame's keys
// but step the dialog's own history of grid edits: the frame's would step
// the program's calibration behind the modal dialog. Without the frame's
// commands (none given) the dialog mirrors nothing.
// Modal, main thread only.
#include "app/views/CommandId.h"
#include "core/models/model/CommandHistory.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korr {
class CommonGridPanel;
class DialogActionProxy;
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
    // The main frame's command of an id, or null.
    using CommandLookup = std::function<korr::gui::wx::Action*(CommandId)>;

    ConvTemplateGridDialog(wxWindow* parent, ConvTemplate& document, std::uint16_t kind, int index,
                           korr::UserSettings* settings = nullptr,
                           const CommandLookup& frameCommands = {});
    ~ConvTemplateGridDialog() override;

    // Stores the values, then ends with OK.
    void accept() override;
    int ShowModal() override;

    vellora::MetaObject* object() const { return object_; }
    vellora::Calibration& calibration() const { return *calibration_; }
    korr::CommonGridPanel* grid() const { return grid_; }
    const std::vector<std::unique_ptr<korr::DialogActionProxy>>& proxies() const
    {
        return proxies_;
    }
    korr::CommandHistory& history() { return history_; }

private:
    void load();
    void store();
    void mirrorFrameCommands(const CommandLookup& frameCommands);

    ConvTemplate& document_;
    std::uint16_t kind_;
    int index_;
    korr::UserSettings* settings_;
    vellora::MetaObject* object_ = nullptr;
    int sites_ = 0;
    korr::CommandHistory history_;
    std::shared_ptr<vellora::Calibration> calibration_;
    std::unique_ptr<vellora::Ecu> ecu_;
    std::shared_ptr<Session> session_;
    korr::CommonGridPanel* grid_ = nullptr;
    korr::SettingsPropertyList placement_;
    // The dialog's own undo and redo under the frame's keys.
    korr::gui::wx::Action undo_;
    korr::gui::wx::Action redo_;
    std::vector<std::unique_ptr<korr::DialogActionProxy>> proxies_;
};

} // namespace txcore
