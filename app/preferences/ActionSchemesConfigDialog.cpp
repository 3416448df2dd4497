/*
 * Runs a modal dialog that manages scheme files on disk: it saves the caller's shortcuts as a
 * scheme, and renames, deletes, imports and exports the files. It works on its own copy of the
 * scheme list but on the caller's model, so a save or a rename can change the scheme name the
 * caller sees afterwards. Each action changes the disk first and the list after it, so a failed
 * operation leaves the list unchanged. Names are checked before they become paths, and both import
 * and export go through one bounded file copy.
 */
#include "app/preferences/ActionSchemesConfigDialog.h"

#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <wx/filename.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace fs = std::filesystem;
using korr::String;

namespace {

String schemesText(const wchar_t* text)
{
    return korr::translate(String(text));
}

void assignSchemesHelp(const char* id, wxWindow* window)
{
    if (window)
        korr::AssignHelpId(korr::defineHelpId(id), window);
}

const wchar_t* const kWildcard = L"KORR Action Schemes (*.qas)|*.qas";

// The path is built from the UTF-8 bytes, which a POSIX system uses unchanged as the file name.
fs::path pathOf(const String& text)
{
    return fs::path(text.toUtf8());
}

// Takes the error code form, which does not throw for a file system error; a path that cannot be
// examined counts as not existing.
bool exists(const String& path)
{
    std::error_code error;
    return fs::exists(pathOf(path), error);
}

// The name goes into the path as it is, "Fast" giving "Fast.qas" in the schemes folder, so callers
// first pass it through isFileNameSafeSchemeName or importedSchemeName.
String schemePath(const String& name)
{
    return korr::combinePath(ActionGroupModel::schemesFolder(), name + String(L".qas"));
}

// The answer of a warning box with Yes and No, No the default.
bool warnedYes(const String& question, wxWindow* parent)
{
    // Any answer other than Yes counts as No.
    return gw::AppWarningMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, parent) ==
           wxID_YES;
}

// The chooser's file: GTK's chooser answers its path only once it has
// shown its folder, its folder and name from the start.
String chosenPath(const wxFileDialog& chooser)
{
    const wxString path = chooser.GetPath();
    if (!path.empty())
        return String(path);
    // With no file name either, the answer is empty, which both callers take as nothing chosen.
    if (chooser.GetFilename().empty())
        return String();
    return String(wxFileName(chooser.GetDirectory(), chooser.GetFilename()).GetFullPath());
}

} // namespace

// Refuses names that would leave the schemes folder or hold control characters. The limit counts
// UTF-8 bytes, not letters: 251 ASCII letters plus the 4 bytes of ".qas" make 255 and pass, while
// 126 two-byte letters make 256 and fail.
bool isFileNameSafeSchemeName(const String& name)
{
    const std::wstring text = name.ToStdWstring();
    if (text.empty() || text == L"." || text == L"..")
        return false;
    for (const wchar_t c : text)
        if (c == L'/' || c < 0x20 || c == 0x7f)
            return false;
    // The name and ".qas" within the file system's limit of a name.
    return (name + String(L".qas")).toUtf8().size() <= 255;
}

// The name inside the file comes from outside and may hold a slash. Then the chosen file's own
// name is used without its last extension: "a/b" read from "Fast.qas" becomes "Fast", and
// "my.keys.qas" gives "my.keys".
String importedSchemeName(const String& nameInFile, const String& importedPath)
{
    if (isFileNameSafeSchemeName(nameInFile))
        return nameInFile;
    return String::fromUtf8(pathOf(importedPath).stem().string());
}

