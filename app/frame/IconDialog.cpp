/*
 * Shows icon choices in a grid and lets the user add or remove icon files of their own. The
 * entries live in one flat model; a sort proxy and a reflow proxy stand between it and the grid,
 * so a grid cell must be mapped back through both to find its entry. refreshList rebuilds the
 * entries from the catalogues and the custom folder, and installing or deleting a file ends in
 * that same rebuild. The cell size is measured once, on the first fill, and with the grid's width
 * it sets the number of columns.
 */
#include "app/frame/IconDialog.h"

#include "app/frame/IconDialogCellRenderer.h"

#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/models/proxies/ModelProxyReflow.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/wrapsizer.h>

namespace txcore {

namespace {

namespace gw = korr::gui::wx;
using korr::String;

// The text the widest label of a cell is measured by.
constexpr const char* kLongLabel = "Long Icon Text 1234";

String translated(const char* text)
{
    return String(korr::translate(text));
}

} // namespace

// One field serves the whole entry, since the grid shows an entry as a single cell. An empty icon
// is given as an empty Variant, so the cell has no image data at all.
IconDialogItemModelTraits::IconDialogItemModelTraits()
{
    Field& field = addField(String());
    field.displayTextFunction = [](const IconDialogItem& item) { return item.label(); };
    field.secondTextFunction = [](const IconDialogItem& item) { return item.name(); };
    field.dataFunctions[korr::ImageRole] = [](const IconDialogItem& item) {
        const gw::Icon& icon = item.icon();
        return icon.isEmpty() ? korr::Variant() : korr::Variant(icon);
    };
    field.showsIcon = true;
    field.flagsFunction = [](const IconDialogItem&) {
        return korr::ModelFlags(korr::ModelFlag::Enabled) | korr::ModelFlag::Bit2;
    };
}

// The order of the steps matters: controls first, then the model chain, the signals, the first
// fill, and last the window's size. The title is passed through the translation here, so callers
// give the untranslated text.
IconDialog::IconDialog(wxWindow* parent, const String& title, Size size)
    : gw::Dialog(parent, translated(title.toUtf8().c_str()),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      size_(size), entries_(std::make_unique<IconDialogItemModel>()),
      sort_(std::make_unique<korr::ModelProxySort>()),
      reflow_(std::make_unique<korr::ModelProxyReflow>()),
      finder_(std::make_unique<gw::GridKbdFindController>()),
      userSettings_(&korr::UserSettings::instance())
{
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxBORDER_THEME);
    // Each cell is one entry, its icon above its label.
    grid_->setSelectionUnit(0);
    renderer_ = new IconDialogCellRenderer();
    grid_->setCellRenderer(renderer_);
    legacy_ = new gw::CheckBox(this, translated("Show Legacy Icons"));
    installVerbatim_ = new gw::Button(this, translated("Install Icon (verbatim)..."));
    install_ = new gw::Button(this, translated("Install Icon..."));
    delete_ = new gw::Button(this, translated("Delete Icon"));
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);

