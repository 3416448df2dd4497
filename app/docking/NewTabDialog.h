#pragma once
// NewTabDialog: asks for the name and icon of a new tab and whether it goes
// before the selected tab. Titled "New Tab - " and the product name; the
// name starts as "Untitled" (selected, with the focus; Enter accepts), the
// icon as "windows.png", the check box "Insert before selected tab"
// unchecked. "Pick Icon..." runs pickTabIcon (ITabDialogHost.h) with the
// dialog's host and the current icon; a cancelled choice keeps it. Every control is bound to its
// help id ("NewTabDialog/Label", "/NameEdit", "/IconWidget", "/PickIcon",
// "/InsertBefore", "/Ok", "/Cancel"). The caller shows it modally (OK ends
// it with 5100) and destroys it. Main thread only.
#include "gui/graphics/Icon.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
class CheckBox;
class IconLabel;
class ImageWidget;
class TextEdit;
} // namespace korr::gui::wx

namespace txcore {

class ITabDialogHost;

class NewTabDialog : public korr::gui::wx::Dialog
{
public:
    // `host` (may be null) outlives the dialog.
    NewTabDialog(wxWindow* parent, ITabDialogHost* host);
    ~NewTabDialog() override;

    korr::String name() const;
    korr::gui::wx::Icon icon() const;
    bool insertBefore() const;

    // Runs the icon chooser, as the "Pick Icon..." button does.
    void pickIcon();

    korr::gui::wx::IconLabel* header() const { return header_; }
    korr::gui::wx::TextEdit* nameEdit() const { return nameEdit_; }
    korr::gui::wx::ImageWidget* iconWidget() const { return iconWidget_; }
    korr::gui::wx::Button* pickIconButton() const { return pickIconButton_; }
    korr::gui::wx::CheckBox* insertBeforeBox() const { return insertBefore_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }

private:
    ITabDialogHost* host_;
    korr::gui::wx::IconLabel* header_ = nullptr;
    korr::gui::wx::TextEdit* nameEdit_ = nullptr;
    korr::gui::wx::ImageWidget* iconWidget_ = nullptr;
    korr::gui::wx::Button* pickIconButton_ = nullptr;
    korr::gui::wx::CheckBox* insertBefore_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
};

} // namespace txcore