// The source is read completely before the target is opened, so a source that is missing,
// unreadable or too large leaves an existing target alone. Failures are thrown as korr::Exception;
// onImport catches them, onExport lets them pass.
void copySchemeFile(const String& from, const String& to)
{
    std::ifstream in(from.toUtf8(), std::ios::binary);
    if (!in)
        throw korr::Exception(String(schemesText(L"Failed to open \"%1\" for reading.")).arg(from));
    // One byte more than allowed is asked for. A file of exactly the limit then still passes, and
    // a larger one shows itself by filling the extra byte, without being read to its end.
    std::string bytes(ActionGroupModel::kMaxSchemeBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const auto got = std::size_t(in.gcount());
    // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
    // normal case here. Only the bad bit means a real read error.
    if (got > ActionGroupModel::kMaxSchemeBytes || in.bad())
        throw korr::Exception(String(schemesText(L"Failed to read \"%1\".")).arg(from));
    bytes.resize(got);
    korr::ReplacingFileStream out;
    out.openFor(to, korr::TFileStream::ModeCreate);
    out.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The commit comes last, after all bytes are written; an exception before it skips it.
    out.commit();
}

// Takes a copy of the scheme list but keeps a reference to the model, which must outlive the
// dialog.
ActionSchemesConfigDialog::ActionSchemesConfigDialog(wxWindow* parent,
                                                     const ActionSchemeModel& schemes,
                                                     ActionGroupModel& model)
    : gw::Dialog(parent, schemesText(L"Configure Action Schemes"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "ActionSchemesConfigDialog"),
      model_(model), schemes_(std::make_unique<ActionSchemeModel>())
{
    // Filled before the grid is created on it, so no reset signal is needed.
    schemes_->items() = schemes.items();
    schemeGrid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxBORDER_THEME, schemes_.get());
    newButton_ = new gw::Button(this, schemesText(L"New"));
    saveButton_ = new gw::Button(this, schemesText(L"Save"));
    renameButton_ = new gw::Button(this, schemesText(L"Rename"));
    deleteButton_ = new gw::Button(this, schemesText(L"Delete"));
    importButton_ = new gw::Button(this, schemesText(L"Import..."));
    exportButton_ = new gw::Button(this, schemesText(L"Export..."));
    okButton_ = new gw::Button(this, schemesText(L"&Ok"));

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (gw::Button* button :
         {newButton_, saveButton_, renameButton_, deleteButton_, importButton_, exportButton_})
        buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 5);
    buttons->AddStretchSpacer(1);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(schemeGrid_, 1, wxEXPAND | wxRIGHT, 5);
    row->Add(buttons, 0, wxEXPAND);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(okButton_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxBOTTOM, 5);
    column->Add(answers, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 5);
    SetSizer(outer);

    assignSchemesHelp("ActionSchemesConfigDialog/schemeGrid", schemeGrid_);
    assignSchemesHelp("ActionSchemesConfigDialog/newButton", newButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/saveButton", saveButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/renameButton", renameButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/deleteButton", deleteButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/importButton", importButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/exportButton", exportButton_);
    assignSchemesHelp("ActionSchemesConfigDialog/okButton", okButton_);

    schemeGrid_->selectionChanged.connect(this,
                                          [this](const korr::ModelSelection&) { updateButtons(); });
    newButton_->clicked.connect(this, [this] { onNew(); });
    saveButton_->clicked.connect(this, [this] { onSave(); });
    renameButton_->clicked.connect(this, [this] { onRename(); });
    deleteButton_->clicked.connect(this, [this] { onDelete(); });
    importButton_->clicked.connect(this, [this] { onImport(); });
    exportButton_->clicked.connect(this, [this] { onExport(); });
    okButton_->clicked.connect(this, [this] { endModal(wxID_OK); });

    // No selection signal has come yet, so the first state of the buttons is set by hand.
    updateButtons();
    // 300 by 300, or what the column of buttons needs when the theme's
    // buttons are taller.
    const wxSize least = GetBestSize();
    // The larger value wins in each direction: a best height of 340 against a scaled 300 gives
    // 340, so the lowest buttons are not cut off.
    const wxSize wanted = gw::scaleByDpi(this, 300, 300);
    SetMinSize(least);
    SetSize(wxSize(std::max(least.x, wanted.x), std::max(least.y, wanted.y)));
    CentreOnParent(wxBOTH);
}

// The grid is a child window and outlives the schemes_ member, so it must release the model before
// that is freed.
ActionSchemesConfigDialog::~ActionSchemesConfigDialog()
{
    schemeGrid_->detachModel();
}

int ActionSchemesConfigDialog::runModal()
{
    return gw::runModalLoop(*this, [this] { return ShowModal(); });
}

// A current row alone is not enough: the grid may have one with nothing selected. Both must hold,
// or the answer is -1, which the handlers take as nothing to do.
int ActionSchemesConfigDialog::selectedRow() const
{
    const int row = schemeGrid_->currentRow();
    return schemes_->isValidRow(row) && schemeGrid_->selection().count() > 0 ? row : -1;
}

// Save, Rename, Delete and Export need a selected scheme; New and Import also work on an empty
// list.
void ActionSchemesConfigDialog::updateButtons()
{
    const bool selected = selectedRow() >= 0;
    for (gw::Button* button : {saveButton_, renameButton_, deleteButton_, exportButton_})
        button->Enable(selected);
    newButton_->Enable();
    importButton_->Enable();
}

void ActionSchemesConfigDialog::onNew()
{
    const String name =
        gw::msgbox::AppGetTextFromUser(schemesText(L"Please provide a name for the new scheme"),
                                       schemesText(L"New Scheme"), wxICON_QUESTION, this);
    // An empty text, whether cancelled or left blank, ends the action without a message.
    if (name.empty())
        return;
    if (!isFileNameSafeSchemeName(name)) {
        gw::AppWarningMessageBox(schemesText(L"The name cannot be used for a scheme file."), wxOK,
                                 this);
        return;
    }
    const String path = schemePath(name);
    // The list and the disk are both asked, since they can differ. A file that is not listed still
    // raises the question, but then gets a new row instead of replacing one.
    int existing = -1;
    for (int i = 0; i < schemes_->count(); ++i)
        if (schemes_->at(i).path == path)
            existing = i;
    if ((existing >= 0 || exists(path)) &&
        !warnedYes(
            String(schemesText(L"A scheme called \"%1\" already exists.  Overwrite?")).arg(name),
            this))
        return;
    // Saved before the list changes, so a scheme that could not be written does not appear in it.
    model_.save(path, name);
    if (existing < 0) {
        schemes_->append({name, path});
        existing = schemes_->count() - 1;
    } else {
        schemes_->at(existing) = {name, path};
        // The row was overwritten in place, so the grid is told by hand.
        schemes_->emitReset();
    }
    schemeGrid_->selectRow(existing);
    updateButtons();
}

void ActionSchemesConfigDialog::onSave()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (gw::AppMessageBox(schemesText(L"Overwrite selected scheme?"),
                          wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxID_YES)
        return;
    // A copy of the row, so the name and path stay fixed whatever happens to the list.
    const ActionScheme scheme = schemes_->at(row);
    model_.save(scheme.path, scheme.name);
    // The caller's model now counts as this scheme, so the parent dialog selects it when it fills
    // its choice again.
    model_.schemeName = scheme.name;
}

// Renaming moves the file and then updates the model's scheme name and the list. The file system
// may still refuse the move after the question; then nothing else has changed.
void ActionSchemesConfigDialog::onRename()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const ActionScheme scheme = schemes_->at(row);
    const String name = gw::msgbox::AppGetTextFromUser(
        schemesText(L"Please provide a new name for the scheme"), schemesText(L"New Scheme"),
        wxICON_QUESTION, this, scheme.name);
    // An unchanged name ends here, before the file could be found to exist as its own obstacle.
    if (name.empty() || name == scheme.name)
        return;
    if (!isFileNameSafeSchemeName(name)) {
        gw::AppWarningMessageBox(schemesText(L"The name cannot be used for a scheme file."), wxOK,
                                 this);
        return;
    }
    const String newPath = schemePath(name);
    // A change of case only, "fast" to "Fast", is not questioned: where the file system ignores
    // case, the file found is the scheme's own.
    if (exists(newPath) && name.Lower() != scheme.name.Lower() &&
        !warnedYes(
            String(schemesText(L"A scheme called \"%1\" already exists.  Overwrite?")).arg(name),
            this))
        return;
    std::error_code error;
    // On POSIX systems the move silently replaces a file already at the new path, which is why the
    // question comes first.
    fs::rename(pathOf(scheme.path), pathOf(newPath), error);
    if (error) {
        gw::AppWarningMessageBox(String::fromUtf8(error.message()), wxOK, this);
        return;
    }
    // If the renamed scheme is the one in use, the model follows; otherwise the parent dialog
    // would no longer find the name and would show "Custom".
    if (model_.schemeName == scheme.name)
        model_.schemeName = name;
    schemes_->at(row) = {name, newPath};
    // A scheme the move replaced is gone from the list.
    for (int i = schemes_->count() - 1; i >= 0; --i)
        if (i != row && schemes_->at(i).path == newPath) {
            // Walking down from the end keeps the indexes still to come valid after an erase.
            // Example: row 3 is renamed to the name of row 1; row 1 is erased, the renamed scheme
            // moves up to row 2, and row - 1 selects it there.
            schemes_->items().erase(schemes_->items().begin() + i);
            if (i < row)
                schemeGrid_->selectRow(row - 1);
        }
    // The rows were changed directly in the list, so one reset at the end announces all of it.
    schemes_->emitReset();
    schemeGrid_->Refresh();
    updateButtons();
}

