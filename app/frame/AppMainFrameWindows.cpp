// The main frame's help, update and theme commands, its status messages,
// the modeless windows and modal dialogs its commands open, the preferences
// and the bookkeeping around its pop-up menus.
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameAspects.h"
#include "app/frame/FrameConversion.h"
#include "app/frame/FrameFind.h"

#include "app/help/ContextHelp.h"
#include "app/object_views/HoldModeDialog.h"
#include "app/settings/IColourTables.h"
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/App.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "platform/folders/KnownFolders.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include <map>
#include <string>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

bool helpFileExists(const wxString& path)
{
    return !path.empty() && wxFileName::FileExists(path);
}

} // namespace

// ---- Help ----

korr::String AppMainFrame::findHelpIndex(const korr::String& programFolder,
                                         const korr::String& programName)
{
    if (programFolder.empty())
        return korr::String();
    wxFileName beside = wxFileName::DirName(wxString(programFolder));
    beside.AppendDir("help");
    beside.SetFullName("index.html");
    if (helpFileExists(beside.GetFullPath()))
        return korr::String(beside.GetFullPath());
    // An installed program: <prefix>/bin/<program> and
    // <prefix>/share/<program>/help.
    if (programName.empty())
        return korr::String();
    wxFileName shared = wxFileName::DirName(wxString(programFolder));
    if (shared.GetDirCount() == 0)
        return korr::String();
    shared.RemoveLastDir();
    shared.AppendDir("share");
    shared.AppendDir(wxString(programName));
    shared.AppendDir("help");
    shared.SetFullName("index.html");
    if (helpFileExists(shared.GetFullPath()))
        return korr::String(shared.GetFullPath());
    return korr::String();
}

korr::String AppMainFrame::helpIndexPath() const
{
    if (services_.helpIndexPath)
        return services_.helpIndexPath();
    const wxFileName program(wxString::FromUTF8(korr::platform::executablePath()));
    return findHelpIndex(korr::applicationFolder(), korr::String(program.GetName()));
}

bool AppMainFrame::openHelp()
{
    const korr::String index = helpIndexPath();
    if (index.empty() || !helpFileExists(wxString(index))) {
        gw::showError(korr::translate(korr::String("Help file not found.")), wxOK, this);
        return false;
    }
    return services_.openInShell ? services_.openInShell(index) : korr::openInShell(index);
}

bool AppMainFrame::openHelpTopic(int topic)
{
    const korr::String index = helpIndexPath();
    wxString page;
    if (!index.empty())
        page = wxFileName(wxString(index)).GetPath() + wxString(korr::helpTopicPage(topic));
    if (!helpFileExists(page)) {
        gw::showError(korr::translate(korr::String("Help file not found.")), wxOK, this);
        return false;
    }
    const korr::String path(page);
    const bool opened =
        services_.openInShell ? services_.openInShell(path) : korr::openInShell(path);
    if (!opened) {
        gw::showError(korr::translate(korr::String("Could not open help file.")), wxOK, this);
        return false;
    }
    return true;
}

// ---- Updates ----

void AppMainFrame::onCheckForUpdate()
{
    korr::logging::logInfo("AppMainFrame::onCheckForUpdate");
    if (services_.checkForUpdates)
        services_.checkForUpdates();
    else if (gw::App* app = gw::App::instance())
        app->checkForUpdates();
}

void AppMainFrame::onCheckForUpdateTest()
{
    korr::logging::logInfo("AppMainFrame::onCheckForUpdateTest");
    if (services_.checkForUpdatesTest)
        services_.checkForUpdatesTest();
    else if (gw::App* app = gw::App::instance())
        app->checkForUpdatesTest();
}

void AppMainFrame::onUpdateUseBetaChannel(bool checked)
{
    if (checked && layoutReady_) {
        const int answer = gw::AppMessageBox(
            korr::translate(korr::String(
                "Warning: The Beta channel releases can be unstable.\n\nBeta releases have "
                "undergone less testing than public releases.\n\nContinue?")),
            wxYES_NO | wxICON_QUESTION, nullptr);
        if (answer != wxID_YES) {
            if (actions_)
                AppActions::setChecked(actions_->find(cmd::updateUseBetaChannel), false);
            return;
        }
    }
    const korr::String key("update_use_beta_channel");
    if (services_.userSettings.value(key, korr::Variant(false)).toBool() == checked)
        return;
    // Start-up follows the store's changes and checks the new channel once.
    services_.userSettings.setValue(key, korr::Variant(checked));
}

// ---- Theme ----

void AppMainFrame::onDarkMode()
{
    const korr::String question =
        korr::translate(korr::String("Changing the theme will reset your colour settings and "
                                     "restart %0\n\nContinue?"))
            .arg(productName());
    if (gw::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return;
    korr::ThemeSettings().setDark(!gw::isDarkTheme());
    if (korr::IColourTables* colours = services_.userSettings.colourTables())
        colours->resetToDefaults();
    services_.userSettings.save();
    // The frame closes as usual; a Cancel at the save question keeps the
    // program running with the new theme stored for the next start.
    if (wxTheApp && wxTheApp->GetTopWindow() != this)
        wxTheApp->SetTopWindow(this);
    gw::restartApplication();
}

// ---- Status messages ----

void AppMainFrame::addStatusMessage(const korr::String& text, int kind, bool show)
{
    if (!wxThread::IsMain()) {
        // Only the main thread may look at the frame: the delegate finds
        // it again there (it may be gone by then).
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate(
            [](const korr::String& message, int messageKind, bool shown) {
                if (AppMainFrame* frame = AppMainFrame::instance(); frame && !frame->tornDown_)
                    frame->addStatusMessage(message, messageKind, shown);
            },
            text, kind, show));
        return;
    }
    if (show && !toolPanel(cmd::ecuStatus.id()))
        (void)showStatusPanel();
    if (EcuMediator* ecuMediator = mediator())
        ecuMediator->statusMessages().addMessage(text, kind);
}

