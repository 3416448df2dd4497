/*
 * Lets the user pick a gradient from tabbed grids, one page per gradient group, or make one in a
 * separate editor. Selecting a row, changing the tab, editing and resetting all work on the same
 * member, gradient_, which runGradientPickerDialog copies to its caller when the dialog ends with
 * OK. A page's number is both its tab index and its place in pages_, so the two must be filled in
 * the same order.
 */
#include "gui/windows/GradientPickerDialog.h"

#include "core/models/proxies/ModelProxySort.h"
#include "gui/controls/ColourGridCellRenderers.h"
#include "gui/controls/GradientEditorDialog.h"
#include "gui/controls/GradientModels.h"
#include "gui/controls/GradientPicker.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

// What one page needs for as long as its grid is shown. The proxy is declared after the model it
// reads, so it is destroyed before it. The grid belongs to the window tree, hence the plain
// pointer.
struct GradientPickerDialog::Tab
{
    RCPtr<GradientModelGroupModel> model;
    std::unique_ptr<ModelProxySort> proxy;
    // Grids hold their renderers by reference count.
    RCPtr<GradientGridCellRenderer> renderer{new GradientGridCellRenderer(gradientGroupCellInfo)};
    ModelGridAuto* grid = nullptr;
    GridKbdFindController find;
};

namespace {

// The caller's gradient is written only on OK; any other result leaves it as it was.
int runEditor(wxWindow* parent, const String& title, Gradient& gradient)
{
    GradientEditorDialog editor(parent, title);
    editor.setGradient(gradient);
    editor.CentreOnParent();
    const int result = editor.ShowModal();
    if (result == wxID_OK)
        gradient = editor.gradient();
    return result;
}

} // namespace

