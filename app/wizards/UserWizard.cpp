/*
 * Moves a user wizard between memory and its archive form, and opens its running and editing
 * windows. Loading from a file or text makes a new wizard in readRoot and fills it through
 * serialize; writing uses serialize too, or serializeLive when the layout is to come from an open
 * UserWizardUI. Both share transferMembers, so a member has one name and one place in the order
 * for reading and writing. Content the wizard does not know is set aside when text is loaded and
 * put back on writing. showWindow looks for an open window before it makes another.
 */
#include "app/wizards/UserWizard.h"

#include "app/wizards/IUserWizardHost.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/xml/Dom.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <exception>
#include <initializer_list>
#include <string>

namespace txcore {

using korr::String;

namespace {

// Paired by index with the flags array in transferMembers: both need the same length and order, or
// a flag is stored under another flag's name.
const wchar_t* const kShowFlags[] = {
    L"show_in_menu",      L"show_steps_sidebar", L"allow_step_select",  L"show_button_strip",
    L"show_back_button",  L"show_next_button",   L"show_finish_button", L"show_cancel_button",
    L"show_help_button",  L"show_custom_button",
};

// Must match the attributes transferMembers handles, the show flags included. A name transferred
// but missing here would also be kept as unknown content and written a second time; a name listed
// here but not transferred would be lost on loading.
const std::initializer_list<const wchar_t*> kKnownAttributes = {
    L"title",          L"script_id",          L"save_geometry",
    L"show_in_menu",   L"show_steps_sidebar", L"allow_step_select",
    L"show_button_strip", L"show_back_button", L"show_next_button",
    L"show_finish_button", L"show_cancel_button", L"show_help_button",
    L"show_custom_button", L"finish_text",    L"custom_button_text",
    L"custom_button_action", L"help_url",
};
const std::initializer_list<const wchar_t*> kKnownElements = {
    L"icon", L"description", L"steps", L"help_html", L"layout",
};

bool known(const std::initializer_list<const wchar_t*>& names, const String& name)
{
    for (const wchar_t* n : names)
        if (name == String(n))
            return true;
    return false;
}

// The name goes into the message as it stands in the archive, so a long layout reports "The
// wizard's layout is longer than" and the bound. Never returns, so callers need no code after it.
[[noreturn]] void refuse(const wchar_t* what, std::size_t bound)
{
    throw korr::Exception(String(korr::translate("The wizard's %0 is longer than %1 characters."))
                              .arg(String(what))
                              .arg(String::fromUtf8(std::to_string(bound))));
}

// The bound itself is still allowed; only a longer text throws.
void checkLength(const String& text, std::size_t bound, const wchar_t* what)
{
    if (text.length() > bound)
        refuse(what, bound);
}

// The bound holds for loading only: a text set in the program is written whatever its length.
void transferText(korr::Archive& archive, const wchar_t* name, String& text)
{
    if (korr::transferAttribute(archive, name, text) && archive.loading())
        checkLength(text, UserWizard::kMaxTextLength, name);
}

// Here size() counts UTF-8 bytes, so a letter such as "ü" uses up two of the bound.
void transferUtf8(korr::Archive& archive, const wchar_t* name, std::string& text)
{
    if (korr::transferAttribute(archive, name, text) && archive.loading() &&
        text.size() > UserWizard::kMaxTextLength)
        refuse(name, UserWizard::kMaxTextLength);
}

// An element whose text is one CDATA section.
void transferCDataElement(korr::Archive& archive, const wchar_t* name, String& text)
{
    korr::ArchiveElement element(name, archive);
    if (!element)
        return;
    if (archive.binary()) {
        korr::transfer(archive, text);
        return;
    }
    // Reading goes into an empty local, so the caller's text is replaced only after the length
    // check has passed. When the element is absent the early return above leaves that text as it
    // was.
    String value = archive.loading() ? String() : text;
    if (archive.beginCData()) {
        korr::transfer(archive, value);
        archive.endCData();
    } else if (archive.loading()) {
        // A text that is not in a CDATA section is accepted on reading as well.
        korr::transfer(archive, value);
    }
    if (archive.loading()) {
        checkLength(value, UserWizard::kMaxLongTextLength, name);
        text = value;
    }
}

// The wizard element's attributes and children that are not the wizard's
// own, as the XML of an element "kept"; empty when there are none.
String unknownContent(korr::Archive& archive)
{
    // The whole wizard element is taken as XML and parsed again as a separate document, so its
    // attributes and children can be listed by name and sorted into known and unknown.
    korr::KeptElement whole(true);
    whole.read(archive);
    if (whole.empty())
        return {};
    korr::ArchiveXml source(korr::ArchiveRead);
    source.readFromString(whole.xml());
    const korr::DomElement* root = source.dom().rootElement();
    if (!root)
        return {};
    korr::ArchiveXml kept(korr::ArchiveWrite);
    // Needed because "kept" is written in either case: without the flag, a wizard with nothing
    // unknown would carry an empty element instead of an empty string. For a wizard with a title
    // and an attribute "colour", only "colour" ends up in "kept" and the flag is set.
    bool any = false;
    {
        korr::ArchiveElement top(L"kept", kept);
        for (const korr::DomAttribute& attribute : root->attributes())
            if (!known(kKnownAttributes, attribute.name)) {
                korr::ArchiveAttribute a(attribute.name.wc_str(), kept);
                kept.writeText(attribute.value);
                any = true;
            }
        // Only child elements are carried over; comments and loose text between them are not.
        for (const korr::DomNode* child = root->firstChild(); child; child = child->nextSibling())
            if (const korr::DomElement* element = child->asElement();
                element && !known(kKnownElements, element->name())) {
                element->serialize(kept);
                any = true;
            }
    }
    if (!any)
        return {};
    String text;
    kept.writeToString(text, false);
    checkLength(text, UserWizard::kMaxLayoutLength, L"unknown content");
    return text;
}

// Writes into the element that is open in the archive, here the wizard's own. The "kept" wrapper
// is only a container and is not written itself, so the content returns to the level it was read
// from.
void writeUnknownContent(korr::Archive& archive, const String& xml)
{
    if (xml.empty())
        return;
    korr::ArchiveXml source(korr::ArchiveRead);
    source.readFromString(xml);
    const korr::DomElement* root = source.dom().rootElement();
    if (!root)
        return;
    for (const korr::DomAttribute& attribute : root->attributes()) {
        korr::ArchiveAttribute a(attribute.name.wc_str(), archive);
        if (a)
            archive.writeText(attribute.value);
    }
    for (const korr::DomNode* child = root->firstChild(); child; child = child->nextSibling())
        if (const korr::DomElement* element = child->asElement())
            element->serialize(archive);
}

// The source is used only for the message: loadText passes "The text", which gives "The text is
// not a wizard file." If serialize throws, the half-filled wizard goes away with its shared
// pointer and the caller never sees it.
std::shared_ptr<UserWizard> readRoot(korr::ArchiveXml& archive, const String& source)
{
    korr::ArchiveElement root(L"wizard", archive);
    if (!root)
        throw korr::Exception(String(korr::translate("%0 is not a wizard file.")).arg(source));
    auto wizard = std::make_shared<UserWizard>();
    wizard->serialize(archive, true);
    return wizard;
}

} // namespace

UserWizard::UserWizard() : icon(korr::gui::wx::loadIconOrNone("windows.png")) {}

// The shared-pointer base starts fresh, so the copy does not share the owners of the other wizard.
// It needs a shared pointer of its own before showWindow can open a window for it.
UserWizard::UserWizard(const UserWizard& other) : std::enable_shared_from_this<UserWizard>()
{
    *this = other;
}

// Written out member by member because the window members must not be copied. A member added to
// the class has to be added here as well, or copies silently keep their old value for it.
UserWizard& UserWizard::operator=(const UserWizard& other)
{
    if (this == &other)
        return *this;
    title = other.title;
    script_id = other.script_id;
    description = other.description;
    icon = other.icon;
    icon_name = other.icon_name;
    show_in_menu = other.show_in_menu;
    show_steps_sidebar = other.show_steps_sidebar;
    allow_step_select = other.allow_step_select;
    show_button_strip = other.show_button_strip;
    show_back_button = other.show_back_button;
    show_next_button = other.show_next_button;
    show_finish_button = other.show_finish_button;
    show_cancel_button = other.show_cancel_button;
    show_help_button = other.show_help_button;
    show_custom_button = other.show_custom_button;
    custom_button_text = other.custom_button_text;
    custom_button_action = other.custom_button_action;
    finish_text = other.finish_text;
    help_url = other.help_url;
    help_html = other.help_html;
    steps.assign(other.steps);
    save_geometry = other.save_geometry;
    layout_ = other.layout_;
    unknownXml_ = other.unknownXml_;
    // The windows stay with the wizard they were opened for.
    return *this;
}

// The default is translated at each call and finish_text stays empty, so a saved wizard is not
// tied to the language it was made in. The "&" marks the keyboard shortcut letter.
String UserWizard::finishCaption() const
{
    return finish_text.empty() ? String(korr::translate("&Finish")) : finish_text;
}

String UserWizard::customCaption() const
{
    return custom_button_text.empty() ? String(korr::translate("&Custom")) : custom_button_text;
}

namespace {

// The members up to and including "help_html", in the archive's order.
void transferMembers(korr::Archive& archive, UserWizard& w, bool fromOutside)
{
    // The layout is not among these members, since serialize takes it from layout_ and
    // serializeLive from the open window.
    transferText(archive, L"title", w.title);
    transferUtf8(archive, L"script_id", w.script_id);
    korr::transferAttribute(archive, L"save_geometry", w.save_geometry);
    {
        korr::ArchiveElement element(L"icon", archive);
        if (element) {
            if (fromOutside)
                w.icon.serialize(archive, {});
            else
                w.icon.serialize(archive);
        }
    }
    transferCDataElement(archive, L"description", w.description);
    bool* flags[] = {&w.show_in_menu,       &w.show_steps_sidebar, &w.allow_step_select,
                     &w.show_button_strip,  &w.show_back_button,   &w.show_next_button,
                     &w.show_finish_button, &w.show_cancel_button, &w.show_help_button,
                     &w.show_custom_button};
    for (std::size_t i = 0; i < std::size(flags); ++i)
        korr::transferAttribute(archive, kShowFlags[i], *flags[i]);
    transferText(archive, L"finish_text", w.finish_text);
    transferText(archive, L"custom_button_text", w.custom_button_text);
    transferText(archive, L"custom_button_action", w.custom_button_action);
    {
        korr::ArchiveElement element(L"steps", archive);
        // When loading, a missing element means no steps: the list is cleared so that a wizard
        // loaded a second time does not keep its earlier ones.
        if (element)
            w.steps.serialize(archive, UserWizard::kMaxSteps, UserWizard::kMaxTextLength);
        else if (archive.loading())
            w.steps.clear();
    }
    transferText(archive, L"help_url", w.help_url);
    transferCDataElement(archive, L"help_html", w.help_html);
}

} // namespace

// Loading fills the members one after another and can throw midway on a text over its bound, which
// leaves this wizard partly changed. readRoot avoids that by loading into a new one.
void UserWizard::serialize(korr::Archive& archive, bool fromOutside)
{
    if (archive.loading()) {
        // Replaced on each load, so nothing unknown survives from an earlier one. Only text
        // archives are searched; after a binary load it is empty.
        unknownXml_ = archive.isText() ? unknownContent(archive) : String();
        // Cleared first because an archive without a "layout" element would otherwise leave the
        // previous layout in place.
        layout_.clear();
    }
    transferMembers(archive, *this, fromOutside);
    {
        korr::ArchiveElement element(L"layout", archive);
        if (element) {
            if (archive.loading()) {
                layout_.read(archive);
                if (layout_.xml().length() > kMaxLayoutLength) {
                    // The layout has already been read when its length is known, so it is dropped
                    // before the throw and the oversized text does not stay in the wizard.
                    layout_.clear();
                    refuse(L"layout", kMaxLayoutLength);
                }
            } else {
                layout_.write(archive);
            }
        }
    }
    if (!archive.loading())
        writeUnknownContent(archive, unknownXml_);
}

// Writes the layout as it now stands in the open window and leaves layout_ untouched; storeLayout
// is the method that updates it. When loading, the window plays no part and serialize does the
// work.
void UserWizard::serializeLive(korr::Archive& archive, UserWizardUI& ui)
{
    if (archive.loading()) {
        serialize(archive);
        return;
    }
    transferMembers(archive, *this, false);
    {
        korr::ArchiveElement element(L"layout", archive);
        if (element)
            ui.writeLayout(archive);
    }
    writeUnknownContent(archive, unknownXml_);
}

// The window can write its layout to an archive and layout_ can read itself from one, so the
// layout travels through a text: written under a "layout" root, parsed again, and read while that
// root is open.
void UserWizard::storeLayout(UserWizardUI& ui)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"layout", archive);
        ui.writeLayout(archive);
    }
    String text;
    archive.writeToString(text, false);
    korr::ArchiveXml source(korr::ArchiveRead);
    source.readFromString(text);
    korr::ArchiveElement root(L"layout", source);
    layout_.read(source);
}