    install_->SetToolTip(
        translated("Install an icon and automatically adjust colours when used in dark theme."));
    installVerbatim_->SetToolTip(translated("Install an icon as-is - i.e. do not automatically "
                                            "adjust colours when used in dark theme."));
    korr::AssignHelpId(korr::defineHelpId("IconDialog/grid"), grid_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/showLegacyIcons"), legacy_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/installButtonTheme"), install_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/installButton"), installVerbatim_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/deleteButton"), delete_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("IconDialog/cancelButton"), cancel_);

    const int border = gw::defaultBorder();
    // The three buttons take as many rows as the width needs.
    auto* tools = new wxWrapSizer(wxHORIZONTAL);
    tools->Add(installVerbatim_, 0, wxRIGHT | wxBOTTOM, border);
    tools->Add(install_, 0, wxRIGHT | wxBOTTOM, border);
    tools->Add(delete_, 0, wxBOTTOM, border);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(ok_, 0, wxRIGHT, border);
    answers->Add(cancel_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND | wxALL, border);
    column->Add(legacy_, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(tools, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // The chain runs from entries through sort and reflow to the grid. Row numbers of the grid are
    // therefore not rows of entries_.
    sort_->setSourceModel(entries_.get());
    reflow_->setSourceModel(sort_.get());
    grid_->setModel(reflow_.get());
    finder_->attach(grid_);

    legacy_->toggled.connect(this, [this](bool) { refreshList(); });
    install_->clicked.connect(this, [this] { installIcon(true); });
    installVerbatim_->clicked.connect(this, [this] { installIcon(false); });
    delete_->clicked.connect(this, [this] { deleteIcon(); });
    grid_->selectionChanged.connect(this,
                                    [this](const korr::ModelSelection&) { updateDeleteButton(); });
    grid_->doubleClicked.connect(this, [this](korr::ModelIndex) { endModal(okId); });
    grid_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipped so that the grid's own size handling still runs after this handler.
        event.Skip();
        onGridSize();
    });

    // The first fill also measures the cell, and the column count needs that width as soon as the
    // window is sized below.
    refreshList();

    // The scale is a percentage: at 150 the window starts at 450 by 780.
    const int dpi = gw::dpiPercent(this);
    SetSize(wxSize(300 * dpi / 100, 520 * dpi / 100));
    Centre(wxBOTH);
    // Each size of dialog keeps its own geometry. Loading comes after the default size and
    // centring, so a stored geometry wins over them.
    settings_.push_back(gw::GeometrySetting(
        String(size_ == Dialog ? "IconDialog/dialog/geometry" : "IconDialog/small/geometry"),
        this));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
    // Fits the columns to whatever size the loading left, whether or not it brought a size event.
    onGridSize();
}

// The models and the finder are members and are destroyed before the base class deletes the child
// windows. The grid must let go of them here, or it would be left pointing at freed objects. The
// geometry is saved while the window still has one.
IconDialog::~IconDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
    finder_->attach(nullptr);
    grid_->detachModel();
}

int IconDialog::runModal()
{
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

void IconDialog::onCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // The hook's object is the window with the focus.
    const bool inGrid = event.GetEventObject() == grid_ || wxWindow::FindFocus() == grid_;
    // These keys accept the choice only while the grid has the focus; on other controls, such as
    // the buttons, they go to the base class.
    if ((key == 13 || key == 370) && inGrid) {
        endModal(okId);
        return;
    }
    gw::Dialog::onCharHook(event);
}

int IconDialog::columnsFor(int clientWidth, int cellWidth)
{
    // A width of 0 means the cell is not measured yet, and the test also keeps the division from
    // failing. With cells 100 wide, a client width of 310 gives 3 columns, and one of 80 gives 0,
    // raised to 1.
    if (cellWidth <= 0)
        return 1;
    return std::max(1, clientWidth / cellWidth);
}

int IconDialog::columns() const
{
    return reflow_->columns();
}

void IconDialog::onGridSize()
{
    const int n = columnsFor(grid_->GetClientSize().GetWidth(), cellWidth_);
    // Size events come in numbers while the window is dragged; the cells are laid out anew only
    // when the count really changes.
    if (n != reflow_->columns())
        reflow_->setColumns(n);
}

// Needs at least one entry, which refreshList ensures by putting the None entry first. The sample
// label widens the measure beyond what that first entry would give. The renderer must have the new
// height before the grid asks it for the row height.
void IconDialog::measureCell()
{
    const int dpi = gw::dpiPercent(this);
    wxClientDC dc(grid_);
    dc.SetFont(grid_->GetFont());
    const IconDialogItem& first = entries_->at(0);
    const wxBitmap bitmap = first.icon().bitmap(dpi);
    // An entry without an icon gives no valid bitmap and counts as 0 by 0.
    const wxSize iconSize = bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize();
    wxSize labelSize = dc.GetTextExtent(first.label());
    // The first entry ("[none]") has no label text, but every cell keeps a
    // line for its label: an empty text measures no height here.
    labelSize.y = std::max(labelSize.y, dc.GetCharHeight());
    const wxSize cell =
        measureIconCell(iconSize, labelSize, dc.GetTextExtent(String(kLongLabel)), dpi);
    cellWidth_ = cell.GetWidth();
    cellHeight_ = cell.GetHeight();
    renderer_->setCellHeight(cellHeight_);
    grid_->updateRowHeightFromRenderer();
}

