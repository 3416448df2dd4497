// The main frame's layouts: whole-layout and current-tab files, the working
// layout of each definition, the workspace file, the tab buttons and the
// layout commands.
#include "app/frame/FrameLayouts.h"

#include "app/controllers/ControllerManager.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/file_browser/InstalledLayouts.h"
#include "app/frame/AppActions.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/TabButtonSet.h"
#include "app/frame/TabButtonsDialog.h"
#include "app/layout_model/LayoutFileInfo.h"
#include "app/layout_model/LegacyTemplate.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/IWorkPage.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Table.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "gui/windows/TaskDialog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;
namespace np = korr::native_path;

namespace {

// The same file by identity (device and inode), not by name.
bool sameFile(const korr::String& a, const korr::String& b)
{
    // Both names must be existing files before they are compared. The error-code form of
    // equivalent returns false on a failure instead of throwing, so a file that cannot be examined
    // counts as a different one.
    std::error_code error;
    return np::isFile(a) && np::isFile(b) && fs::equivalent(np::toPath(a), np::toPath(b), error);
}

korr::String trimmed(const korr::String& text)
{
    return text.trimmed();
}

korr::String fileNameOf(const korr::String& path)
{
    return np::fromPath(np::toPath(path).filename());
}

// The program's version, all four parts.
korr::String fullVersionText()
{
    return korr::ModuleVersionInfo().fileVersionText();
}

// The question asked when a changed working layout would be discarded.
class StoreLayoutDialog : public wxDialog
{
public:
    StoreLayoutDialog(wxWindow* parent, const korr::String& title)
        : wxDialog(parent, wxID_ANY, title)
    {
        // The controls are children of the dialog and the sizers pass to it through
        // SetSizerAndFit, so wxWidgets deletes them with the dialog and nothing here is freed by
        // hand.
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY,
                                    korr::String(korr::translate("The tabs layout has changed.\n\n"
                                                                 "Store current layout as the "
                                                                 "default?"))),
                   0, wxALL, 12);
        // wxRB_GROUP starts a new radio group. The two buttons made after it join that group, so
        // their creation order matters: a control with the group style in between would split the
        // choice.
        ask = new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Ask")),
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        save = new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Save")));
        discard =
            new wxRadioButton(this, wxID_ANY, korr::String(korr::translate("Always Discard")));
        ask->SetValue(true);
        for (wxRadioButton* radio : {ask, save, discard})
            sizer->Add(radio, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* saveButton = new wxButton(this, wxID_YES, korr::String(korr::translate("&Save")));
        auto* discardButton =
            new wxButton(this, wxID_NO, korr::String(korr::translate("&Discard")));
        buttons->Add(saveButton, 0, wxRIGHT, 8);
        buttons->Add(discardButton);
        sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 12);
        // wxDialog does not end on Yes or No by itself, so each button closes the dialog with its
        // own id. ShowModal then returns wxID_YES or wxID_NO, and closing the window in another
        // way gives neither.
        for (int id : {wxID_YES, wxID_NO})
            Bind(
                wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);
        saveButton->SetDefault();
        SetSizerAndFit(sizer);
    }

    // Read by storeWorkingLayout after ShowModal has returned, while the dialog object still
    // exists. The choice made here sets the mode for later times; the button pressed decides only
    // about this time.
    wxRadioButton* ask;
    wxRadioButton* save;
    wxRadioButton* discard;
};

} // namespace

// helpGeneration_ keeps the working layout code from stopping for the user: while it is set,
// storeWorkingLayout asks no question, and loadWorkingLayout offers no switch, takes no installed
// default and opens no file browser.
FrameLayouts::FrameLayouts(Context context)
    : frame_(context.frame), user_(context.userSettings), helpGeneration_(context.helpGeneration),
      host_(context.host)
{}

FrameLayouts::~FrameLayouts() = default;

// Null while the frame has no document panel, so callers have to test the result.
korr::gui::wx::TabControl* FrameLayouts::tabControl()
{
    MainDocumentPanel* panel = host_.documentPanel();
    return panel ? panel->tabControl() : nullptr;
}

void FrameLayouts::chooseTabIcon(const korr::gui::wx::TabPage& page)
{
    if (MainDocumentPanel* panel = host_.documentPanel())
        panel->chooseTabIcon(page);
}

// ---- Whole-layout files ----

bool FrameLayouts::saveLayoutFile(const korr::String& path)
{
    // The session supplies the definition and the archived objects, the panel supplies the tabs.
    // Without either of them no file is opened, so an existing file at this path stays as it was.
    if (!host_.session() || !host_.documentPanel())
        return false;
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(path, korr::ArchiveWrite);
        reportWarnings(doc);
        {
            // This block ends before the commit so that the root element and the session context
            // are closed first. Committing inside it would write a document whose template element
            // is still open.
            SessionContextScope context(doc, host_.session());
            korr::ArchiveElement root(L"template", doc);
            korr::String version = fullVersionText();
            korr::transferAttribute(doc, L"txversion", version);
            std::uint64_t stamp = korr::fileTimeNow();
            korr::transferAttribute(doc, L"timestamp", stamp);
            // The transfer functions work in both directions through a reference, so a local copy
            // is handed over. On loading, the same call fills layoutFileName_ itself.
            korr::String name = layoutFileName_;
            korr::transferAttribute(doc, L"filename", name);
            vellora::Vdf* vdf = host_.session()->vdf();
            // Without a definition the identity is written as an empty JSON object, so the element
            // is there in each layout that is saved.
            korr::String identity =
                vdf ? korr::String::fromUtf8(vdf->identity().toJson()) : korr::String("{}");
            korr::transferElement(doc, L"identity", identity);
            korr::String notes = layoutNotes_;
            korr::transferElement(doc, L"notes", notes);
            // The order from here on is session, wizard tree, then tabs, and loadLayoutFiles reads
            // in the same order. A change to one side needs the same change to the other.
            host_.session()->serialize(doc);
            if (host_.wizardModel())
                serializeWizardTree(doc, *host_.wizardModel());
            host_.documentPanel()->save(doc);
        }
        doc.commit();
    } catch (const std::exception& error) {
        return layoutArchiveFailed("An error occurred whilst saving the layout.", error, true);
    }
    return true;
}

// Returns false in each case, so that a caller can report and fail in one statement. The text is
// logged as given and translated only for the box, which is why callers pass the plain message and
// not a translated one.
bool FrameLayouts::layoutArchiveFailed(const char* what, const std::exception& error, bool)
{
    korr::logging::logError(what, " ", error.what());
    gw::AppDetailedMessageBox(korr::String(korr::translate(what)),
                              korr::String::fromUtf8(error.what()), wxICON_ERROR,
                              {{wxID_OK, korr::String(korr::translate("OK"))}});
    return false;
}