void ActionSchemesConfigDialog::onDelete()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (gw::AppMessageBox(
            schemesText(L"This will permanently delete the selected scheme.  Continue?"),
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) == wxID_YES) {
        std::error_code error;
        // A file that is already gone gives false without an error, so it too leads to the
        // warning, and its row stays. The row is removed only after a real deletion.
        if (fs::remove(pathOf(schemes_->at(row).path), error) && !error)
            schemes_->removeRow(row);
        else
            gw::AppWarningMessageBox(schemesText(L"Failed to delete the scheme"), wxOK, this);
    }
    updateButtons();
}

// Import and export share this starting folder. The last one used counts only while it is still a
// directory; if it was removed or cannot be examined, the "export" folder of the program data is
// taken.
String ActionSchemesConfigDialog::exchangeFolder()
{
    const String last = korr::UserSettings::instance().folders().lastExport;
    std::error_code error;
    if (!last.empty() && fs::is_directory(pathOf(last), error))
        return last;
    return korr::programDataPath(String(L"export"), true);
}

void ActionSchemesConfigDialog::rememberExchangeFolder(const String& folder)
{
    // The folder is set in memory first, so it holds for this session even if saving the settings
    // fails; that result is deliberately ignored.
    korr::UserSettings::instance().folders().lastExport = folder;
    (void)korr::AppSettings::instance().saveAll();
}