// Rebuilds the whole list, then looks the old selection up by value, because rows shift when
// legacy or custom entries come and go.
void IconDialog::refreshList()
{
    // A copy, since clearing the items below destroys the entry itself.
    const IconDialogItem remembered = selectedItem();
    // selectedItem gives a None entry both for "[none]" and for no selection at all. This flag
    // tells them apart, so that an empty selection does not turn into "[none]".
    const bool wasSelected = currentEntry() >= 0;
    // The proxies are cut off while the vector is edited directly, so they do not read a
    // half-filled list. They are attached again after the reset.
    sort_->setSourceModel(nullptr);
    std::vector<IconDialogItem>& items = entries_->items();
    items.clear();
    items.emplace_back(IconDialogItem::None, String(), size_);
    if (legacy_->GetValue())
        for (const char* name : iconCatalogue(IconDialogItem::Legacy, size_))
            items.emplace_back(IconDialogItem::Legacy, String(name), size_);
    for (const char* name : iconCatalogue(IconDialogItem::Standard, size_))
        items.emplace_back(IconDialogItem::Standard, String(name), size_);
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(customIconFolder(size_).toUtf8());
    // The error code form is used so that a folder that cannot be read ends the loop instead of
    // throwing; the built-in entries are listed all the same.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const String name = String::fromUtf8(it->path().filename().string());
        // Only the comparison ignores case; the entry keeps the file's own spelling. "Logo.PNG" is
        // accepted, and so is "logo.svg.autotheme" by its last ending.
        const String lower = name.lower();
        for (const char* pattern : {".png", ".svg", ".ico", ".autotheme"})
            if (lower.endsWith(String(pattern)) && isPlainIconFileName(name)) {
                items.emplace_back(IconDialogItem::Custom, name, size_);
                break;
            }
    }
    entries_->emitReset();
    sort_->setSourceModel(entries_.get());
    // Later refills keep the first measure, so the cell size stays the same for the dialog's life.
    if (cellWidth_ == 0)
        measureCell();
    // selectItem updates the delete button itself; without a former selection that has to be done
    // here.
    if (wasSelected)
        selectItem(remembered);
    else
        updateDeleteButton();
}

// Gives the row in entries_, or -1. When the selection has no current cell its first one stands
// in. A cell that maps to no entry also gives -1, so callers may index entries_ with any result
// that is not negative.
int IconDialog::currentEntry() const
{
    const korr::ModelSelection& selection = grid_->selection();
    if (selection.isEmpty())
        return -1;
    const korr::ModelIndex shown =
        selection.current().isValid() ? selection.current() : selection.first();
    const korr::ModelIndex entry = reflow_->mapToRoot(shown);
    return entry.isValid() && entries_->isValidRow(entry.row()) ? entry.row() : -1;
}

IconDialogItem IconDialog::selectedItem() const
{
    const int row = currentEntry();
    if (row < 0)
        return IconDialogItem(IconDialogItem::None, String(), size_);
    return entries_->at(row);
}

void IconDialog::selectItem(const IconDialogItem& item)
{
    const auto& items = entries_->items();
    // Compares kind, name and size, so an item made for the other dialog size is not found.
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        grid_->clearSelection();
    } else {
        const korr::ModelIndex entry =
            entries_->index(static_cast<int>(found - items.begin()), 0, korr::ModelIndex::root());
        // The entry's row has to be mapped forward through both proxies to reach its grid cell.
        grid_->setSelection(korr::ModelSelection(reflow_->mapFromRoot(entry)));
        grid_->ensureCurrentVisible();
    }
    // Called outright, so the button is right even if the selection did not change and no signal
    // came.
    updateDeleteButton();
}

