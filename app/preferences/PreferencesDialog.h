#pragma once
// txcore::PreferencesDialog: the modeless "Preferences" window. An icon list
// at its left chooses one of four pages: "Port" (the port settings panel),
// "General" and "Folders" (property lists of the user settings) and
// "Colours" (the theme colours and gradients). Below them "&Ok", "&Cancel"
// and "&Apply".
//
// The property pages write through: an edit sets the setting at once. What
// protects them is a memento of the settings, taken when the dialog is made,
// whenever the hidden dialog is shown again and after every apply; Cancel
// restores it (without saving) and closes. Only the Port page keeps its
// edits to itself until Apply or OK. Apply stores the Port page, tells every
// window that the settings changed, closes the open editors, saves every
// settings file and takes a new memento; "&Apply" is enabled by any change
// of the settings (from anywhere in the program) or of the Port page, and
// disabled again by apply. OK applies and closes; activating a port in the
// Port page applies, closes and connects. The close box closes without
// restoring or saving (the edits stay in effect); Escape only hides the
// dialog. Closing destroys it; its geometry is kept under
// "preferences/geometry" of the user settings when it goes. Main thread
// only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

#include <memory>

class wxButton;
class wxImageList;
class wxListCtrl;
class wxListEvent;

namespace korr {
class SettingsMemento;
class SimplePropertyPanel;
} // namespace korr

namespace korr::gui::wx {
class Button;
class PageContainer;
class SettingsChangedEvent;
} // namespace korr::gui::wx

namespace txcore {

class AppMainFrame;
class PortSettingsPanel;

class PreferencesDialog : public korr::gui::wx::Dialog
{
public:
    // The pages in list order; kKeepPage leaves the current one.
    enum Page
    {
        kPortPage = 0,
        kGeneralPage = 1,
        kFoldersPage = 2,
        kColoursPage = 3,
        kPageCount = 4,
        kKeepPage = 4,
    };
    static constexpr const wchar_t* kGeometryKey = L"preferences/geometry";
    // The unscaled size it opens with when no geometry is kept.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 640;

    // The main frame (when `parent` is one) gives the Port page its ECU and
    // connects after a port activation. A `page` that is no page (kKeepPage)
    // shows the Port page.
    PreferencesDialog(wxWindow* parent, const korr::String& title, int page);
    ~PreferencesDialog() override;

    // kKeepPage, or an index at or past the pages: nothing.
    void selectPage(int index);
    // The page that window is, as selectPage; any other window: nothing.
    void selectPageWindow(wxWindow* window);
    int currentPage() const;
    void apply();
    // "preferences/geometry": the window's geometry text (an empty text
    // changes nothing).
    korr::SettingsPropertyList getSettingsProperties();

    bool Show(bool show = true) override;
    // apply, then a close request.
    void accept() override;
    // Destroys the dialog.
    void onClose(wxCloseEvent& event) override;

    wxListCtrl* pageSelect() const { return pageSelect_; }
    korr::gui::wx::PageContainer* pages() const { return pages_; }
    PortSettingsPanel* portPage() const { return pagePortSettings_; }
    korr::SimplePropertyPanel* generalPage() const { return pageGeneral_; }
    korr::SimplePropertyPanel* folderPage() const { return pageFolderProperties_; }
    wxWindow* colourPage() const { return pageColour_; }
    // The property list of the Colours page.
    korr::SimplePropertyPanel* colourProperties() const { return colourProperties_; }
    korr::gui::wx::Button* okButton() const { return okButton_; }
    korr::gui::wx::Button* cancelButton() const { return cancelButton_; }
    korr::gui::wx::Button* applyButton() const { return applyButton_; }
    const korr::SettingsMemento* memento() const { return memento_.get(); }

private:
    class EcuState;

    void addPage(int index, const korr::String& label, wxWindow* page);
    void onPageSelected(wxListEvent& event);
    void onSettingsChanged(korr::gui::wx::SettingsChangedEvent& event);
    void onPortChanged();
    void onPortActivated();
    void onCancel(wxCommandEvent& event);
    // Closes the open in-place editor of each property list.
    void closeEditors(bool keepValues);
    void takeMemento();

    std::unique_ptr<wxImageList> imageList_;
    std::unique_ptr<EcuState> ecuState_;
    AppMainFrame* frame_ = nullptr;
    PortSettingsPanel* pagePortSettings_ = nullptr;
    korr::SimplePropertyPanel* pageGeneral_ = nullptr;
    korr::SimplePropertyPanel* pageFolderProperties_ = nullptr;
    wxWindow* pageColour_ = nullptr;
    korr::SimplePropertyPanel* colourProperties_ = nullptr;
    korr::RCPtr<korr::SettingsMemento> memento_;
    wxListCtrl* pageSelect_ = nullptr;
    korr::gui::wx::PageContainer* pages_ = nullptr;
    korr::gui::wx::Button* okButton_ = nullptr;
    korr::gui::wx::Button* cancelButton_ = nullptr;
    korr::gui::wx::Button* applyButton_ = nullptr;
};

// Enters the dialog as the main frame's preferences window for the life of
// the answer.
[[nodiscard]] std::shared_ptr<void> registerPreferencesWindow();

} // namespace txcore