// The chosen file is parsed first and copied only if it loads, so a file that is no scheme never
// reaches the schemes folder.
void ActionSchemesConfigDialog::onImport()
{
    gw::FileDialog chooser(this, schemesText(L"Import Action Scheme"), exchangeFolder(), wxString(),
                           schemesText(kWildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (gw::runModalLoop(chooser, [&chooser] { return chooser.ShowModal(); }) != wxID_OK)
        return;
    const String chosen = chosenPath(chooser);
    if (chosen.empty())
        return;
    // Remembered before the file is read, so the next chooser starts here even when this import
    // fails.
    rememberExchangeFolder(String(chooser.GetDirectory()));
    try {
        // A temporary model over the same command table does the parsing; the shortcuts being
        // edited in model_ stay untouched.
        ActionGroupModel imported(model_.actionTable);
        if (!imported.load(chosen)) {
            gw::AppWarningMessageBox(schemesText(L"Failed to open the file"), wxOK, this);
            return;
        }
        // Installed under a name that stays inside the schemes folder.
        const String target = schemePath(importedSchemeName(imported.schemeName, chosen));
        if (exists(target) &&
            !warnedYes(schemesText(L"A scheme with the same name is already installed.  Overwite?"),
                       this))
            return;
        try {
            // The inner handler gives a failed copy its own short message; errors from loading the
            // file go to the outer handlers, which show their text.
            copySchemeFile(chosen, target);
        } catch (const korr::Exception&) {
            gw::AppWarningMessageBox(schemesText(L"Failed to import the file"), wxOK, this);
            return;
        }
        gw::AppMessageBox(schemesText(L"Scheme has been imported."), wxOK | wxICON_INFORMATION,
                          this);
    } catch (const korr::Exception& error) {
        gw::AppWarningMessageBox(
            String(schemesText(L"Failed to import scheme: %1")).arg(error.message()), wxOK, this);
    } catch (const std::exception& error) {
        gw::AppWarningMessageBox(
            String(schemesText(L"Failed to import scheme: %1")).arg(String::fromUtf8(error.what())),
            wxOK, this);
    }
}

// Copies the stored file, not the model, so shortcuts changed since the last save are not in the
// exported file.
void ActionSchemesConfigDialog::onExport()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const ActionScheme scheme = schemes_->at(row);
    // Without a path there is no file to copy; this is checked before the user is asked for a
    // target.
    if (scheme.path.empty()) {
        gw::AppWarningMessageBox(schemesText(L"The selected scheme is empty - nothing to export."),
                                 wxOK, this);
        return;
    }
    gw::FileDialog chooser(this, schemesText(L"Export Action Scheme"), exchangeFolder(), wxString(),
                           schemesText(kWildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (gw::runModalLoop(chooser, [&chooser] { return chooser.ShowModal(); }) != wxID_OK)
        return;
    const String chosen = chosenPath(chooser);
    if (chosen.empty())
        return;
    rememberExchangeFolder(String(chooser.GetDirectory()));
    // Overwriting was already agreed to in the chooser. An exception from the copy is not caught
    // here and passes to the caller.
    copySchemeFile(scheme.path, chosen);
}

} // namespace txcore
