#pragma once
// korr::ColourPropertyPanel: the Colours page of the preferences. A property
// list of the theme colours and gradients (the dialog fills its model with
// UserSettings::defineColourProperties) above one row of colour scheme
// controls: "Load" and "Save" at the left (import a scheme file from
// anywhere, export the current colours to one), then the label "Scheme", the
// read-only list of schemes and the add and remove buttons.
//
// The list shows the pre-installed schemes, then the user's own
// (ColourSchemes.h), each folder's files by name, equal names both listed.
// It is rebuilt when the page is made, each time it is shown or hidden (so a
// change of page rebuilds it twice) and after an operation that changed a
// scheme folder; a rebuild drops the selection. Picking a scheme loads it
// into the user settings (nothing is saved: the dialog's Apply or OK does);
// "Load" loads a file and saves the settings; neither catches a scheme that
// does not read (it changes no colour; the application reports it). "Save"
// and the add button write the current colours and gradients; a typed name
// that cannot be a file name, like any other failure to save a new scheme,
// is reported as "Failed to save colour scheme." with the reason. The remove
// button deletes a user scheme without asking and refuses a pre-installed
// one (folders compared by path as the system compares them).
//
// The settings used are UserSettings::instance and AppSettings::instance;
// "last_settings" is the import and export dialogs' starting folder. Main
// thread only.
#include "app/settings/windows/SimplePropertyPanel.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"

#include <vector>

namespace korr {

namespace gui::wx {
class BitmapButton;
class Button;
class ComboBox;
} // namespace gui::wx

class ColourPropertyPanel : public gui::wx::Panel
{
public:
    // The controls, their help ids and layout, the scheme list, then the
    // controls' signals.
    explicit ColourPropertyPanel(wxWindow* parent);
    ~ColourPropertyPanel() override;

    // Rebuilds the scheme list, then shows or hides the page.
    bool Show(bool show = true) override;

    // The property list the dialog fills and refreshes.
    SimplePropertyPanel* properties() const { return properties_; }
    gui::wx::Button* importButton() const { return importButton_; }
    gui::wx::Button* exportButton() const { return exportButton_; }
    gui::wx::BitmapButton* addSchemeButton() const { return addSchemeButton_; }
    gui::wx::BitmapButton* removeSchemeButton() const { return removeSchemeButton_; }
    gui::wx::ComboBox* schemeSelect() const { return schemeSelect_; }
    // The listed scheme files, in list order.
    const std::vector<String>& schemePaths() const { return schemePaths_; }

    // The scheme operations behind the controls.
    void refreshSchemes();
    void onSchemeSelected(int index);
    void addScheme();
    void removeScheme();
    void importColours();
    void exportColours();

    // The file chooser of "Load" (open: the file must exist) and "Save"
    // (asks before replacing a file), named "filedlg", starting in `folder`.
    // OK gives the chosen path and makes `folder` the dialog's folder;
    // anything else gives the empty path and leaves `folder` as it was.
    static String showFileDialog(wxWindow* parent, const String& title, bool open, String& folder,
                                 const String& filter);

private:
    SimplePropertyPanel* properties_ = nullptr;
    gui::wx::Button* importButton_ = nullptr;
    gui::wx::Button* exportButton_ = nullptr;
    gui::wx::BitmapButton* addSchemeButton_ = nullptr;
    gui::wx::BitmapButton* removeSchemeButton_ = nullptr;
    gui::wx::ComboBox* schemeSelect_ = nullptr;
    std::vector<String> schemePaths_;
};

} // namespace korr