// Loads the files one after another into the panel without clearing it first; callers that want to
// replace the tabs call clearPages beforehand. A path that is no file, or a file without a
// template root, is skipped and does not turn the result to false. Only an exception does, and it
// also ends the loop, so later files are not read.
bool FrameLayouts::loadLayoutFiles(const std::vector<korr::String>& paths, bool internal)
{
    if (!host_.session() || !host_.session()->ecu() || !host_.documentPanel())
        return false;
    wxBusyCursor busy;
    const auto started = std::chrono::steady_clock::now();
    // Forgotten before the first file is read, so the names of the layout that was open before do
    // not stay attached to what is loaded now.
    lastLoadedLayout_ = korr::String();
    layoutFileName_ = korr::String();
    // Shared by the success and the failure path: it takes down a loading overlay that is still
    // up, makes sure there is a tab even after a failed load, and brings the user object menu up
    // to date. The early return above does not need it, as nothing has been touched by then.
    const auto finish = [this] {
        if (host_.documentPanel()) {
            if (host_.documentPanel()->isLoadingOverlayShown())
                host_.documentPanel()->showLoadingOverlay(false);
            host_.documentPanel()->ensureOneTab();
        }
        host_.rebuildUserObjectMenu();
    };
    try {
        for (const korr::String& path : paths) {
            if (!np::isFile(path))
                continue;
            korr::ArchiveXmlDoc doc(path, korr::ArchiveRead);
            // Connected before the first element is read, so warnings raised while reading the
            // head reach the host too.
            reportWarnings(doc);
            SessionContextScope context(doc, host_.session());
            korr::ArchiveElement root(L"template", doc);
            if (!root)
                continue;
            // Version, time stamp and identity are read into locals and decide nothing here. A
            // layout written for another definition is therefore loaded like one of the current
            // definition.
            korr::String dropped;
            korr::transferAttribute(doc, L"txversion", dropped);
            std::uint64_t stamp = 0;
            korr::transferAttribute(doc, L"timestamp", stamp);
            // Brings back the name that saveLayoutFile stored. A working layout thus remembers
            // which user file it came from, although it is itself stored under a default name.
            korr::transferAttribute(doc, L"filename", layoutFileName_);
            korr::transferElement(doc, L"identity", dropped);
            // Cleared for each file, so the notes of an earlier file do not carry over to one that
            // has none. With several files the notes of the last one read remain.
            layoutNotes_ = korr::String();
            korr::transferElement(doc, L"notes", layoutNotes_);
            host_.session()->serialize(doc);
            if (host_.wizardModel())
                serializeWizardTree(doc, *host_.wizardModel());
            host_.documentPanel()->load(doc);
        }
        if (!paths.empty()) {
            // With several files the first one gives the layout its name, whatever the others are
            // called.
            lastLoadedLayout_ = paths.front();
            // A layout of the program's own folders keeps no file name.
            if (!internal) {
                // Both sides are normalized before the text comparison, so "/data/x/../y/a.qxt" is
                // seen as "/data/y/a.qxt" and is recognised as lying in "/data/y".
                const std::string first = np::toPath(paths.front()).lexically_normal().string();
                const auto inside = [&](const korr::String& folder) {
                    const std::string f = np::toPath(folder).lexically_normal().string();
                    // The folder is compared as a prefix of the path. An empty folder name would
                    // be a prefix of zero characters and match every path, so it is ruled out
                    // first.
                    return !f.empty() && first.compare(0, f.size(), f) == 0;
                };
                if (!inside(korr::userDataFolder()) &&
                    !inside(korr::commonDataPath(korr::String(), false)))
                    layoutFileName_ = paths.front();
            }
        }
        host_.updateTitle();
        host_.rebuildWizardsMenu();
        // Measured with the steady clock, so a change of the system time during the load cannot
        // distort the number shown.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (host_.mediator())
            host_.mediator()->statusMessages().add(
                korr::String(korr::translate("Tabs loaded in %0 s")).arg(seconds),
                vellora::CommsMsgInfo);
        // What was just loaded becomes the working layout of the current definition. Only when the
        // single file loaded is that working layout itself is there nothing to write. The file is
        // compared by identity, so another spelling of the same path also counts. Because of this
        // step, opening another layout overwrites the working file, and callers that want to keep
        // the old one back it up first.
        if (!(paths.size() == 1 && sameFile(paths.front(), workingLayoutPath())))
            (void)saveWorkingLayout();
        finish();
        return true;
    } catch (const std::exception& error) {
        (void)layoutArchiveFailed("An error occurred whilst loading the tabs.", error, false);
        // The pages may have been cleared by the caller and only partly filled, so the tidying up
        // runs here as well.
        finish();
        return false;
    }
}

namespace {

// The head of every layout: versions and identity.
void writeLayoutHead(korr::Archive& archive, vellora::Vdf* vdf)
{
    korr::String version = fullVersionText();
    korr::transferAttribute(archive, L"txversion", version);
    std::uint64_t stamp = korr::fileTimeNow();
    korr::transferAttribute(archive, L"timestamp", stamp);
    korr::String identity =
        vdf ? korr::String::fromUtf8(vdf->identity().toJson()) : korr::String("{}");
    korr::transferElement(archive, L"identity", identity);
}

} // namespace

// Writes a template file that loadLayoutFiles can read, holding the current page instead of the
// whole panel. The head carries no file name and no notes, so the layout's own name and notes stay
// out of it. It needs a current page; without one no file is created.
bool FrameLayouts::saveCurrentTabFile(const korr::String& path)
{
    if (!host_.session() || !host_.documentPanel() || host_.documentPanel()->currentPage().isNull())
        return false;
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(path, korr::ArchiveWrite);
        reportWarnings(doc);
        {
            SessionContextScope context(doc, host_.session());
            korr::ArchiveElement root(L"template", doc);
            writeLayoutHead(doc, host_.session()->vdf());
            host_.session()->serialize(doc);
            // The controllers go into the file between the session and the tab.
            // currentTabLayoutText leaves out both the session and the controllers.
            serializeControllers(doc, ControllerManager::instance());
            host_.documentPanel()->writeCurrentTab(doc);
        }
        // Committed after the block, once the template element is closed.
        doc.commit();
    } catch (const std::exception& error) {
        gw::showError(
            korr::String(korr::translate("An error occurred whilst saving the layout:\n\n%1"))
                .arg(korr::String::fromUtf8(error.what())),
            wxOK, &frame_);
        return false;
    }
    return true;
}

// Gives the current tab as text from a document held in memory, in the form addLayoutText takes
// back. An empty string means there was no session, panel or current page. Nothing is caught here,
// so an exception from the archive goes on to the caller.
korr::String FrameLayouts::currentTabLayoutText()
{
    if (!host_.session() || !host_.documentPanel() || host_.documentPanel()->currentPage().isNull())
        return korr::String();
    korr::ArchiveXmlDoc doc(korr::ArchiveWrite);
    reportWarnings(doc);
    {
        SessionContextScope context(doc, host_.session());
        korr::ArchiveElement root(L"template", doc);
        writeLayoutHead(doc, host_.session()->vdf());
        host_.documentPanel()->writeCurrentTab(doc);
    }
    std::string text;
    // Taken after the block above has closed the template element; earlier the text would lack its
    // end.
    doc.toText(text);
    return korr::String::fromUtf8(text);
}

// Adds the tabs of a text to those already open: the panel is not cleared, and the file name, the
// notes and the working layout stay as they are. Text without a template root gives false and no
// message, while text that cannot be read is reported in a box.
bool FrameLayouts::addLayoutText(const korr::String& text)
{
    if (!host_.session() || !host_.documentPanel() || text.empty())
        return false;
    try {
        korr::ArchiveXmlDoc doc(korr::ArchiveRead);
        reportWarnings(doc);
        doc.loadString(text);
        SessionContextScope context(doc, host_.session());
        korr::ArchiveElement root(L"template", doc);
        if (!root)
            return false;
        host_.documentPanel()->load(doc);
    } catch (const std::exception& error) {
        return layoutArchiveFailed("An error occurred whilst loading the tabs.", error, false);
    }
    return true;
}

// ---- Working layouts ----