// ---- Modeless windows ----

namespace {

struct WindowEntry
{
    AppMainFrame::SecondCall second;
    AppMainFrame::WindowMaker make;
};

std::map<std::string, WindowEntry, std::less<>>& windowMakers()
{
    static std::map<std::string, WindowEntry, std::less<>> makers;
    return makers;
}

} // namespace

void AppMainFrame::registerWindow(CommandId command, SecondCall second, WindowMaker make)
{
    if (make)
        windowMakers()[std::string(command.id())] = WindowEntry{second, std::move(make)};
    else
        windowMakers().erase(std::string(command.id()));
}

bool AppMainFrame::hasWindow(CommandId command)
{
    return windowMakers().count(command.id()) != 0;
}

wxTopLevelWindow* AppMainFrame::commandWindow(CommandId command) const
{
    const auto found = commandWindows_.find(command.id());
    wxTopLevelWindow* window = found == commandWindows_.end() ? nullptr : found->second.get();
    // A window on its way out is no longer open.
    return window && !window->IsBeingDeleted() && !wxPendingDelete.Member(window) ? window
                                                                                  : nullptr;
}

wxTopLevelWindow* AppMainFrame::showCommandWindow(CommandId command)
{
    const auto entry = windowMakers().find(command.id());
    if (entry == windowMakers().end())
        return nullptr;
    const SecondCall second = entry->second.second;
    if (wxTopLevelWindow* open = commandWindow(command)) {
        if (second != SecondCall::Recreate) {
            open->Show();
            if (second == SecondCall::SingleFlashed) {
                open->Raise();
                open->RequestUserAttention();
            }
            open->SetFocus();
            return open;
        }
        commandWindows_.erase(commandWindows_.find(command.id()));
        open->Destroy();
    }
    // The maker is copied: it may register windows itself.
    const WindowMaker make = entry->second.make;
    wxTopLevelWindow* window = make(*this);
    if (!window)
        return nullptr;
    commandWindows_[std::string(command.id())] = window;
    window->Show();
    window->Raise();
    window->SetFocus();
    return window;
}

// ---- Modal dialogs ----

namespace {

std::map<std::string, AppMainFrame::DialogMaker, std::less<>>& dialogMakers()
{
    static std::map<std::string, AppMainFrame::DialogMaker, std::less<>> makers;
    return makers;
}

} // namespace

void AppMainFrame::registerDialog(CommandId command, DialogMaker make)
{
    if (make)
        dialogMakers()[std::string(command.id())] = std::move(make);
    else
        dialogMakers().erase(std::string(command.id()));
}

void AppMainFrame::registerFrameDialogs()
{
    registerDialog(cmd::holdMode,
                   [](AppMainFrame& frame) { return new korr::HoldModeDialog(&frame); });
    registerAspectWindows();
    registerConversionDialogs();
    registerFindWindow();
}

bool AppMainFrame::hasDialog(CommandId command)
{
    return dialogMakers().count(command.id()) != 0;
}

int AppMainFrame::runCommandDialog(CommandId command)
{
    const auto found = dialogMakers().find(command.id());
    if (found == dialogMakers().end())
        return wxID_NONE;
    const DialogMaker make = found->second;
    wxDialog* dialog = make(*this);
    if (!dialog)
        return wxID_NONE;
    const int answer = gw::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    dialog->Destroy();
    return answer;
}

// ---- Preferences ----

namespace {

AppMainFrame::PreferencesWindow& preferencesWindow()
{
    static AppMainFrame::PreferencesWindow window;
    return window;
}

} // namespace

void AppMainFrame::registerPreferences(PreferencesWindow window)
{
    preferencesWindow() = std::move(window);
}

bool AppMainFrame::hasPreferences()
{
    return bool(preferencesWindow().make);
}

wxTopLevelWindow* AppMainFrame::showPreferences(int page)
{
    const PreferencesWindow& entry = preferencesWindow();
    wxTopLevelWindow* open = preferences_.get();
    if (open && (open->IsBeingDeleted() || wxPendingDelete.Member(open)))
        open = nullptr;
    if (open) {
        if (page != kKeepPage && entry.selectPage)
            entry.selectPage(*open, page);
        // Shown, raised above the windows that may hide it, and focused.
        open->Show();
        open->Raise();
        open->SetFocus();
        return open;
    }
    if (!entry.make)
        return nullptr;
    wxTopLevelWindow* window =
        entry.make(*this, korr::translate(korr::String("Preferences")), page);
    if (!window)
        return nullptr;
    preferences_ = window;
    window->Show();
    window->Raise();
    return window;
}

// ---- Pop-up menus ----

int AppMainFrame::popUpMenu(wxMenu& menu, const wxPoint& at)
{
    gw::ActionHandler& registry = gw::ActionHandler::instance();
    registry.resetMenuSelection();
    if (services_.showPopUpMenu)
        services_.showPopUpMenu(*this, menu, at);
    else
        (void)PopupMenu(&menu, at);
    registry.forgetMenu(&menu);
    // -1 is no choice; the commands' ids are the GUI library's own, which
    // are negative.
    const int chosen = registry.lastDispatchedId();
    if (chosen == -1 || !registry.lastDispatchHandled())
        return chosen;
    if (gw::Action* action = registry.findAction(chosen))
        if (wxWindow* owner = action->owner())
            owner->UpdateWindowUI();
    gw::ActionHandler::updateAll();
    return chosen;
}

} // namespace txcore
