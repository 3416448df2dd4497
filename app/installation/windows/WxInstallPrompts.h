#pragma once
// txcore::WxInstallPrompts: the prompts of the definition installation flow
// as windows under one parent: task dialogs (korr::gui::wx::TaskDialog with
// the named PNG icons), the file-open dialog, the modal progress of an
// installation (korr::gui::wx::ProgressDialog with its log; the copy runs on
// a background thread while a local event loop keeps the dialog alive), and
// the announcement through the application's toaster host or a simple
// toaster. The last folders are the application settings' ones.
//
// The installed-ECU picker and the definition search wizard live with their
// own windows; they make themselves known here through the two runners
// below, which the flow's prompts call (without a runner the picker is
// cancelled and no search is open or runs).
//
// Task dialogs and the wait for the user at the end of a failed
// installation run through the toolkit's modal loop (ModalLoop.h), which
// tests answer; `fileAnswer` stands in for the system's file dialog. Main
// thread only.
#include "app/installation/InstallPrompts.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>

class wxWindow;

namespace txcore {

class WxInstallPrompts : public InstallPrompts
{
public:
    explicit WxInstallPrompts(wxWindow* parent);

    // Where the A2L readings of the flow put their messages; none: the
    // trace log.
    A2lMessageSink a2lMessages;
    A2lMessageSink a2lMessageSink() override { return a2lMessages; }

    // The parent given, else the application's top window.
    wxWindow* parentWindow() const;

    korr::String appDisplayName() const override;
    korr::DialogAnswer askTask(const TaskPrompt& prompt) override;
    bool chooseFile(const FilePrompt& prompt, FileChoice& choice) override;
    korr::String lastFolder(const korr::String& key) override;
    void storeLastFolder(const korr::String& key, const korr::String& folder) override;
    std::unique_ptr<InstallProgress> openProgress() override;
    void announce(const Announcement& announcement) override;
    bool pickInstalled(const vellora::EcuIdentity* preselect,
                       vellora::InstalledEcu& chosen) override;
    bool searchFlowOpen() override;
    korr::DialogAnswer runSearchFlow(const vellora::EcuIdentity& identity, bool skipSettings,
                                     korr::String& chosenFile) override;

    // ---- Test seams ----
    // Answers the file dialog instead of showing it.
    std::function<bool(const FilePrompt& prompt, FileChoice& choice)> fileAnswer;

private:
    wxWindow* parent_;
};

// The installed-ECU picker as the flow runs it: the picker dialog under
// `parent` with `preselect` selected; on OK the selected row's file
// installed when it is not yet, and its installation in `chosen`. Start-up
// installs the program's runner through a guard it holds; without one the
// flow picks nothing.
struct InstalledEcuPickerRunnerTag;
using InstalledEcuPickerRunnerHook =
    korr::GlobalHook<InstalledEcuPickerRunnerTag,
                     bool(wxWindow* parent, const vellora::EcuIdentity* preselect,
                          vellora::InstalledEcu& chosen)>;
using InstalledEcuPickerRunner = InstalledEcuPickerRunnerHook::Value;

// The definition search wizard as the flow runs it; installed like the
// picker's runner (without one no wizard is open and a search is cancelled).
struct DefinitionSearchRunner
{
    // Whether a search wizard is open now.
    std::function<bool()> isOpen;
    // Runs the wizard for the identity under `parent` (on its search page
    // when `skipSettings`); the wizard's result, wxID_OK with the chosen
    // file.
    std::function<int(wxWindow* parent, const vellora::EcuIdentity& identity, bool skipSettings,
                      korr::String& chosenFile)>
        run;
};
struct DefinitionSearchRunnerTag;
using DefinitionSearchRunnerHook =
    korr::GlobalHook<DefinitionSearchRunnerTag, DefinitionSearchRunner>;

} // namespace txcore