korr::String FrameLayouts::workingLayoutPathPerVersion() const
{
    // The definition is reached through the mediator's ECU, not through the session, so a path
    // exists only while both the mediator and its ECU do.
    vellora::Vdf* vdf =
        host_.mediator() && host_.mediator()->ecu() ? host_.mediator()->ecu()->vdf() : nullptr;
    if (!vdf)
        return korr::String();
    // A definition "ACME" of version "1.2" gives "default.ACME.1.2.qxt" in the templates folder of
    // the user data. With no version the name is "default.ACME.qxt", without a dot left over.
    korr::String name = korr::String("default.") + vdf->name();
    const korr::String version = vdf->version();
    if (!version.empty())
        name += korr::String(".") + version;
    return korr::userDataPath(korr::String("templates"), true) + korr::String("/") + name +
           korr::String(".qxt");
}

// One file serves every version of a definition: "ACME" 1.2 and "ACME" 1.3 both give
// "default.ACME.qxt" in the folder the user has set. Without a definition or without such a folder
// the result is empty.
korr::String FrameLayouts::workingLayoutPathAllVersions() const
{
    vellora::Vdf* vdf =
        host_.mediator() && host_.mediator()->ecu() ? host_.mediator()->ecu()->vdf() : nullptr;
    if (!vdf)
        return korr::String();
    const korr::String folder = user_.workingLayoutsFolder();
    if (folder.empty())
        return korr::String();
    std::error_code error;
    // An error is not reported at this point. If the folder could not be made, writing the layout
    // into it fails later and is reported there, and a load finds no file.
    fs::create_directories(np::toPath(folder), error);
    return folder + korr::String("/default.") + trimmed(vdf->name()) + korr::String(".qxt");
}

// An empty path means that there is no working layout to speak of, and the callers that save or
// load test for it. The setting is read on each call, so a change takes effect with the next save
// or load.
korr::String FrameLayouts::workingLayoutPath() const
{
    return user_.workingLayoutPerVersion() ? workingLayoutPathPerVersion()
                                           : workingLayoutPathAllVersions();
}

// Writes the open tabs as the default of the current definition. Returns true only when the file
// was written; only then do the session's record and the changed flag move.
bool FrameLayouts::saveWorkingLayout()
{
    // A panel without pages is not stored, since that would replace the user's layout with an
    // empty one.
    if (host_.documentPanel() && host_.documentPanel()->pageCount() == 0)
        return false;
    const korr::String path = workingLayoutPath();
    if (path.empty() || !saveLayoutFile(path))
        return false;
    // loadWorkingLayout compares this path with the one it is about to load, to find out whether
    // the user last worked with another layout.
    if (host_.session())
        host_.session()->setLastWorkingLayout(path);
    layoutChanged_ = false;
    return true;
}

// Decides by the user's mode whether the tabs are kept before they are discarded. True means a
// file was written; false covers a refusal, an unchanged layout and a failed save alike.
bool FrameLayouts::storeWorkingLayout()
{
    if ((host_.documentPanel() && host_.documentPanel()->pageCount() == 0) || !host_.mediator() ||
        workingLayoutPath().empty())
        return false;
    const korr::TabsSaveMode mode = user_.tabsSaveMode();
    if (mode == korr::TabsSaveMode::alwaysDiscard)
        return false;
    // In this mode the layout is written even if it has not changed. The changed flag matters only
    // when the user would be asked.
    if (mode == korr::TabsSaveMode::alwaysSave)
        return saveWorkingLayout();
    if (!layoutChanged_ || helpGeneration_)
        return false;
    StoreLayoutDialog dialog(&frame_, host_.productName());
    const int answer = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    // A dialog closed without Save or Discard leaves everything as it is, and the radio button
    // chosen in it is ignored too.
    if (answer != wxID_YES && answer != wxID_NO)
        return false;
    // The radio choice is stored apart from the answer. With "Always Discard" chosen and Save
    // pressed, this layout is still written by the return below, and from the next time on nothing
    // is stored. "Always Ask" needs no branch, as the mode is left as it was.
    if (dialog.discard->GetValue())
        setAutoSaveLayoutMode(int(korr::TabsSaveMode::alwaysDiscard));
    else if (dialog.save->GetValue())
        setAutoSaveLayoutMode(int(korr::TabsSaveMode::alwaysSave));
    return answer == wxID_YES && saveWorkingLayout();
}

// Looks for the layout of the current definition in a fixed order: its working file, the
// per-version file, then the installed default. If the layout saved last is a different file, the
// user may switch to it; if nothing is found, the user picks a file or starts empty. The old tabs
// are gone by then, so callers that want to keep them call storeWorkingLayout beforehand.
bool FrameLayouts::loadWorkingLayout()
{
    if (!host_.documentPanel())
        return false;
    // The tab buttons belong to the definition as the layout does, so they are exchanged here too.
    // This comes before the path is tested, so that without a definition the old buttons and pages
    // go away as well.
    loadTabButtons();
    host_.documentPanel()->clearPages();
    korr::String path = workingLayoutPath();
    if (path.empty())
        return false;
    // With one layout for all versions in use, a file from the per-version setting still serves as
    // a start. As it is not the working file, loading it also writes the shared one, so this step
    // is needed once per definition.
    if (!np::isFile(path) && !user_.workingLayoutPerVersion())
        path = workingLayoutPathPerVersion();
    vellora::Vdf* vdf =
        host_.mediator() && host_.mediator()->ecu() ? host_.mediator()->ecu()->vdf() : nullptr;
    if (!np::isFile(path) && vdf && !helpGeneration_)
        path = installedDefaultLayoutPath(vdf->identity());
    // Tells whether one of the places above gave a file. The path may be the installed default by
    // now, so this does not mean that the user has saved a working layout.
    const bool exists = np::isFile(path);
    bool notify = false;
    korr::String lastSaved;
    if (!helpGeneration_ && host_.session()) {
        // Taken before the load. Loading a file other than the working layout ends in
        // saveWorkingLayout, which overwrites the session's value, and the notification below
        // would then offer the layout just loaded.
        lastSaved = host_.session()->lastWorkingLayout();
        // Both files exist but differ, for example "default.ACME.1.2.qxt" saved last and
        // "default.ACME.1.3.qxt" about to be loaded. Equal paths are the normal case and raise no
        // question.
        if (np::isFile(lastSaved) && exists && lastSaved != path) {
            // The dialog loads what the user chooses, so its result is returned and nothing more
            // is loaded here. In the quiet mode the load goes on as usual and the offer follows
            // afterwards as a notification.
            if (!isQuietLayoutSwitch())
                return showSwitchWorkingLayoutDialog(path, lastSaved);
            notify = true;
        } else if (np::isFile(lastSaved) && !exists) {
            // The definition's own layout is missing: the one saved last
            // for its ECU name is offered.
            if (!isQuietLayoutSwitch())
                return showSwitchWorkingLayoutDialog(path, lastSaved);
            notify = true;
        }
    }
    if (!exists && !helpGeneration_ && vdf) {
        // No layout of its own: the user picks one, or starts empty.
        LayoutFileBrowser browser(&frame_, user_,
                                  korr::String(korr::translate("Open Layout for %0"))
                                      .arg(vdf->identity().empty()
                                               ? trimmed(vdf->name())
                                               : vdf->identity().displayNameOrUnknown()),
                                  false);
        browser.setCancelLabel(korr::String(korr::translate("Use Empty Layout")));
        // A definition without an identity is described to the browser by its trimmed name and
        // version.
        browser.setEcuIdentity(
            vdf->identity().empty()
                ? vellora::EcuIdentity::legacy(trimmed(vdf->name()), trimmed(vdf->version()))
                : vdf->identity());
        // Cancel stands for the empty layout: the path becomes empty, loadWorkingLayoutFile clears
        // the panel and makes one tab, and the result is true. A chosen file that no longer exists
        // ends the same way.
        path = browser.runModal() == wxID_OK ? browser.selectedPath() : korr::String();
        const bool result = loadWorkingLayoutFile(np::isFile(path) ? path : korr::String());
        if (notify)
            switchWorkingLayoutNotification(path, lastSaved);
        return result;
    }
    const bool result = loadWorkingLayoutFile(exists ? path : korr::String());
    // Shown after the load, because its Switch button replaces the tabs; before the load the two
    // would compete for the panel.
    if (notify)
        switchWorkingLayoutNotification(path, lastSaved);
    return result;
}

