/*
 * Edits one smart colour, colour_, which the swatch grid, the group tabs and the action buttons
 * write and runColourPickerDialog reads back. Each tab chains a group model, a sorting proxy and a
 * grid; a selection in the grid travels through onTabSelectionChanged to take. setColour goes the
 * other way, from a colour to the tab and entry that hold it, and raises selecting_ meanwhile so
 * that its own selection is not taken for the user's.
 */
#include "gui/windows/ColourPickerDialog.h"

#include "core/models/proxies/ModelProxySort.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/ColourModels.h"
#include "gui/controls/ColourSwatchModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

// colour_ holds a value from the start, so handlers may dereference it before setColour has run.
ColourPickerDialog::ColourPickerDialog(wxWindow* picker, const String& title)
    : Dialog(picker, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      colour_(std::in_place)
{
    const int percent = dpiPercent(this);

    tabs_ = new TabControl(this, TabControl::kPlainStrip);
    swatchModel_ = RCPtr<ColourSwatchModel>(new ColourSwatchModel());
    swatchGrid_ =
        new ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, swatchModel_.get());
    swatchGrid_->setCellSpacing(1);
    swatchGrid_->setSelectionMode(0);
    // Multiplies before dividing to stay in integers: at 150 % a row is 14 * 150 / 100 = 21 pixels
    // high.
    swatchGrid_->setUniformRowHeight(static_cast<float>(14 * percent / 100));
    swatchGrid_->SetMinSize(wxSize(wxDefaultCoord, 130 * percent / 100));
    custom_ = new Button(this, translate(String("&Custom...")));
    reset_ = new Button(this, translate(String("Reset to &Default")));
    unset_ = new Button(this, translate(String("Unset")));
    divider_ = new LabelDivider(this, String());
    auto* ok = new wxButton(this, wxID_OK);
    auto* cancel = new wxButton(this, wxID_CANCEL);
    tabs_->SetMinSize(wxSize(300 * percent / 100, 350 * percent / 100));

    addTab(RCPtr<ColourModelGroupModel>(new ColourModelGroupModel(
               RCPtr<ColourModelGroup>(new ColourModelGroupRecent))),
           translate(String("Recent")));
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    for (int i = 0; i < registry.count(); ++i) {
        ColourGroup* group = registry.group(i);
        // Skipped groups get no tab, so a tab's index need not follow from its registry index.
        if (!group)
            continue;
        addTab(RCPtr<ColourModelGroupModel>(new ColourModelGroupModel(
                   RCPtr<ColourModelGroup>(new ColourModelGroupGeneric(group)))),
               group->name());
    }

    swatchGrid_->rootClicked.connect(this, [this](ModelIndex index) { onSwatchClicked(index); });
    swatchGrid_->rootActivated.connect(this,
                                       [this](ModelIndex index) { onSwatchActivated(index); });
    // Connected after the tabs are added, so page changes while the dialog is being built do not
    // reach onTabChanged.
    tabs_->windowSelected.connect(this, [this](wxWindow*) { onTabChanged(); });
    custom_->clicked.connect(this, [this] { chooseCustom(); });
    reset_->clicked.connect(this, [this] { resetToDefault(); });
    unset_->clicked.connect(this, [this] { unsetColour(); });

    const int border = defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tabs_, 1, wxEXPAND);
    column->AddSpacer(border);
    column->Add(swatchGrid_, 0, wxEXPAND);
    column->AddSpacer(border);
    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(custom_, 0, wxRIGHT, border);
    actions->Add(reset_, 0, wxRIGHT, border);
    actions->Add(unset_, 0);
    actions->AddStretchSpacer(1);
    column->Add(actions, 0, wxEXPAND);
    column->AddSpacer(border);
    column->Add(divider_, 0, wxEXPAND);
    column->AddSpacer(border);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(ok, 0, wxRIGHT, border);
    answers->Add(cancel, 0);
    column->Add(answers, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, border);
    SetSizerAndFit(outer);
}