std::shared_ptr<UserWizard> UserWizard::loadFile(const String& path)
{
    korr::ArchiveXml archive(path, korr::ArchiveRead);
    return readRoot(archive, path);
}

std::shared_ptr<UserWizard> UserWizard::loadText(const String& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    return readRoot(archive, String(L"The text"));
}

// With a window the text holds the layout shown there; with null it holds the stored layout_.
String UserWizard::fileText(UserWizardUI* ui)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"wizard", archive);
        if (ui)
            serializeLive(archive, *ui);
        else
            serialize(archive);
    }
    String text;
    archive.writeToString(text, true);
    return text;
}

void UserWizard::saveFile(const String& path, UserWizardUI& ui)
{
    // The archive writes a temporary file beside the target and renames it
    // over the target only once it is complete and flushed: any failure
    // leaves the old file whole.
    const auto failed = [&path] {
        return korr::Exception(String(korr::translate("Failed to overwrite %0")).arg(path));
    };
    std::unique_ptr<korr::ArchiveXml> archive;
    try {
        archive = std::make_unique<korr::ArchiveXml>(path, korr::ArchiveWrite);
    } catch (const korr::Exception&) {
        throw failed();
    }
    {
        // The block closes the wizard element before commit, so the file is complete when it
        // replaces the old one. An exception from serializeLive passes through unchanged and
        // commit is not reached.
        korr::ArchiveElement root(L"wizard", *archive);
        serializeLive(*archive, ui);
    }
    try {
        archive->commit();
    } catch (const korr::Exception&) {
        throw failed();
    }
}