// Works back from a resource name to a catalogue entry. The theme prefix goes first; then a ".png"
// name with more than one registered image is taken as Standard, any other as Legacy. For example
// "dark-open.48x48.png" becomes "open.48x48.png" and, with several images registered, "open". With
// fewer it is looked up as the Legacy name "open.48x48.png".
void IconDialog::selectIcon(const gw::Icon& icon)
{
    const gw::IconSource* source = icon.drawingSource();
    String name = source ? source->name() : String();
    if (name.empty()) {
        // Stands for an entry that is not in the list, so the selection is cleared. A None item
        // would select "[none]" instead.
        selectItem(IconDialogItem(IconDialogItem::Standard, String("\x01"), size_));
        return;
    }
    if (name.startsWith(String("dark-")))
        name = name.mid(5);
    const korr::ResourceRegistry::Entries* scales =
        name.endsWith(String(".png")) ? gw::imageCollection().find("png", name.toUtf8()) : nullptr;
    if (scales && scales->size() > 1) {
        // Cuts the 4 characters of ".png", and below the 6 of ".48x48", since Standard names carry
        // neither; the size is held apart in the item.
        name = name.mid(0, static_cast<std::ptrdiff_t>(name.size() - 4));
        if (name.endsWith(String(".48x48")))
            name = name.mid(0, static_cast<std::ptrdiff_t>(name.size() - 6));
        selectItem(IconDialogItem(IconDialogItem::Standard, name, size_));
    } else {
        selectItem(IconDialogItem(IconDialogItem::Legacy, name, size_));
    }
}

void IconDialog::updateDeleteButton()
{
    const int row = currentEntry();
    // Built-in entries and "[none]" have no file to remove, so only a custom one enables the
    // button.
    delete_->Enable(row >= 0 && entries_->at(row).kind() == IconDialogItem::Custom);
}

void IconDialog::installIcon(bool autoTheme)
{
    namespace fs = std::filesystem;
    korr::UserSettings* user = userSettings_;
    String folder = user ? user->lastIconsFolder() : String();
    std::error_code error;
    // A remembered folder may have been removed since; the chooser then starts in a special folder
    // instead.
    if (folder.empty() || !fs::is_directory(fs::path(folder.toUtf8()), error))
        folder = korr::specialFolderPath(4, false);
    wxFileDialog dialog(this, translated("Select Custom Icon"), folder, wxString(),
                        translated("Scalable Icon Files *.ico;*.svg;*.png|*.ico;*.svg;*.png"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return;
    const String path(dialog.GetPath());
    if (path.empty())
        return;
    // The folder is remembered as soon as a file is chosen, even if installing it fails
    // afterwards. Without a settings store nothing is kept.
    if (user) {
        user->setLastIconsFolder(String(dialog.GetDirectory()));
        user->save();
    }
    installIconFile(path, autoTheme);
}

void IconDialog::installIconFile(const String& path, bool autoTheme)
{
    gw::Icon icon;
    try {
        // Loaded only to prove that the file is a readable icon before it is copied; the list
        // builds its own icon from the installed file. A caught failure leaves `icon` empty, and
        // the check below then ends the install.
        icon = loadIconFile(path, autoTheme);
    } catch (const korr::Exception& failure) {
        gw::showError(failure.message(), wxOK, this);
    }
    if (icon.isEmpty()) {
        gw::showError(String(translated("Failed to load %0")).arg(path), wxOK, this);
        return;
    }
    String installed;
    // `installed` receives the target path even on failure, so the message can name it.
    if (!installCustomIconFile(path, installed, size_, autoTheme)) {
        gw::showError(translated("Failed to install custom icon.\n") + installed, wxOK, this);
        return;
    }
    // The list must be refilled first, or the new entry could not be found. It is looked up by the
    // installed file's name, not the source's: with autoTheme "logo.svg" is listed as
    // "logo.svg.autotheme".
    refreshList();
    selectItem(IconDialogItem(
        IconDialogItem::Custom,
        String::fromUtf8(std::filesystem::path(installed.toUtf8()).filename().string()), size_));
}

void IconDialog::deleteIcon()
{
    const int row = currentEntry();
    // Checked again although the button is disabled for other kinds, because this method is public
    // and can be called directly.
    if (row < 0 || entries_->at(row).kind() != IconDialogItem::Custom)
        return;
    const String file = entries_->at(row).customFilePath();
    // A name that could leave the custom folder gives an empty path, and then no file is touched.
    if (!file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(file.toUtf8()), ignored);
    }
    // The folder is read again, so the list shows what is really there: a file that could not be
    // removed stays listed and selected. After a successful removal the old entry is no longer
    // found, which clears the selection and disables the button.
    refreshList();
}

} // namespace txcore