// True once the user has ticked "Don't show again" in the switch dialog. The offer then comes as a
// notification after the load instead of a dialog in place of it.
bool FrameLayouts::isQuietLayoutSwitch() const
{
    return user_.switchLayoutNotification();
}

// Removes the blanks around the parts of a layout file name, for example "default.ACME .1.2.qxt"
// to "default.ACME.1.2.qxt". Up to three parts are split off from the end, each with its leading
// dot, and joined again after trimming. Dots further to the left stay inside the first part.
korr::String FrameLayouts::layoutBackupName(const korr::String& fileName)
{
    std::string rest = fileName.toUtf8();
    std::string parts[4];
    // Filled from the back: "default.ACME .1.2.qxt" gives ".qxt" at 3, ".2" at 2 and ".1" at 1,
    // with "default.ACME " left over. A name with fewer dots leaves the lower places empty, and a
    // name without a dot is left over whole.
    for (int i = 3; i >= 1; --i) {
        const std::size_t dot = rest.rfind('.');
        if (dot == std::string::npos)
            break;
        parts[i] = rest.substr(dot);
        rest.erase(dot);
    }
    parts[0] = rest;
    // Parts taken from the end: the extension is the last one found.
    std::vector<std::string> found;
    for (int i = 1; i <= 3; ++i)
        if (!parts[i].empty())
            found.push_back(parts[i]);
    std::string middle[2];
    std::string extension;
    if (!found.empty()) {
        // The extension is set aside and is the one part that is not trimmed.
        extension = found.back();
        found.pop_back();
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        middle[2 - found.size() + i] = found[i];
    const auto trim = [](const std::string& text) {
        return korr::String::fromUtf8(text).trimmed().toUtf8();
    };
    return korr::String::fromUtf8(trim(parts[0]) + trim(middle[0]) + trim(middle[1]) + extension);
}

// Copies a layout into the Backup folder under the user's documents and tells the user by a
// notification. A failure also becomes a notification and false instead of an exception, so a
// caller in the middle of a switch need not catch it.
bool FrameLayouts::backupLayout(const korr::String& path)
{
    try {
        const fs::path folder = np::toPath(korr::documentsFolder()) / "Backup";
        std::error_code error;
        fs::create_directories(folder, error);
        const korr::String name = layoutBackupName(fileNameOf(path));
        // If "default.ACME.1.2.qxt" is already there, the loop tries "default.ACME.1.2 (1).qxt",
        // then "(2)" and so on, so earlier backups are kept.
        fs::path target = folder / name.toUtf8();
        // Made unique: " (n)" after the stem.
        for (int n = 1; fs::exists(target, error); ++n)
            target = folder / (np::toPath(name).stem().string() + " (" + std::to_string(n) + ")" +
                               np::toPath(name).extension().string());
        // copy_file reports through the error code here. It is turned into an exception so that
        // this failure takes the same way to the user as the others in this block.
        if (!fs::copy_file(np::toPath(path), target, fs::copy_options::overwrite_existing, error))
            throw korr::Exception(korr::String::fromUtf8(error.message()));
        lastLayoutBackup_ = korr::String::fromUtf8(target.string());
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 3;
        notice->message =
            korr::String(korr::translate("A backup of the working layout was created"));
        // Copied for the buttons, because the member moves on with the next backup while this
        // notification may still be open and has to mean its own file.
        const korr::String backup = lastLayoutBackup_;
        // The notification can outlive this object, so the handler holds a guarded pointer and
        // tests it before use.
        korr::GuardedPtr<FrameLayouts> self(this);
        notice->buttons.push_back({korr::String(korr::translate("Explore")), korr::String(),
                                   [backup] { (void)korr::showInExplorer(backup); }, false});
        // Opening the backup also stores it as the working layout again, through the save at the
        // end of loadLayoutFiles.
        notice->buttons.push_back({korr::String(korr::translate("Revert to Backup")),
                                   korr::String(),
                                   [self, backup] {
                                       if (self)
                                           (void)self->openLayoutFile(backup);
                                   },
                                   true});
        gw::NotificationController::instance().add(notice);
        return true;
    } catch (const std::exception& error) {
        auto notice = std::make_shared<gw::Notification>();
        notice->level = 1;
        notice->message =
            korr::String(korr::translate("<b>Error saving layout backup</b><p>%0</p><p>%1</p>"))
                .arg(path)
                .arg(korr::String::fromUtf8(error.what()));
        gw::NotificationController::instance().add(notice);
        return false;
    }
}

// Stands in for the load in loadWorkingLayout, or comes later from the notification's "More
// Options...". In both cases it carries out the choice itself. The result tells whether a layout
// was loaded here, so a choice that hands over to the file browser returns false.
bool FrameLayouts::showSwitchWorkingLayoutDialog(const korr::String& workingPath,
                                                 const korr::String& lastSaved)
{
    LayoutFileInfo last(lastSaved);
    try {
        last.read();
    } catch (const std::exception&) {
        // The name the path gives.
    }
    vellora::Vdf* vdf = host_.session() ? host_.session()->vdf() : nullptr;
    const korr::String ecuName = vdf ? vdf->name().trimmed() : korr::String();
    // Tested anew instead of being passed in, as time may have gone by between the notification
    // and the click.
    const bool exists = np::isFile(workingPath);
    // Kept from before the dialog, because the check box overwrites the setting as soon as the
    // dialog ends. The old value tells whether a layout has already been loaded, which the Cancel
    // case below depends on.
    const bool quietBefore = isQuietLayoutSwitch();
    korr::String text = korr::String(korr::translate("Loading layout for: %0\n")).arg(ecuName);
    if (exists)
        text += korr::String(korr::translate("There is a working layout for \"%0\" but the last "
                                             "saved working layout was for \"%1\"."))
                    .arg(ecuName)
                    .arg(last.ecuDisplayName()) +
                korr::String(korr::translate("\n\n%0 can be configured to use a single working "
                                             "layout per ECU type (all versions) in General "
                                             "Preferences."))
                    .arg(host_.productName());
    else
        text += korr::String(korr::translate("Working layout for %0 was not found.")).arg(ecuName);
    enum
    {
        kUseLast = 5201,
        kUseOld = 5202,
        kSelect = 5203
    };
    // The image is looked up before it is loaded, so a missing picture gives an empty icon and the
    // dialog still opens.
    const auto icon = [](const char* name) {
        return gw::findImageEntry("png", name, 100) ? gw::loadIcon(name) : gw::Icon();
    };
    gw::TaskDialogInfo info;
    info.title = host_.productName();
    info.icon = icon("tab.48x48.png");
    info.heading = korr::String(korr::translate("Switch to last saved working layout?"));
    info.text = text;
    gw::TaskDialogInfo::addButton(
        info.commandLinks, kUseLast,
        korr::String(korr::translate("Use last saved working layout (%0)"))
            .arg(last.ecuDisplayName()),
        0, 0, icon("swap-horiz.png"),
        exists ? korr::String(korr::translate("A backup of the working layout for \"%0\" will be "
                                              "created."))
                     .arg(ecuName)
               : korr::String());
    // Offered only where the file exists and has not been loaded yet. In the quiet mode the
    // notification follows the load, so the old layout is already on screen.
    if (exists && !quietBefore)
        gw::TaskDialogInfo::addButton(
            info.commandLinks, kUseOld,
            korr::String(korr::translate("Use old working layout for %0")).arg(ecuName), 0, 0,
            icon("history.png"), korr::String(korr::translate("Load the existing layout")));
    gw::TaskDialogInfo::addButton(
        info.commandLinks, kSelect,
        korr::String(korr::translate("Select a Layout for %0")).arg(ecuName), 0, 0,
        icon("folder-open.png"),
        korr::String(korr::translate("Browse for an alternative layout file.")));
    gw::TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::String());
    info.verificationText = korr::String(korr::translate("Don't show again"));
    info.verificationTip =
        korr::String(korr::translate("In future, a less intrusive notification will be shown."));
    info.verificationChecked = quietBefore;
    int answer = wxID_CANCEL;
    {
        // The block destroys the dialog before a layout is loaded or another dialog opens. The
        // check box is stored whatever the answer was, Cancel included.
        gw::TaskDialog dialog(&frame_, info);
        answer = dialog.ShowModal();
        user_.setSwitchLayoutNotification(dialog.isVerificationChecked());
    }
    switch (answer) {
    case kUseLast:
        // The backup must come before the load. Loading the layout saved last ends with storing it
        // as the working layout of this definition, which overwrites this very file.
        if (exists)
            (void)backupLayout(workingPath);
        return loadWorkingLayoutFile(lastSaved);
    case kUseOld:
        return loadWorkingLayoutFile(workingPath);
    case kSelect:
        // The browser command loads the chosen file by itself and reports nothing back. If the
        // user cancels there, the panel stays as it is now.
        onOpenLayout();
        return false;
    default:
        // Standing in for the load, the dialog's Cancel loads the definition's
        // own layout; from the notification (after that load) it loads
        // nothing.
        if (!quietBefore)
            return loadWorkingLayoutFile(exists ? workingPath : korr::String());
        return false;
    }
}