GradientPickerDialog::GradientPickerDialog(wxWindow* picker, const String& title)
    : Dialog(picker, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    tabs_ = new TabControl(this, TabControl::kPlainStrip);
    tabs_->SetMinSize(scaleByDpi(this, 300, 350));

    std::vector<RCPtr<GradientModelGroup>> groups;
    // The recent group takes page 0, so registry group i is shown on page i + 1: three registered
    // groups give pages 0 to 3.
    groups.emplace_back(new GradientModelGroupRecent);
    GradientGroupRegistry& registry = GradientGroupRegistry::instance();
    for (int i = 0; i < registry.count(); ++i)
        groups.emplace_back(new GradientModelGroupGeneric(registry.group(i)));
    for (RCPtr<GradientModelGroup>& group : groups) {
        auto tab = std::make_unique<Tab>();
        tab->model = RCPtr<GradientModelGroupModel>(new GradientModelGroupModel(group));
        tab->proxy = std::make_unique<ModelProxySort>();
        tab->proxy->setSourceModel(tab->model.get());
        tab->proxy->setSort(0, ModelSortMode(1));
        tab->grid =
            new ModelGridAuto(tabs_->contentPanel(), wxVSCROLL | wxBORDER_NONE, tab->proxy.get());
        tab->grid->setCellRenderer(tab->renderer.get());
        tab->find.setGrid(tab->grid);
        // Taken before the push_back below, so it is the place this tab is about to get; the
        // selection handler captures the number.
        const int index = int(pages_.size());
        tab->grid->rootSelectionChanged.connect(
            this, [this, index](const ModelSelection&) { chooseFrom(index); });
        tab->grid->rootActivated.connect(this, [this] { accept(); });
        tab->grid->Bind(wxEVT_KEY_DOWN, &GradientPickerDialog::onGridKey, this);
        tabs_->addPage(tab->grid, ClientTabInfo(group->name()));
        pages_.push_back(std::move(tab));
    }
    // Selected before the handler is connected, so opening the first page does not run it.
    tabs_->setSelection(0);
    tabs_->windowSelected.connect(this, [this](wxWindow*) {
        chooseFrom(tabs_->currentIndex());
        // Focus is set once the current event is done, and the page is looked up again then, as
        // the tab may have changed in between.
        CallAfter([this] { focusCurrentGrid(); });
    });

    auto* custom = new Button(this, translate(String("&Custom...")));
    auto* reset = new Button(this, translate(String("Reset to &Default")));
    custom->clicked.connect(this, [this] { this->custom(); });
    reset->clicked.connect(this, [this] { resetToDefault(); });

    const int gap = defaultBorder();
    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(custom, 0, wxRIGHT, gap);
    actions->Add(reset, 0);
    actions->AddStretchSpacer(1);
    auto* ending = new wxBoxSizer(wxHORIZONTAL);
    ending->AddStretchSpacer(1);
    ending->Add(new Button(this, translate(String("OK")), 0, wxID_OK), 0, wxRIGHT, gap);
    ending->Add(new Button(this, translate(String("Cancel")), 0, wxID_CANCEL), 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tabs_, 1, wxEXPAND | wxBOTTOM, gap);
    column->Add(actions, 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(new LabelDivider(this, String()), 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(ending, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, gap);
    SetSizerAndFit(outer);
}

GradientPickerDialog::~GradientPickerDialog()
{
    // The find controllers let go of their grids while these still exist; DestroyChildren deletes
    // the grids next, and pages_ is released after this body.
    for (auto& tab : pages_)
        tab->find.setGrid(nullptr);
    // The grids show the tabs' models: they go first.
    DestroyChildren();
}

ModelGridAuto* GradientPickerDialog::gridAt(int tab) const
{
    // Null for an index outside the pages, such as -1, so callers test the result.
    return tab >= 0 && tab < tabCount() ? pages_[std::size_t(tab)]->grid : nullptr;
}

void GradientPickerDialog::chooseFrom(int index)
{
    if (index < 0 || index >= tabCount())
        return;
    Tab& tab = *pages_[std::size_t(index)];
    const ModelSelection& selection = tab.grid->rootSelection();
    // A page with nothing selected keeps the earlier choice: merely leafing through the tabs does
    // not clear gradient_.
    if (selection.isEmpty())
        return;
    // The root selection holds indexes of the tab's own model, not of the sorted proxy, so the
    // first one can be looked up there directly.
    const SmartGradient chosen = tab.model->gradientAt(selection.first());
    if (chosen.isSet())
        gradient_ = chosen;
}

void GradientPickerDialog::focusCurrentGrid()
{
    if (ModelGridAuto* grid = gridAt(tabs_->currentIndex()))
        grid->SetFocus();
}

void GradientPickerDialog::setGradient(const SmartGradient& value)
{
    gradient_ = value;
    adoptDefault(gradient_, value);
    // The first page that holds the value wins. The recent page is passed over, so a gradient
    // found only there is not selected; with no match the tab and the selections stay as they are
    // and gradient_ still holds the value.
    for (int i = 0; i < tabCount(); ++i) {
        Tab& tab = *pages_[std::size_t(i)];
        if (tab.model->group()->isRecent())
            continue;
        const ModelIndex found = tab.model->indexOfGradient(value);
        if (!found.isValid())
            continue;
        tabs_->setSelection(i);
        // The index comes from the source model, so the root variants of select and scroll are
        // used; the row shown depends on the sorting.
        tab.grid->setRootSelection(ModelSelection(found));
        tab.grid->scrollToRootIndex(found);
        tab.grid->SetFocus();
        return;
    }
}

void GradientPickerDialog::onGridKey(wxKeyEvent& event)
{
    const int current = tabs_->currentIndex();
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        accept();
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (current > 0)
            tabs_->setSelection(current - 1);
        // The key is consumed at the first tab too, so the grid never sees it as a sideways move.
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        // With three tabs and the last one current, 2 + 1 < 3 fails and the tab stays: there is no
        // wrapping round.
        if (current + 1 < tabCount())
            tabs_->setSelection(current + 1);
        return;
    default:
        // Other keys must go on, or the grid would lose its own keyboard handling, such as moving
        // up and down.
        event.Skip();
    }
}

void GradientPickerDialog::custom()
{
    // The editor works on a copy, so cancelling it returns to this dialog with the choice
    // untouched.
    Gradient edited = gradient_.gradient();
    // A runner set in the hook takes the place of the built-in editor; it has to return wxID_OK
    // for its result to be used.
    EditorRunner runner = EditorRunnerHook::get();
    if (!runner)
        runner = runEditor;
    if (runner(this, GetTitle(), edited) != wxID_OK)
        return;
    gradient_.setGradient(edited);
    // Accepting the editor accepts this dialog as well, without a further OK.
    endModal(okId);
}

void GradientPickerDialog::resetToDefault()
{
    gradient_.resetToDefault();
    endModal(okId);
}

int runGradientPickerDialog(GradientPicker& picker, const String& title, SmartGradient& gradient,
                            wxSize& size)
{
    GradientPickerDialog dialog(&picker, title);
    dialog.setGradient(gradient);
    // A size with a zero or negative side means none is remembered, and the fitted size stays: (0,
    // 0) is ignored, (500, 400) is applied. The dialog is centred again because its size has
    // changed.
    if (size.x > 0 && size.y > 0) {
        dialog.SetSize(size);
        dialog.CentreOnParent(wxBOTH);
    }
    const int result = runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (result == wxID_OK) {
        // Both outputs change on OK only, so the size of a dialog that was resized and then
        // cancelled is not kept.
        gradient = dialog.gradient();
        size = dialog.GetSize();
    }
    return result;
}

} // namespace korr::gui::wx
