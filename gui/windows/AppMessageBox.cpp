#include "gui/windows/AppMessageBox.h"

#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"

#include <atomic>
#include <mutex>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/utils.h>

namespace korr {
namespace {

std::mutex& lastMessageLock()
{
    static std::mutex lock;
    return lock;
}

String& lastMessageText()
{
    static String text;
    return text;
}

} // namespace

int& silentModeDepth()
{
    thread_local int depth = 0;
    return depth;
}

String lastMessage()
{
    std::lock_guard<std::mutex> guard(lastMessageLock());
    // A deep copy: the text's buffer is not shared with the stored one.
    return String(lastMessageText().wc_str());
}

void setLastMessage(const String& text)
{
    String copy(text.wc_str());
    std::lock_guard<std::mutex> guard(lastMessageLock());
    lastMessageText().swap(copy);
}

void clearLastMessage()
{
    setLastMessage(String());
}

} // namespace korr

namespace korr::gui::wx {
namespace {

String& appNameText()
{
    static String name(korr::appName);
    return name;
}

// Closes the splash and picks the parent: the given one, else the
// application's top window.
wxWindow* prepareBox(wxWindow* parent)
{
    if (App* app = App::instance()) {
        app->hideSplash();
        if (!parent)
            parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    }
    return parent;
}

wxWindow* topWindow()
{
    if (App* app = App::instance())
        app->hideSplash();
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

bool silenced(const String& message)
{
    if (silentModeDepth() == 0)
        return false;
    setLastMessage(message);
    return true;
}

} // namespace

SilentModeScope::SilentModeScope()
{
    if (silentModeDepth() == 0)
        clearLastMessage();
    ++silentModeDepth();
}

SilentModeScope::~SilentModeScope()
{
    --silentModeDepth();
}

bool SilentModeScope::active()
{
    return silentModeDepth() > 0;
}

String appName()
{
    return appNameText();
}

void setAppName(const String& name)
{
    appNameText() = name;
}

namespace {
String& appVersionText()
{
    static String version;
    return version;
}
} // namespace

String appVersion()
{
    if (appVersionText().empty()) {
        if (App* app = App::instance())
            return app->currentVersion();
    }
    return appVersionText();
}

void setAppVersion(const String& version)
{
    appVersionText() = version;
}

std::vector<ButtonDescription> themedBoxButtons(long style)
{
    struct Entry
    {
        long styleBit;
        int id;
        long defaultBit;
    };
    static constexpr Entry table[] = {
        {wxYES, wxID_YES, 0},           {wxOK, wxID_OK, 0},
        {wxNO, wxID_NO, wxNO_DEFAULT},  {wxCANCEL, wxID_CANCEL, long(wxCANCEL_DEFAULT)},
        {wxAPPLY, wxID_APPLY, 0},       {wxCLOSE, wxID_CLOSE, 0},
        {wxHELP, wxID_HELP, 0},         {wxFORWARD, wxID_FORWARD, 0},
        {wxBACKWARD, wxID_BACKWARD, 0}, {wxRESET, wxID_RESET, 0},
        {wxMORE, wxID_MORE, 0},         {wxSETUP, wxID_SETUP, 0},
    };
    std::vector<ButtonDescription> buttons;
    for (const Entry& entry : table) {
        if (!(style & entry.styleBit))
            continue;
        ButtonDescription button;
        button.id = entry.id;
        // The GUI library has no stock label for every id of the table
        // (More, Setup): those get the rule's "_".
        button.label = buttonLabel(button, true);
        button.buttonFlags = (entry.defaultBit && (style & entry.defaultBit)) ? 1 : 0;
        button.placement = ButtonDescription::kRight;
        buttons.push_back(button);
    }
    return buttons;
}

std::string themedBoxIconName(long style)
{
    if (style & wxICON_WARNING)
        return "warning.48x48.png";
    if (style & wxICON_ERROR)
        return "error.48x48.png";
    if (style & wxICON_QUESTION)
        return "question.48x48.png";
    if (style & wxICON_INFORMATION)
        return "info.48x48.png";
    if (style & wxICON_AUTH_NEEDED)
        return "lock.48x48.png";
    if (style & wxICON_NONE)
        return {};
    if (style & wxYES)
        return "question.48x48.png";
    return "info.48x48.png";
}

BoxLogLine messageBoxLogLine(long style)
{
    if (style & wxICON_ERROR)
        return {logging::Level::Error, "AppMessageBox: Error: "};
    if (style & wxICON_WARNING)
        return {logging::Level::Warning, "AppMessageBox: Warning: "};
    return {logging::Level::Info, "AppMessageBox: Message: "};
}

String customBoxTitle(const String& caption)
{
    const String name = appName();
    if (caption.IsEmpty())
        return name;
    if (caption.Find(name) != wxNOT_FOUND)
        return caption;
    return caption + " - " + name;
}

String textPromptTitle(const String& caption)
{
    if (caption.IsEmpty())
        return appName();
    return caption + " - " + appName();
}

namespace {

// The themed box itself: the caller has logged it and picked the parent.
int showThemedBox(const String& message, const Icon& icon,
                  const std::vector<ButtonDescription>& buttons, wxWindow* parent,
                  const String& caption)
{
    auto* dialog = new CustomDialog(parent, customBoxTitle(caption), message);
    dialog->useTaskLook();
    dialog->addIcon(icon);
    dialog->addButtons(buttons);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

} // namespace

int AppMessageBox(const String& message, long style, wxWindow* parent)
{
    const BoxLogLine line = messageBoxLogLine(style);
    logging::log(line.level, line.prefix, message);
    parent = prepareBox(parent);
    if (!isDarkTheme()) {
        wxMessageDialog dialog(parent, message, appName(), style);
        // Every other top-level window is disabled while the box shows.
        wxWindowDisabler disabler(parent);
        return runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    }
    const std::string iconName = themedBoxIconName(style);
    return showThemedBox(message, iconName.empty() ? Icon() : loadIcon(iconName),
                         themedBoxButtons(style), parent, appName());
}

int showError(const String& message, long style, wxWindow* parent)
{
    if (silenced(message))
        return wxID_CANCEL;
    return AppMessageBox(message, style | wxICON_ERROR, parent);
}

int appMessageBox(const String& message, long style, wxWindow* parent)
{
    return showError(message, style, parent);
}

int AppWarningMessageBox(const String& message, long style, wxWindow* parent)
{
    if (silenced(message))
        return wxID_CANCEL;
    return AppMessageBox(message, style | wxICON_WARNING, parent);
}

int AppCustomMessageBox(const String& message, const Icon& icon,
                        const std::vector<ButtonDescription>& buttons, wxWindow* parent,
                        const String& caption)
{
    logging::log(logging::Level::Info, "AppCustomMessageBox: ", caption, ": ", message);
    return showThemedBox(message, icon, buttons, prepareBox(parent), caption);
}

int AppCustomMessageBox(const String& message, int iconStyle,
                        const std::vector<ButtonDescription>& buttons)
{
    return AppCustomMessageBox(message, artIcon(iconStyle), buttons, nullptr, String());
}

int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon,
                          const std::vector<ButtonDescription>& buttons)
{
    logging::log(logging::Level::Info, "AppDetailedMessageBox: ", message);
    wxWindow* parent = topWindow();
    auto* dialog = new CustomDialog(parent, appName(), message);
    dialog->addIcon(icon);
    if (!details.IsEmpty()) {
        dialog->newContentRow(1, wxEXPAND | wxALL);
        dialog->addToRow(new RichTextEdit(dialog, details, wxTE_MULTILINE | wxTE_READONLY), 1,
                         wxEXPAND | wxALL, 5);
    }
    dialog->addButtons(buttons);
    dialog->fitOnShow = false;
    dialog->SetSize(scaleByDpi(dialog, 540, 320));
    if (parent)
        dialog->CentreOnParent(wxBOTH);
    else
        dialog->CentreOnScreen(wxBOTH);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

int AppDetailedMessageBox(const String& message, const String& details, int iconStyle,
                          const std::vector<ButtonDescription>& buttons)
{
    if ((iconStyle == wxICON_ERROR || iconStyle == wxICON_WARNING) && silenced(message))
        return wxID_CANCEL;
    return AppDetailedMessageBox(message, details, artIcon(iconStyle), buttons);
}

int AppDetailedMessageBox(const Exception& exception, int iconStyle,
                          const std::vector<ButtonDescription>& buttons)
{
    return AppDetailedMessageBox(exception.message(), exception.detail(), iconStyle, buttons);
}

namespace msgbox {

String AppGetTextFromUser(const wxString& message, const wxString& caption, const Icon& icon,
                          wxWindow* parent, const String& defaultValue)
{
    parent = prepareBox(parent);
    auto* dialog = new CustomDialog(parent, textPromptTitle(String(caption)), String(message));
    if (!icon.isEmpty())
        dialog->addIcon(icon);
    dialog->newContentRow(1, wxEXPAND | wxALL);
    auto* edit = new TextEdit(dialog, defaultValue, wxTE_PROCESS_ENTER);
    dialog->addToRow(edit, 1, wxALL, 5);
    dialog->newContentRow(0, 0);
    dialog->addRowStretch();
    dialog->newContentRow(0, 0);
    dialog->addToRow(new LabelDivider(dialog), 1, wxALL, 0);
    dialog->addButtons({{wxID_OK, String(), 1, ButtonDescription::kMiddle, {}, {}},
                        {wxID_CANCEL, String(), 0, ButtonDescription::kMiddle, {}, {}}});
    edit->returnPressed.connect(static_cast<Dialog*>(dialog), &Dialog::accept);
    // The focus and the selection once the dialog shows.
    GuardedPtr<TextEdit> watched(edit);
    MessageDelegateServer::instance().post(makeMessageDelegate([watched] {
        if (watched) {
            watched->SetFocus();
            watched->SelectAll();
        }
    }));
    String result;
    if (dialog->ShowModal() == wxID_OK)
        result = String(edit->GetValue());
    dialog->Destroy();
    return result;
}

String AppGetTextFromUser(const wxString& message, const wxString& caption, int iconStyle,
                          wxWindow* parent, const String& defaultValue)
{
    return AppGetTextFromUser(message, caption, artIcon(iconStyle), parent, defaultValue);
}

} // namespace msgbox

FileExistsPrompt::FileExistsPrompt(const String& destination_)
    : destination(destination_), keepBothPath(uniqueCopyName(destination_)), title(appName()),
      mainText(translate("The destination file already exists")), detailText(fileName(destination_))
{}

// The choices keep the values callers and stored answers know.
static_assert(wxID_REPLACE == 5039 && wxID_COPY == 5032 && wxID_IGNORE == 5117);

int FileExistsPrompt::show(wxWindow* parent)
{
    TaskDialogInfo info;
    info.title = title;
    info.heading = mainText;
    info.text = detailText;
    info.icon = dialogIcon;
    TaskDialogInfo::addButton(info.commandLinks, wxID_REPLACE,
                              translate("Replace the file in the destination"), 1, 0, replaceIcon,
                              translate("The existing file will be overwritten."));
    TaskDialogInfo::addButton(
        info.commandLinks, wxID_COPY, translate("Keep both files"), 0, 0, keepBothIcon,
        String(translate("The copied file will be called \"%0\".")).arg(fileName(keepBothPath)));
    if (allowSkip)
        TaskDialogInfo::addButton(info.commandLinks, wxID_IGNORE, translate("Skip this file"), 1, 0,
                                  skipIcon);
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, translate("Cancel"), 0,
                              ButtonDescription::kMiddle);
    auto* dialog = new TaskDialog(parent, info);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

String FileExistsPrompt::resultPath(int choice) const
{
    if (choice == wxID_COPY)
        return keepBothPath;
    if (choice == wxID_REPLACE)
        return destination;
    return String();
}

namespace {

std::atomic<unsigned>& installedFileOptions()
{
    static std::atomic<unsigned> word{kDefaultFileOptions};
    return word;
}

} // namespace

unsigned fileOptionsWord()
{
    return installedFileOptions().load();
}

FileOptionsScope::FileOptionsScope(unsigned word) : saved_(installedFileOptions().exchange(word)) {}

FileOptionsScope::~FileOptionsScope()
{
    installedFileOptions().store(saved_);
}

bool mayOverwriteFile(const String& path)
{
    return mayOverwriteFile(path, fileOptionsWord());
}

bool mayOverwriteFile(const String& path, unsigned options)
{
    if (silentModeDepth() == 0)
        return true;
    if (!pathExists(path))
        return true;
    if (!(options & OverwriteAllow)) {
        setLastMessage(translate("File already exists and overwrites are not allowed by the file "
                                 "options (OverwriteAllow == false).\n") +
                       path);
        return false;
    }
    if (options & OverwriteSilent)
        return true;
    const String question = String(translate("Save Project: Overwrite file?\n%0")).arg(path);
    if (AppMessageBox(question, wxYES | wxNO | wxICON_QUESTION, nullptr) == wxID_YES)
        return true;
    if (lastMessage().IsEmpty())
        setLastMessage(translate("User did not allow file overwrite."));
    return false;
}

} // namespace korr::gui::wx