// Detaches each find controller while its grid still exists: the controllers go with tabs_data_
// right after this body, the grids later, as child windows of the base class.
ColourPickerDialog::~ColourPickerDialog()
{
    for (auto& tab : tabs_data_)
        if (tab->find)
            tab->find->setGrid(nullptr);
}

void ColourPickerDialog::addTab(RCPtr<ColourModelGroupModel> model, const String& caption)
{
    auto tab = std::make_unique<Tab>();
    tab->model = std::move(model);
    tab->proxy = RCPtr<ModelProxySort>(new ModelProxySort());
    // Only the grid sees the sorted proxy. Selections are exchanged as root indexes, which belong
    // to tab->model, so they go to indexOfColour and colourAt without any mapping.
    tab->proxy->setSourceModel(tab->model.get());
    tab->proxy->setSort(0, ModelSortMode::Ascending);
    tab->grid = new ModelGridAuto(tabs_, wxBORDER_NONE, tab->proxy.get());
    // The grid holds its renderer.
    tab->grid->setCellRenderer(new ColourGridCellRenderer(&colourGroupCellInfo));
    tab->find = std::make_unique<GridKbdFindController>();
    tab->find->setGrid(tab->grid);

    // The count before push_back is the position the new tab will have; the handler keeps it by
    // value, so tabs must not be reordered or removed later.
    const int index = tabCount();
    tab->grid->rootSelectionChanged.connect(
        this, [this, index](const ModelSelection&) { onTabSelectionChanged(index); });
    tab->grid->rootActivated.connect(this, [this](ModelIndex) { accept(); });
    tab->grid->Bind(wxEVT_KEY_DOWN, &ColourPickerDialog::onGridKey, this);
    // The pointer is copied out because tab is empty after the move. The entry is stored before
    // addPage, so that a lookup by index during that call already finds it.
    ModelGridAuto* grid = tab->grid;
    tabs_data_.push_back(std::move(tab));
    tabs_->addPage(grid, ClientTabInfo(caption));
}

// An index out of range, such as -1, gives null; tabSelection and onTabChanged rely on this
// instead of checking the range themselves.
ModelGridAuto* ColourPickerDialog::tabGrid(int tab) const
{
    return tab >= 0 && tab < tabCount() ? tabs_data_[static_cast<std::size_t>(tab)]->grid
                                        : nullptr;
}

ColourModelGroupModel* ColourPickerDialog::tabModel(int tab) const
{
    return tab >= 0 && tab < tabCount()
               ? tabs_data_[static_cast<std::size_t>(tab)]->model.get()
               : nullptr;
}

ModelIndex ColourPickerDialog::tabSelection(int tab) const
{
    ModelGridAuto* grid = tabGrid(tab);
    if (!grid)
        return ModelIndex();
    const ModelSelection& selection = grid->rootSelection();
    return selection.isEmpty() ? ModelIndex() : selection.first();
}

void ColourPickerDialog::setColour(const SmartColour& value)
{
    // A copy takes the default source and value too.
    colour_.emplace(value);
    // Restores the earlier value at the end instead of false, so a nested call does not lower the
    // flag too soon.
    const bool wasSelecting = selecting_;
    selecting_ = true;
    for (int i = 0; i < tabCount(); ++i) {
        Tab& tab = *tabs_data_[static_cast<std::size_t>(i)];
        // Recent is the first tab and would otherwise win over the group that the colour belongs
        // to.
        if (tab.model->group() && tab.model->group()->isRecent())
            continue;
        const ModelIndex found = tab.model->indexOfColour(value);
        if (!found.isValid())
            continue;
        // Changing the page can run onTabChanged, which without selecting_ would take the entry
        // selected earlier on that page and overwrite the value just stored.
        tabs_->setSelection(i);
        tab.grid->setRootSelection(ModelSelection(found));
        tab.grid->scrollToRootIndex(found);
        tab.grid->SetFocus();
        break;
    }
    selecting_ = wasSelecting;
}

