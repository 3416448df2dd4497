#pragma once
// txcore::ViewsPanelConfigDialog: the "View Explorer Configuration" dialog.
// It switches the explorer between one tree and its split view ("Split
// View"), restricts the catalogue to the user folder ("Show user folder
// only (saved with tabs)", the catalogue's own switch), edits the user
// folder ("User View Items", UserFolderConfigPanel) and opens the frame's
// dialog of user objects ("User Objects...", disabled when the frame has
// none).
//
// The explorer makes it once and shows it again, modeless, after
// updateChecks. Its geometry ("ViewsPanelConfigDialog/geometry") and the
// folder panel's sash ("ViewsPanelConfigDialog/FolderCfg/splitter") are
// read from the user's settings at the end of construction and written
// back by the destructor. Main thread only.
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
class CheckBox;
} // namespace korr::gui::wx

namespace txcore {

class IViewExplorer;
class UserFolderConfigPanel;

class ViewsPanelConfigDialog : public korr::gui::wx::Dialog
{
public:
    ViewsPanelConfigDialog(wxWindow* parent, IViewExplorer* explorer);
    ~ViewsPanelConfigDialog() override;

    // The check boxes from the explorer's state and its catalogue's switch.
    void updateChecks();

    korr::gui::wx::CheckBox* splitViewCheck() const { return splitViewCheck_; }
    korr::gui::wx::CheckBox* userFolderOnlyCheck() const { return userFolderOnlyCheck_; }
    UserFolderConfigPanel* folderPanel() const { return folderPanel_; }
    korr::gui::wx::Button* userObjectsButton() const { return userObjectsButton_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }

private:
    IViewExplorer* explorer_;
    korr::gui::wx::CheckBox* splitViewCheck_ = nullptr;
    korr::gui::wx::CheckBox* userFolderOnlyCheck_ = nullptr;
    UserFolderConfigPanel* folderPanel_ = nullptr;
    korr::gui::wx::Button* userObjectsButton_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::SettingsPropertyList settings_;
};

} // namespace txcore