void FrameLayouts::switchWorkingLayoutNotification(const korr::String& workingPath,
                                                   const korr::String& lastSaved)
{
    gw::NotificationController& notices = gw::NotificationController::instance();
    // Only one such offer is kept. An older one would still hold the paths of the definition that
    // was loaded before.
    if (gw::NotificationPtr old = notices.find("switch_working_layout"))
        notices.remove(old);
    auto notice = std::make_shared<gw::Notification>();
    notice->id = "switch_working_layout";
    LayoutFileInfo last(lastSaved);
    try {
        // If the file cannot be read, the catch below turns the notice into an error message. The
        // read comes before the buttons are added, so that message has no Switch button.
        last.read();
        notice->level = 3;
        notice->message = korr::String(korr::translate("<b>Switch to Last Saved Working "
                                                       "Layout?</b><br/><p>Last saved layout: "
                                                       "%0</p>"))
                              .arg(last.ecuDisplayName());
        korr::GuardedPtr<FrameLayouts> self(this);
        // The paths are captured by value, as the handler runs long after this call has returned.
        // In it the backup goes first, because opening the other layout overwrites the working
        // file.
        notice->buttons.push_back({korr::String(korr::translate("Switch")), korr::String(),
                                   [self, workingPath, lastSaved] {
                                       if (!self)
                                           return;
                                       (void)self->backupLayout(workingPath);
                                       (void)self->openLayoutFile(lastSaved);
                                   },
                                   true});
        notice->buttons.push_back({korr::String(korr::translate("More Options...")), korr::String(),
                                   [self, workingPath, lastSaved] {
                                       if (self)
                                           (void)self->showSwitchWorkingLayoutDialog(workingPath,
                                                                                     lastSaved);
                                   },
                                   false});
    } catch (const std::exception& error) {
        notice->level = 2;
        notice->message =
            korr::String(korr::translate("<b>Error Loading Layout Information</b><br/><p>%0</p>"))
                .arg(korr::String::fromUtf8(error.what()));
    }
    notices.add(notice);
}

// Replaces all tabs with the layout of one file. An empty path is a valid request for an empty
// layout: the panel is cleared, gets one tab, and the result is true.
bool FrameLayouts::loadWorkingLayoutFile(const korr::String& path)
{
    if (!host_.documentPanel())
        return false;
    bool result = true;
    {
        // Holds back painting while the pages go and come, so the user does not see the empty
        // panel in between. It is released at the end of this block.
        wxWindowUpdateLocker hold(host_.documentPanel());
        host_.documentPanel()->clearPages();
        if (!path.empty())
            result = loadLayoutFiles({path}, true);
        // A layout just loaded counts as unchanged, so storeWorkingLayout does not ask about it
        // before the user has altered something.
        layoutChanged_ = false;
        // For an empty path loadLayoutFiles does not run, and with it the tidying that makes a tab
        // and rebuilds the menu. Both are therefore done here.
        if (host_.documentPanel())
            host_.documentPanel()->ensureOneTab();
        host_.rebuildUserObjectMenu();
    }
    return result;
}

// Replaces the tabs with one file and treats it as internal, so its path does not become the
// layout's file name. This suits backups and working layouts, which are not files the user has
// named.
bool FrameLayouts::openLayoutFile(const korr::String& path)
{
    if (!host_.documentPanel())
        return false;
    host_.documentPanel()->clearPages();
    return loadLayoutFiles({path}, true);
}

void FrameLayouts::restoreIfNone()
{
    // Several resets in a row lead to a single restore: the first one posts the call and the
    // others return here until it has run.
    if (!host_.frameReady() || restorePending_)
        return;
    // Posted: the resets come from inside the definition's and the
    // calibration's change notices.
    restorePending_ = true;
    korr::GuardedPtr<FrameLayouts> self(this);
    frame_.CallAfter([self] {
        if (!self)
            return;
        // Cleared before the load, so a reset that happens during the load can post a new restore.
        self->restorePending_ = false;
        MainDocumentPanel* panel = self->host_.documentPanel();
        // Tested again, since the frame and the panel may have changed between the posting and
        // this call.
        if (!self->host_.frameReady() || !panel || !panel->canCreateTabs())
            return;
        // Only a panel left without a page to show gets the layout back: a
        // current tab that is no work page (the PC logging page, the log
        // transport) is the user's, and a running log on it must go on.
        if (panel->currentPage().isNull() || panel->pageCount() == 0)
            (void)self->loadWorkingLayout();
    });
}

// Called by the question dialog as well as for the menu choice. The guard breaks the circle in
// which setting a check mark calls the command's handler, which would come back here with its own
// mode.
void FrameLayouts::setAutoSaveLayoutMode(int mode)
{
    if (autoSaveModeGuard_)
        return;
    autoSaveModeGuard_ = true;
    if (mode != int(user_.tabsSaveMode())) {
        user_.setTabsSaveMode(static_cast<korr::TabsSaveMode>(mode));
        try {
            // A settings file that cannot be written is only logged. The new mode still holds for
            // the running program.
            user_.save();
        } catch (const std::exception& error) {
            korr::logging::logError("Could not save settings file: ", error.what());
        }
    }
    // Done even when the mode has not changed, so the three check marks match the setting after
    // each call.
    syncAutoSaveLayoutChecks();
    autoSaveModeGuard_ = false;
}