void ColourPickerDialog::take(const SmartColour& chosen)
{
    if (chosen.isSet())
        *colour_ = chosen;
}

// An unset swatch is ignored and leaves both the colour and the tabs as they were.
void ColourPickerDialog::onSwatchClicked(const ModelIndex& index)
{
    const SmartColour chosen = swatchModel_->colourAt(index);
    if (!chosen.isSet())
        return;
    // Selects the matching entry of a group tab as well.
    SmartColour value(*colour_);
    // Starting from a copy of colour_ keeps the dialog's default with the value. setColour
    // replaces colour_ whole, so passing chosen directly would lose the default that
    // resetToDefault goes back to.
    value = chosen;
    setColour(value);
}

void ColourPickerDialog::onSwatchActivated(const ModelIndex& index)
{
    const SmartColour chosen = swatchModel_->colourAt(index);
    // Checked here as well as in onSwatchClicked, since activating an unset swatch must not accept
    // the dialog.
    if (!chosen.isSet())
        return;
    onSwatchClicked(index);
    accept();
}

void ColourPickerDialog::onTabSelectionChanged(int tab)
{
    if (selecting_)
        return;
    const ModelIndex index = tabSelection(tab);
    // A cleared selection gives an invalid index and keeps the last colour.
    if (index.isValid())
        take(tabModel(tab)->colourAt(index));
}

void ColourPickerDialog::onTabChanged()
{
    const int current = tabs_->currentIndex();
    // Moving to a tab that already has a selected entry makes that entry the dialog's colour, also
    // when the move came from the Left or Right key.
    if (!selecting_)
        onTabSelectionChanged(current);
    // The focus moves only after the current event is done. The dialog may be gone by then, hence
    // the guarded pointer in place of a captured this.
    GuardedPtr<ColourPickerDialog> self(this);
    CallAfter([self, current] {
        if (ColourPickerDialog* dialog = self.get())
            if (ModelGridAuto* grid = dialog->tabGrid(current))
                grid->SetFocus();
    });
}

void ColourPickerDialog::chooseCustom()
{
    ColourModelGroupPicker custom;
    // Works on colour_ itself, so nothing needs copying back; when apply returns false the dialog
    // stays open.
    if (custom.apply(this, 0, *colour_))
        endModal(okId);
}

void ColourPickerDialog::resetToDefault()
{
    colour_->resetToDefault();
    endModal(okId);
}

void ColourPickerDialog::unsetColour()
{
    // Changes colour_ directly, because take lets only set colours through.
    colour_->setSource(&InvalidColourSource::instance());
    endModal(okId);
}

// The arrows count as used even at the ends: with 3 tabs and current 2, Right fails 3 < 3 and
// stays put, but the grid does not get the key.
bool ColourPickerDialog::onTabKey(wxKeyEvent& event)
{
    const int current = tabs_->currentIndex();
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        accept();
        return true;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (current > 0)
            tabs_->setSelection(current - 1);
        return true;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (current + 1 < tabCount())
            tabs_->setSelection(current + 1);
        return true;
    default:
        return false;
    }
}

void ColourPickerDialog::onGridKey(wxKeyEvent& event)
{
    // Skip hands unused keys on, so the grid's own handling of them still works.
    if (!onTabKey(event))
        event.Skip();
}

// request is changed only on OK; after any other result the picker still has its old colour and
// size.
int runColourPickerDialog(ColourPicker::DialogRequest& request)
{
    ColourPickerDialog dialog(request.picker, request.title);
    dialog.setColour(request.colour);
    // A size with a zero or negative side is ignored and the dialog keeps the size fitted by its
    // constructor. Centring comes after the resize because it depends on the size.
    if (request.size.GetWidth() > 0 && request.size.GetHeight() > 0) {
        dialog.SetSize(request.size);
        dialog.CentreOnParent(wxBOTH);
    }
    const int result = runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (result == wxID_OK) {
        request.colour = dialog.colour();
        request.size = dialog.GetSize();
    }
    return result;
}

} // namespace korr::gui::wx
