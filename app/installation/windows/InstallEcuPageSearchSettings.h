#pragma once
// txcore::InstallEcuPageSearchSettings: the install wizard's first page:
// search the default folders or one folder, with or without its
// sub-folders. A folder typed that exists becomes the settings' last folder
// "vdf" at once (unless it names the stored one already, as the file system
// compares paths). Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/windows/Wizard.h"

namespace korr::gui::wx {
class CheckBox;
class DirBrowseEdit;
} // namespace korr::gui::wx

namespace txcore {

class InstallEcuSearchFlow;

class InstallEcuPageSearchSettings : public korr::gui::wx::WizardPage
{
public:
    explicit InstallEcuPageSearchSettings(InstallEcuSearchFlow* flow);

    InstallEcuSearchFlow* flow() const;

    // The store's folder while "Use default search paths" is ticked, else
    // the folder field's text.
    korr::String searchFolder() const;
    bool useDefaultFolders() const;
    bool recursive() const;
    void setIdentity(const vellora::EcuIdentity& identity) { identity_ = identity; }
    const vellora::EcuIdentity& identity() const { return identity_; }

    // Complete with the default folders, or with a folder that exists.
    bool isNextEnabled() override;

    korr::gui::wx::CheckBox* defaultFoldersBox() const { return useDefault_; }
    korr::gui::wx::CheckBox* subFoldersBox() const { return subFolders_; }
    korr::gui::wx::DirBrowseEdit* folderField() const { return folder_; }

private:
    void onFolderTextChanged(const korr::String& text);
    void updateEnabled();

    korr::gui::wx::CheckBox* useDefault_ = nullptr;
    korr::gui::wx::DirBrowseEdit* folder_ = nullptr;
    korr::gui::wx::CheckBox* subFolders_ = nullptr;
    vellora::EcuIdentity identity_;
};

} // namespace txcore