// Returns true when the export failed, false when it succeeded. Every exception ends here as a
// message box over parent, so callers need no handler for a failed save.
bool UserWizard::exportTo(wxWindow* parent, const String& path, UserWizardUI& ui)
{
    String message;
    try {
        saveFile(path, ui);
        return false;
    } catch (const korr::Exception& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = String::fromUtf8(error.what());
    } catch (...) {
        message = String(korr::translate("Unspecified Exception"));
    }
    korr::gui::wx::showError(message, wxOK | wxICON_ERROR, parent);
    return true;
}

// RunInView and RunInDialog share runWindow_, while editing has its own, so a wizard can be run
// and edited at the same time. The cast gives null when there is no window or it is not a
// UserWizardDialog.
UserWizardDialog* UserWizard::window(UserWizardMode mode) const
{
    wxWindow* w = mode == UserWizardMode::EditInDialog ? editWindow_.get() : runWindow_.get();
    return dynamic_cast<UserWizardDialog*>(w);
}

UserWizardDialog* UserWizard::showWindow(UserWizardMode mode)
{
    // A window opened from here is always a dialog, so the view mode is turned into the dialog
    // mode before it reaches the lookup and UserWizardDialog::open.
    if (mode == UserWizardMode::RunInView)
        mode = UserWizardMode::RunInDialog;
    if (UserWizardDialog* open = window(mode)) {
        open->Raise();
        // The toolkit's request handles pending window events first and fails
        // without a running event loop (before the main loop, in tests).
        if (wxEventLoopBase::GetActive())
            open->RequestUserAttention(wxUSER_ATTENTION_INFO);
        return open;
    }
    // Raises std::bad_weak_ptr for a wizard no shared pointer holds.
    std::shared_ptr<UserWizard> self = shared_from_this();
    IUserWizardHost* host = userWizardHost();
    // Without a host the dialog is opened with no parent.
    wxWindow* parent = host ? host->parentWindow() : nullptr;
    auto* dialog = UserWizardDialog::open(parent, self, mode);
    // Remembered so that the next call in this mode finds the dialog through window() and raises
    // it instead of opening a second one.
    if (mode == UserWizardMode::EditInDialog)
        editWindow_ = dialog;
    else
        runWindow_ = dialog;
    return dialog;
}

void UserWizard::run()
{
    showWindow(UserWizardMode::RunInDialog);
}

void UserWizard::edit()
{
    showWindow(UserWizardMode::EditInDialog);
}

String UserWizard::fileExtension()
{
    return String(L"korrwizard");
}

// The extension has no dot, so the pattern supplies it. It is filled in twice, for the label and
// for the mask: "Wizards (*.korrwizard)|*.korrwizard".
String UserWizard::fileFilter()
{
    return String(korr::translate("Wizards (*.%0)|*.%1")).arg(fileExtension()).arg(fileExtension());
}

} // namespace txcore