void FrameLayouts::syncAutoSaveLayoutChecks()
{
    if (!host_.actions())
        return;
    const int mode = int(user_.tabsSaveMode());
    // The position in this list is compared with the numeric value of the mode, so the order must
    // follow that of TabsSaveMode. A value of 1, for example, checks the second command and clears
    // the other two.
    const CommandId ids[] = {cmd::autoSaveLayoutAlwaysAsk, cmd::autoSaveLayoutAlwaysSave,
                             cmd::autoSaveLayoutAlwaysDiscard};
    // A check set here reaches the commands' handlers, which the guard
    // keeps from changing the mode.
    const bool before = autoSaveModeGuard_;
    autoSaveModeGuard_ = true;
    for (int i = 0; i < 3; ++i)
        AppActions::setChecked(host_.actions()->find(ids[i]), mode == i);
    // Put back to its former value and not simply cleared, because setAutoSaveLayoutMode calls
    // this with the guard already set and still relies on it afterwards.
    autoSaveModeGuard_ = before;
}

// ---- The workspace ----

korr::String FrameLayouts::workspaceFilePath()
{
    return korr::userDataFolder() + korr::String("/workspace.xml");
}

// Serves both directions: saveWorkspace passes a writing archive, loadWorkspace a reading one.
// Steps that act on the frame after a load are noted in flags and done once the elements are
// closed.
void FrameLayouts::archiveWorkspace(korr::Archive& archive)
{
    wxBusyCursor busy;
    SessionContextScope context(archive, host_.session());
    bool hasLayout = true;
    bool openPotBox = false;
    {
        korr::ArchiveElement workspace(L"workspace", archive);
        // A file without this element counts as having no layout, which leads to the reset below.
        if (!workspace)
            hasLayout = false;
        else {
            // Asked only on loading; on saving the element is about to be written and the flag
            // stays true.
            if (archive.loading())
                hasLayout = archive.hasElement(L"layout");
            {
                korr::ArchiveElement layout(L"layout", archive);
                if (layout && host_.dockArea()) {
                    // The windows of the layout (the document panel among
                    // them) live in the dock area.
                    const WindowArchiveScope parent(archive, host_.dockArea());
                    host_.dockArea()->serialize(archive);
                }
            }
            // On saving, the host's value is written; on loading, the same variable is filled from
            // the file. Only the lowest four bits are handed on, so 0x25 in a file becomes 0x5 and
            // stray higher bits do not reach the host.
            std::uint32_t options = host_.fullScreenOptions();
            korr::transferAttribute(archive, L"fullscreenopt", options);
            host_.setFullScreenOptionsRead(options & 0xFu);
            korr::ArchiveElement tools(L"tool_windows", archive);
            if (tools) {
                // The virtual pot box comes with the live-trim window.
                bool potBox = !archive.loading() && host_.virtualPotBoxOpen();
                korr::transferAttribute(archive, L"virtual_potbox", potBox);
                // Only noted here, since opening a window while the archive is still being read
                // would interfere with the layout under construction.
                openPotBox = archive.loading() && potBox;
            }
        }
    }
    host_.syncFullscreenChecks();
    // A file that was read but held no layout is answered with the default workspace. Saving never
    // takes this way.
    if (archive.loading() && !hasLayout)
        resetWorkspace();
    // Last of all, so that a reset just before does not undo it.
    if (openPotBox)
        host_.openVirtualPotBox();
}

void FrameLayouts::saveWorkspace()
{
    wxBusyCursor busy;
    try {
        korr::ArchiveXmlDoc doc(workspaceFilePath(), korr::ArchiveWrite);
        reportWarnings(doc);
        archiveWorkspace(doc);
        // Reached only after the whole workspace has been archived without an exception.
        doc.commit();
    } catch (const std::exception& error) {
        // Written at the close: the failure is logged and kept as the last
        // error text; no box holds the close up.
        korr::logging::logError("Saving the workspace: ", error.what());
        korr::setLastMessage(
            korr::String(
                korr::translate("An error occurred whilst saving the workspace layout:\n\n%1"))
                .arg(korr::String::fromUtf8(error.what())));
    }
}

// Passes the warnings of an archive on to the host. Callers connect it right after making the
// document, before reading or writing, as earlier warnings would be missed.
void FrameLayouts::reportWarnings(korr::Archive& archive)
{
    archive.reportSignal().connect(this, [this](const korr::String& text) {
        host_.archiveWarning(text);
    });
}

void FrameLayouts::loadWorkspace()
{
    // The user's own file comes first, then the one in the common data folder, which can give new
    // users a prepared workspace. saveWorkspace writes only to the user's folder.
    korr::String path = workspaceFilePath();
    if (!np::isFile(path))
        path = korr::commonDataPath(korr::String("workspace.xml"), false);
    wxBusyCursor busy;
    // The pages go before the dock area is rebuilt. This function does not bring them back; the
    // tabs come from the working layout.
    if (host_.documentPanel())
        host_.documentPanel()->clearPages();
    if (!np::isFile(path)) {
        // A first start: the tool windows a new user finds docked.
        host_.showDefaultToolWindows();
        frame_.Layout();
        return;
    }
    try {
        wxWindowUpdateLocker lock(&frame_);
        korr::ArchiveXmlDoc doc(path, korr::ArchiveRead);
        reportWarnings(doc);
        archiveWorkspace(doc);
        // The document stays in the workspace whatever the file held.
        if (host_.documentPanel())
            host_.documentPanel()->dockIntoWorkspace();
        if (host_.dockArea()) {
            host_.dockArea()->layout();
            host_.dockArea()->Refresh();
        }
        host_.updateTitle();
    } catch (const std::exception& error) {
        korr::logging::logError("Loading the workspace: ", error.what());
        gw::AppMessageBox(korr::String(korr::translate(
                              "Could not load the workspace layout.\r\nSetting to default.")),
                          wxOK | wxICON_WARNING, &frame_);
        // A file that failed halfway may have left windows partly docked, so everything is set
        // back to the defaults. The reset also removes the user's workspace file, which keeps the
        // same failure from returning at the next start.
        resetWorkspace();
    }
    frame_.Layout();
}

void FrameLayouts::resetWorkspace()
{
    wxBusyCursor busy;
    // The file may not exist yet, and that is no reason to stop the reset, so the error is not
    // looked at.
    std::error_code error;
    fs::remove(np::toPath(workspaceFilePath()), error);
    (void)storeWorkingLayout();
    // The working layout has to be stored before this call, while the old session and its tabs are
    // still there to be written. The load at the end then brings the tabs back into the new
    // session.
    host_.newSession();
    if (host_.documentPanel())
        host_.documentPanel()->dockIntoWorkspace();
    host_.showDefaultToolWindows();
    (void)loadWorkingLayout();
}

void FrameLayouts::onViewReset()
{
    // In silent mode the question is left out and the reset goes ahead at once.
    if (korr::silentModeDepth() == 0 &&
        gw::AppMessageBox(korr::String(korr::translate(
                              "Reset Workspace?\n\nThis will reset the side-docked window "
                              "layout.\n\nContinue?")),
                          wxYES_NO | wxICON_QUESTION, &frame_) != wxID_YES)
        return;
    resetWorkspace();
}

// ---- Tab buttons ----

