/*
 * Edits a private copy of a tab button set in a grid with add, remove and move controls. The
 * generic editor works directly on the copy's model; its Add command comes back to the dialog
 * through a small subclass, and activating a grid cell leads to the icon picker. The caller reads
 * the edited set after the modal loop ends, while the last browsed folder goes to the user
 * settings at once.
 */
#include "app/frame/TabButtonsDialog.h"

#include "app/frame/IconDialog.h"
#include "app/frame/LayoutFileBrowser.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/widgets/Button.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

class TabButtonsDialog::Editor : public gw::GenericModelEditor
{
public:
    explicit Editor(TabButtonsDialog& owner) : owner_(owner) {}
    void onAdd() override { owner_.addButton(); }

private:
    TabButtonsDialog& owner_;
};

// The settings are held by reference and must outlive the dialog.
TabButtonsDialog::TabButtonsDialog(wxWindow* parent, const TabButtonSet& set,
                                   korr::UserSettings& settings)
    : gw::Dialog(parent, String(korr::translate("Layout File Buttons")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      set_(set), settings_(settings), editor_(std::make_unique<Editor>(*this))
{
    editor_->setIcons(gw::loadIcon("plus.png"), gw::loadIcon("delete.png"));
    editor_->setMoveIcons(gw::loadIcon("arrow-up.png"), gw::loadIcon("arrow-down.png"));
    using E = gw::GenericModelEditor;
    wxBoxSizer* list = editor_->createControls(this, E::kAdd | E::kRemove | E::kUp | E::kDown |
                                                         E::kStretchLastColumn);
    editor_->setModel(&set_.buttons());
    gw::AbstractModelGrid* grid = editor_->grid();
    // The icon size follows the display scale: 16 pixels at 100 percent, 24 at 150 percent.
    grid->setCellRenderer(new gw::BitmapGridCellRenderer(gw::dpiPercent(this) * 16 / 100));
    grid->setCellSpacing(1);
    grid->setColWidth(0, 24);
    grid->setColWidth(1, 80);
    // Fires for whichever cell is activated; chooseIcon itself turns away columns other than the
    // icon's.
    grid->activated.connect(
        this, [this](korr::ModelIndex index) { (void)chooseIcon(index.row(), index.column()); });

    const int border = gw::defaultBorder();
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(gw::makeOkButton(this), 0, wxRIGHT, border);
    answers->Add(gw::makeCancelButton(this), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxEXPAND | wxALL, border);
    column->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                                 "staticLine"),
                0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(wxSize(600, 300));
    Centre(wxBOTH);
}

// The grid is a child window, which the wxWidgets base destructor destroys after the members, the
// model among them, are gone. Detaching here keeps the grid from reaching a destroyed model.
TabButtonsDialog::~TabButtonsDialog()
{
    if (editor_->grid())
        editor_->grid()->detachModel();
}

gw::GenericModelEditor& TabButtonsDialog::editor()
{
    return *editor_;
}

int TabButtonsDialog::runModal()
{
    return gw::runModalLoop(*this, [this] { return gw::Dialog::ShowModal(); });
}

void TabButtonsDialog::addButton()
{
    LayoutFileBrowser browser(this, settings_, String(korr::translate("Add Tab Button")), false);
    browser.selectBrowsePage();
    if (browser.runModal() != wxID_OK)
        return;
    // One button is added per call, from the first path.
    const std::vector<String> paths = browser.selectedPaths();
    if (paths.empty() || paths.front().empty())
        return;
    // Remembered as soon as a file is chosen, so the folder is kept even if this dialog is then
    // cancelled.
    const String folder = browser.browsedFolder();
    if (!folder.empty()) {
        settings_.setLastTabs(folder);
        settings_.save();
    }
    // A new button starts with a stock image until the user picks another.
    set_.buttons().append(
        TabButtonItem(paths.front(), IconDialogItem(IconDialogItem::Legacy,
                                                    String("icon_image.png"), IconDialog::Small)));
}

// The result says whether the picker was opened, not whether the icon changed: cancelling it still
// gives true.
bool TabButtonsDialog::chooseIcon(int row, int column)
{
    if (column != 0 || !set_.buttons().isValidRow(row))
        return false;
    IconDialog picker(this, String("Select Tab Button Icon"), IconDialog::Small);
    picker.setUserSettings(&settings_);
    picker.selectItem(set_.buttons().at(row).iconChoice);
    if (picker.runModal() != wxID_OK)
        return true;
    const IconDialogItem chosen = picker.selectedItem();
    // The row is checked again because the picker ran its own event loop, during which the list
    // may have changed. For the same reason the item reference is taken only afterwards.
    if (chosen.kind() == IconDialogItem::None || !set_.buttons().isValidRow(row))
        return true;
    TabButtonItem& button = set_.buttons().at(row);
    button.iconChoice = chosen;
    // Comes before the reset so that the grid redraws with the new image.
    button.rebuildIcon();
    set_.buttons().emitReset();
    return true;
}

} // namespace txcore
