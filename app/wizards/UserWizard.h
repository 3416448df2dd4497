#pragma once
// txcore::UserWizard: one user wizard: a page of views split into steps,
// the button strip under it, help and a description, and the ids by which
// scripts and actions ("wizard/" and its script id) name it and its steps.
//
// Archive form (the content of the element the wizard is in; a wizard file
// is an XML document whose root "wizard" holds the same): the attributes
// "title", "script_id", "save_geometry", the element "icon", the element
// "description" (one CDATA section), the attributes "show_in_menu",
// "show_steps_sidebar", "allow_step_select", "show_button_strip",
// "show_back_button" ... "show_custom_button", "finish_text",
// "custom_button_text", "custom_button_action", the element "steps" (an
// attribute "length" when there are steps, then one "item" per step), the
// attribute "help_url", the element "help_html" (one CDATA section) and last
// the element "layout", which this class keeps as read and writes back (the
// editor and the runner build their page from it). Booleans are "1"/"0".
// Reading leaves a member whose key is absent as it was, empties the steps
// first and drops a kept layout; the "item" elements decide the steps,
// "length" is not trusted. Attributes and child elements this class does not
// know are kept and written back after its own, so a wizard written by a
// newer program survives a round trip here.
//
// Bounds of what is read (a wizard file passes between users): at most
// kMaxSteps steps; each text attribute at most kMaxTextLength characters;
// the description and the help HTML at most kMaxLongTextLength characters;
// the kept layout and the unknown content at most kMaxLayoutLength
// characters of XML each. Beyond any of them reading raises korr::Exception
// and a file is refused whole (loadFile/loadText give no wizard).
//
// A wizard is always held by std::shared_ptr (it hands out further ones to
// its windows and to posted calls). Errors: the archive's exceptions pass
// on. Main thread only.
#include "app/wizards/UserWizardStep.h"

#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <cstddef>
#include <memory>
#include <string>

#include <wx/weakref.h>

namespace korr {
class Archive;
}

class wxWindow;

namespace txcore {

class UserWizardUI;
class UserWizardDialog;
enum class UserWizardMode : int;

class UserWizard : public std::enable_shared_from_this<UserWizard>
{
public:
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxTextLength = 4096;
    static constexpr std::size_t kMaxLongTextLength = 1u << 20;
    static constexpr std::size_t kMaxLayoutLength = 16u << 20;

    UserWizard();
    UserWizard(const UserWizard& other);
    UserWizard& operator=(const UserWizard& other);

    korr::String title;
    // UTF-8.
    std::string script_id;
    korr::String description;
    // The built-in "windows.png" for a new wizard.
    korr::gui::wx::Icon icon;
    // The icon's name as last picked in the configuration dialog; not stored.
    korr::String icon_name;
    bool show_in_menu = true;
    bool show_steps_sidebar = true;
    bool allow_step_select = false;
    bool show_button_strip = true;
    bool show_back_button = true;
    bool show_next_button = true;
    bool show_finish_button = true;
    bool show_cancel_button = true;
    bool show_help_button = false;
    bool show_custom_button = false;
    // Empty: "&Custom".
    korr::String custom_button_text;
    korr::String custom_button_action;
    // Empty: "&Finish".
    korr::String finish_text;
    korr::String help_url;
    korr::String help_html;
    UserWizardStepModel steps;
    bool save_geometry = false;

    // The captions of the two buttons whose text the wizard may set.
    korr::String finishCaption() const;
    korr::String customCaption() const;

    // The stored page layout: the content of the element "layout" as read
    // (or as storeLayout took it from an editor); none for a wizard never
    // laid out.
    bool hasLayout() const { return !layout_.empty(); }
    const korr::KeptElement& layout() const { return layout_; }
    void setLayoutXml(const korr::KeptElement& layout) { layout_ = layout; }
    void clearLayout() { layout_.clear(); }

    // The wizard's archive form (see above). `fromOutside`: the archive
    // comes from outside the program, so the icon loads no file it names.
    void serialize(korr::Archive& archive, bool fromOutside = false);
    // The same with the content of "layout" written from an open editor or
    // runner instead of the stored layout.
    void serializeLive(korr::Archive& archive, UserWizardUI& ui);
    // The editor's live layout becomes the stored one.
    void storeLayout(UserWizardUI& ui);

    // A wizard read from the root element "wizard" of a wizard file; raises
    // korr::Exception for a file that is not a wizard file or breaks a bound.
    static std::shared_ptr<UserWizard> loadFile(const korr::String& path);
    // The same from the text of such a file.
    static std::shared_ptr<UserWizard> loadText(const korr::String& xml);
    // Writes the wizard with the live layout of `ui` as a wizard file: the
    // document goes to a temporary file beside `path`, which is flushed and
    // renamed over it, so a failure leaves the old file whole. Raises
    // korr::Exception "Failed to overwrite %0" when the file cannot be
    // replaced.
    void saveFile(const korr::String& path, UserWizardUI& ui);
    // saveFile, showing a failure in a message box over `parent`; true when
    // it failed.
    bool exportTo(wxWindow* parent, const korr::String& path, UserWizardUI& ui);
    // The text saveFile writes.
    korr::String fileText(UserWizardUI* ui);

    // Opens the wizard's window of the mode (run or edit) over the host's
    // window, or raises the one that is open and asks for the user's
    // attention. Raises std::bad_weak_ptr for a wizard no shared pointer
    // holds (no window is made).
    UserWizardDialog* showWindow(UserWizardMode mode);
    void run();
    void edit();
    // The open window of the mode, or null.
    UserWizardDialog* window(UserWizardMode mode) const;

    // "korrwizard", and the file filter "Wizards (*.korrwizard)|*.korrwizard".
    static korr::String fileExtension();
    static korr::String fileFilter();

private:
    korr::KeptElement layout_{false};
    // Attributes and elements of the wizard's element this class does not
    // know, as an element "kept".
    korr::String unknownXml_;
    wxWeakRef<wxWindow> runWindow_;
    wxWeakRef<wxWindow> editWindow_;
};

} // namespace txcore