void FrameLayouts::loadTabButtons()
{
    vellora::Vdf* vdf =
        host_.mediator() && host_.mediator()->ecu() ? host_.mediator()->ecu()->vdf() : nullptr;
    // Without a definition the set is null. rebuildTabButtons then only removes the old buttons,
    // and onLayoutFileButtons does nothing.
    tabButtons_ = vdf ? TabButtonSet::loadFor(*vdf) : nullptr;
    rebuildTabButtons();
}

void FrameLayouts::onLayoutFileButtons()
{
    if (!tabButtons_)
        return;
    TabButtonsDialog dialog(&frame_, *tabButtons_, user_);
    // The set in use changes only on OK. After that the toolbar and menu are rebuilt first and the
    // file is written last, so the new buttons are there even if the saving fails.
    if (dialog.runModal() != wxID_OK)
        return;
    *tabButtons_ = dialog.set();
    rebuildTabButtons();
    (void)saveTabButtons();
}

bool FrameLayouts::saveTabButtons()
{
    vellora::Vdf* vdf =
        host_.mediator() && host_.mediator()->ecu() ? host_.mediator()->ecu()->vdf() : nullptr;
    if (!tabButtons_ || !vdf)
        return false;
    // The file belongs to the definition, so each definition keeps its own buttons and
    // loadTabButtons finds them again.
    return tabButtons_->save(TabButtonSet::filePath(*vdf));
}

void FrameLayouts::rebuildTabButtons()
{
    // Tools and menu items are found by the id of their action, so they must be taken out before
    // the actions are destroyed below.
    for (const std::unique_ptr<gw::Action>& command : tabButtonCommands_) {
        if (host_.toolBar())
            host_.toolBar()->DeleteTool(command->id());
        if (host_.layoutFileButtonsMenu())
            if (wxMenuItem* item = host_.layoutFileButtonsMenu()->FindItem(command->id()))
                host_.layoutFileButtonsMenu()->Destroy(item);
    }
    tabButtonCommands_.clear();
    if (!tabButtons_)
        return;
    for (const TabButtonItem& button : tabButtons_->buttons().items()) {
        auto command = std::make_unique<gw::Action>();
        command->set(&frame_, TabButtonSet::buttonLabel(button.path), button.path, button.icon);
        // Copied into the handler, because the items of the set are replaced when the user edits
        // the buttons.
        const korr::String path = button.path;
        command->triggered.connect(
            this, [this, path](bool, gw::ActionEventArgs&) { openLayoutFromButton(path); });
        if (host_.toolBar())
            command->addToAuiToolBar(*host_.toolBar());
        if (host_.layoutFileButtonsMenu())
            command->addToMenu(*host_.layoutFileButtonsMenu());
        // The list owns the actions. They have to live as long as their tools and menu items,
        // whose clicks they receive.
        tabButtonCommands_.push_back(std::move(command));
    }
    // wxAuiToolBar lays out tools added to it only when Realize is called.
    if (host_.toolBar())
        host_.toolBar()->Realize();
}

void FrameLayouts::openLayoutFromButton(const korr::String& path)
{
    // Tested before the pages are cleared, so a button whose file has been moved or deleted leaves
    // the open tabs alone.
    if (!host_.documentPanel() || !np::isFile(path))
        return;
    host_.documentPanel()->clearPages();
    (void)loadLayoutFiles({path}, false);
}

// ---- The layout commands ----

void FrameLayouts::onOpenLayout()
{
    vellora::Vdf* vdf = host_.session() ? host_.session()->vdf() : nullptr;
    if (!host_.documentPanel() || !vdf)
        return;
    LayoutFileBrowser browser(&frame_, user_, korr::String(korr::translate("Open Layout")), false);
    // Without an identity the browser gets the name alone, with an empty version.
    browser.setEcuName(vdf->identity().empty()
                           ? vellora::EcuIdentity::legacy(trimmed(vdf->name()), korr::String())
                           : vdf->identity());
    if (browser.defaultPanel())
        browser.defaultPanel()->setCurrentLayoutPath(layoutFileName_);
    // Called once the current path has been handed to the default panel; the user can still change
    // to the installed layouts, which the page test further down detects.
    browser.selectBrowsePage();
    if (browser.runModal() != wxID_OK)
        return;
    wxBusyCursor busy;
    const std::vector<korr::String> paths = browser.selectedPaths();
    if (paths.empty() || paths.front().empty())
        return;
    const bool installed = browser.isInstalledPageSelected();
    // If the user keeps the existing layout, the chosen files are added to the open tabs, because
    // loadLayoutFiles does not clear them.
    if (browser.closeExistingLayout() && host_.documentPanel())
        host_.documentPanel()->clearPages();
    if (!loadLayoutFiles(paths, installed))
        return;
    // The load can have taken a name from the file's own filename attribute, so it is cleared here
    // and the title is drawn again. With the name empty, a later save suggests a new one instead
    // of the installed layout's.
    if (installed) {
        // An installed layout is not the user's file.
        layoutFileName_.clear();
        host_.updateTitle();
    } else {
        browser.rememberFolder(browser.browsedFolder());
    }
}

void FrameLayouts::onSaveLayout()
{
    (void)saveLayoutAs();
}

// Returns true only when a file was written. Cancel, an empty path and a failed write all give
// false, and the layout then keeps the file name it had.
bool FrameLayouts::saveLayoutAs()
{
    if (!host_.documentPanel() || !host_.session())
        return false;
    vellora::Vdf* vdf = host_.session()->vdf();
    LayoutFileBrowser browser(&frame_, user_, korr::String(korr::translate("Save Layout")), true);
    browser.setNotes(layoutNotes_);
    browser.clearSaveCurrentTabOnly();
    korr::String name = layoutFileName_;
    // A layout without a name gets a suggestion from the definition: "ACME" with version "1.2"
    // gives "Layout.ACME.1.2.qxt", without a version "Layout.ACME.qxt".
    if (name.empty() && vdf)
        name = korr::String("Layout.") + trimmed(vdf->name()) +
               (vdf->version().empty() ? korr::String() : korr::String(".") + vdf->version()) +
               korr::String(".qxt");
    browser.setFileName(name);
    if (vdf) {
        browser.setEcuIdentity(vdf->identity());
        browser.setEcuNameAndVersion(trimmed(vdf->name()), trimmed(vdf->version()));
    }
    if (browser.runModal() != wxID_OK)
        return false;
    wxBusyCursor busy;
    const korr::String path = browser.selectedPath();
    if (path.empty())
        return false;
    // Taken over before the writing, since saveLayoutFile writes the notes from this member.
    layoutNotes_ = browser.notes();
    const korr::String before = layoutFileName_;
    bool written = false;
    // A single tab is an extract, so the layout as a whole keeps its own file name.
    if (browser.saveCurrentTabOnly()) {
        written = saveCurrentTabFile(path);
    } else {
        // Set before the writing because saveLayoutFile stores this name inside the file. If the
        // writing fails, the former name is put back, so the title does not name a file that was
        // not written.
        layoutFileName_ = path;
        written = saveLayoutFile(path);
        if (!written)
            layoutFileName_ = before;
    }
    if (written)
        browser.rememberFolder(browser.browsedFolder());
    host_.updateTitle();
    return written;
}

void FrameLayouts::onImportV3Templates()
{
    vellora::Vdf* vdf = host_.session() ? host_.session()->vdf() : nullptr;
    if (!host_.documentPanel() || !host_.session())
        return;
    korr::String filter("All KORR Template Files (*.qtp)|*.qtp");
    korr::String folder;
    if (vdf) {
        const korr::String name = trimmed(vdf->name());
        const korr::String version = trimmed(vdf->version());
        // With name "ACME" and version "1.2" the first filter is "*.ACME.1.2.qtp" and the second
        // "*.ACME.*.qtp". With no version this part is empty and the first filter becomes
        // "*.ACME.qtp", without a second dot.
        const korr::String part = version.empty() ? version : korr::String(".") + version;
        filter = korr::String("%0 Templates|*.%1%2.qtp|All %1 Templates|*.%1.*.qtp|All Template "
                              "Files (*.qtp)|*.qtp")
                     .arg(vdf->identity().empty() ? name : vdf->identity().displayNameOrUnknown())
                     .arg(name)
                     .arg(part);
    }
    wxFileDialog dialog(&frame_, korr::String(korr::translate("Import TXv3 Templates")), folder,
                        wxString(), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    std::vector<korr::String> paths;
    for (const wxString& p : chosen)
        paths.push_back(korr::String(p));
    importLegacyTemplates(paths);
}

// Makes one tab for each template file. A file that cannot be read as a template is skipped; an
// exception ends the import, and the tabs made up to then stay.
void FrameLayouts::importLegacyTemplates(const std::vector<korr::String>& paths)
{
    if (!host_.documentPanel() || !host_.session())
        return;
    wxBusyCursor busy;
    vellora::Vdf* vdf = host_.session()->vdf();
    try {
        for (const korr::String& path : paths) {
            LegacyTemplate legacy;
            if (!loadLegacyTemplate(path, legacy))
                continue;
            // The tab is made before the views, as they are placed on it. It stays even if none of
            // the template's objects exist in the definition.
            IWorkPage* page =
                host_.documentPanel()->addWorkPage(legacyTemplateTabTitle(legacy, path));
            if (!page)
                continue;
            addLegacyTemplateViews(legacy, page, vdf);
        }
    } catch (const korr::Exception& error) {
        gw::AppMessageBox(
            korr::String(korr::translate("An error occurred whilst importing the template.")) +
                korr::String("\n\n") + korr::String::fromUtf8(error.what()),
            wxOK | wxICON_ERROR, &frame_);
    }
    // Runs after a failure too, so the panel is not left without a tab.
    if (host_.documentPanel())
        host_.documentPanel()->ensureOneTab();
}

// Turns the records of an old template into views and returns how many were added. Without a
// definition there is nothing to look the names up in, so the result is 0.
int FrameLayouts::addLegacyTemplateViews(const LegacyTemplate& legacy, IWorkPage* page,
                                         vellora::Vdf* vdf)
{
    if (!vdf || !page)
        return 0;
    wxWindowUpdateLocker hold(&frame_);
    int added = 0;
    for (const LegacyTemplateRecord& record : legacy.records) {
        const korr::String name = korr::String::fromUtf8(record.name).trimmed();
        vellora::MetaObject* object = nullptr;
        korr::String why;
        wxWindow* view = nullptr;
        switch (record.kind) {
        case 'T':
        case 'C':
            object = vdf->findTable(name);
            if (object)
                view = record.kind == 'T' ? Views::addGrid(host_.session(), object, page, &why)
                                          : Views::addGraph(host_.session(), object, page, &why);
            break;
        case 'M':
        case 'G':
        case 'I':
            object = vdf->findMap(name);
            if (!object)
                break;
            if (record.kind == 'M')
                view = Views::addGrid(host_.session(), object, page, &why);
            else if (record.kind == 'G')
                view = Views::addGraph(host_.session(), object, page, &why);
            else
                view = Views::addSlice(host_.session(), object, page, -1, 0, &why);
            break;
        case 'X':
            object = vdf->findLogMap(name);
            if (object)
                view = Views::addGrid(host_.session(), object, page, &why);
            break;
        default:
            // The other kinds add no view here.
            break;
        }
        // A name the definition does not have is passed over silently. An object that was found
        // but could not be shown gives its reason in the status bar, where a later reason replaces
        // an earlier one.
        if (view)
            ++added;
        else if (object && !why.empty())
            host_.setStatusText(why);
    }
    return added;
}

void FrameLayouts::onRevertToLastWorkingLayout()
{
    if (!host_.session() || !host_.session()->vdf() || !host_.documentPanel())
        return;
    // Asked because the open tabs are dropped without being stored; changes since the last save of
    // the working layout are lost.
    if (gw::AppMessageBox(korr::String(korr::translate(
                              "Are you sure you want to revert to the last working layout?")),
                          wxYES_NO | wxICON_QUESTION, &frame_) != wxID_YES)
        return;
    host_.documentPanel()->clearPages();
    (void)loadWorkingLayout();
}

void FrameLayouts::onDeleteWorkingLayout()
{
    vellora::Vdf* vdf = host_.session() ? host_.session()->vdf() : nullptr;
    if (!vdf)
        return;
    const int answer = gw::AppCustomMessageBox(
        korr::String(
            korr::translate("Are you sure you want to delete to the last working layout for "
                            "%0?\nThis will also delete layout file buttons for this ECU.\n\nThe "
                            "current calibration will be closed during this process."))
            .arg(vdf->name()),
        wxICON_QUESTION,
        {{5118, korr::String(korr::translate("&Yes, but save a copy"))},
         {wxID_YES, korr::String(korr::translate("Yes"))},
         {wxID_NO, korr::String(korr::translate("&No"))}});
    // Only the two Yes answers go on. Closing the box in another way counts as No.
    if (answer != 5118 && answer != wxID_YES)
        return;
    if (answer == 5118) {
        // The save command returns nothing, so its success is read from the name: it must have
        // changed and belong to an existing file. After a cancelled save nothing is closed or
        // deleted.
        const korr::String before = layoutFileName_;
        onSaveLayout();
        if (layoutFileName_ == before || !np::isFile(layoutFileName_))
            return;
    }
    // Both paths are worked out before the calibration is closed, because they depend on the
    // definition, which may be gone afterwards.
    const korr::String path = workingLayoutPath();
    const korr::String buttons = TabButtonSet::filePath(*vdf);
    // If the calibration is not closed, both files stay where they are.
    if (!host_.closeCalibration(true))
        return;
    std::error_code error;
    // A file that does not exist is no error here, for example when no buttons were ever stored
    // for the definition.
    fs::remove(np::toPath(path), error);
    fs::remove(np::toPath(buttons), error);
}

// Null while there is no wizard model, so a caller tests the pointer before connecting. The signal
// belongs to the model and must not be used after the model is gone. The next two methods follow
// the same rule.
korr::Signal<>* FrameLayouts::userWizardEditorsChanged()
{
    UserWizardModel* model = host_.wizardModel();
    return model ? &model->editorsChanged : nullptr;
}

korr::Signal<>* FrameLayouts::userWizardClosing()
{
    UserWizardModel* model = host_.wizardModel();
    return model ? &model->wizardClosing : nullptr;
}

korr::Signal<>* FrameLayouts::userWizardLayoutChanged()
{
    UserWizardModel* model = host_.wizardModel();
    return model ? &model->wizardLayoutChanged : nullptr;
}

// Returns a fresh list of pointers that the model's wizards stay behind; the caller does not own
// them. Without a model the list is empty.
std::vector<ILayoutUserWizard*> FrameLayouts::userWizards()
{
    std::vector<ILayoutUserWizard*> list;
    if (UserWizardModel* model = host_.wizardModel())
        for (UserWizardUI* ui : model->uis())
            list.push_back(ui);
    return list;
}

} // namespace txcore
