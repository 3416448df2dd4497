/*
 * Shows a modal list of commands with their shortcuts and runs the chosen one once the modal loop
 * has ended. Enter, a grid activation and a typed shortcut all lead to activateRow, and from there
 * through triggerIn to setPending, which records the action and closes the dialog; ShowModal then
 * triggers it. The dialog is its grid's cell renderer and owns the grid's model as a member, which
 * dictates the order of teardown. Entries must be in place before fitToContents, which measures
 * them.
 */
#include "app/object_views/QuickKeyDialog.h"

#include "core/models/model/ModelSelection.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/windows/ModalLoop.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <algorithm>

namespace korr {

void QuickKeyAction::triggerIn(QuickKeyDialog& dialog)
{
    dialog.setPending(this);
}

int QuickKeyModel::rowCount(const ModelIndex& parent) const
{
    // The list is flat: only the root has rows, so an entry reports no children.
    return parent.isRoot() ? static_cast<int>(entries_.size()) : 0;
}

int QuickKeyModel::columnCount(const ModelIndex&) const
{
    return 1;
}

String QuickKeyModel::text(const ModelIndex& index, int) const
{
    const QuickKeyAction* action = index.isValid() ? actionAt(index.row()) : nullptr;
    return action ? action->plainLabel() : String();
}

void QuickKeyModel::setEntries(Entries entries)
{
    // Listeners have to hear of the reset before the entries change and again afterwards, so the
    // replacement stays between the two signals.
    emitAboutToReset();
    entries_ = std::move(entries);
    emitStructureReset();
}

// The pointer is borrowed from the entry list and may dangle after setEntries. A row out of range
// gives null, which callers test for.
QuickKeyAction* QuickKeyModel::actionAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return nullptr;
    return entries_[static_cast<std::size_t>(row)].get();
}

QuickKeyDialog::QuickKeyDialog(wxWindow* parent, const String& title)
    : gui::wx::Dialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    // Held by value: pinned, so that the grid's counted reference never
    // deletes it.
    model_.addRef();
    // The grid holds its renderer by a counted reference: the dialog, its
    // own renderer, is pinned the same way.
    gui::wx::BasicGridCellRenderer::addRef();
    grid_ = new gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid_->setModel(&model_);
    grid_->setCellRenderer(static_cast<ui::IGridCellRenderer*>(this));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, gui::wx::defaultBorder());
    SetSizer(sizer);
    Layout();
    grid_->activated.connect(this, &QuickKeyDialog::activateRow);
}

QuickKeyDialog::~QuickKeyDialog()
{
    pending_ = nullptr;
    // The grid draws through this renderer and shows the model member: it
    // goes before either.
    DestroyChildren();
    // DestroyChildren has already deleted the grid, so the pointer must not be used again.
    grid_ = nullptr;
    model_.setEntries({});
}

void QuickKeyDialog::setEntries(QuickKeyModel::Entries entries)
{
    model_.setEntries(std::move(entries));
}

void QuickKeyDialog::addKey(const String& label, int keyCode, int modifiers,
                            std::function<void()> run)
{
    auto entry = std::make_shared<QuickKeyAction>();
    entry->setLabel(label);
    entry->setShortcut(modifiers, keyCode);
    entry->triggered.connect([run = std::move(run)](bool, gui::wx::ActionEventArgs&) {
        if (run)
            run();
    });
    // Appends to a copy and sets the whole list anew, so each added key resets the model once.
    QuickKeyModel::Entries entries = model_.entries();
    entries.push_back(std::move(entry));
    model_.setEntries(std::move(entries));
}

void QuickKeyDialog::addCheckedKey(const String& label, int keyCode, std::function<bool()> run)
{
    // The result of run is dropped: by the time it is called the dialog has closed, so it cannot
    // keep it open.
    addKey(label, keyCode, wxACCEL_NORMAL, [run = std::move(run)] {
        if (run)
            (void)run();
    });
}

void QuickKeyDialog::activateCurrent()
{
    const ModelSelection& selection = grid_->rootSelection();
    if (selection.isEmpty())
        return;
    activateRow(selection.first());
}

void QuickKeyDialog::activateRow(const ModelIndex& index)
{
    if (!index.isValid())
        return;
    if (QuickKeyAction* action = model_.actionAt(index.row()))
        action->triggerIn(*this);
}

int QuickKeyDialog::contentWidth(const std::vector<std::pair<int, int>>& textWidths)
{
    int width = kMinimumWidth;
    // The widest row decides: a label of 80 and a key of 30 ask for 110 plus kTextGap, and
    // kMinimumWidth is the floor.
    for (const auto& [label, key] : textWidths)
        width = std::max(width, label + key + kTextGap);
    return width;
}

void QuickKeyDialog::fitToContents()
{
    wxClientDC dc(grid_);
    dc.SetFont(grid_->GetFont());
    std::vector<std::pair<int, int>> widths;
    for (const auto& entry : model_.entries()) {
        if (!entry)
            continue;
        const String key = entry->shortcutText();
        widths.emplace_back(dc.GetTextExtent(entry->plainLabel()).x,
                            key.empty() ? 0 : dc.GetTextExtent(key).x);
    }
    const int rows = model_.rowCount();
    const wxSize size(contentWidth(widths), rows * bestHeight(grid_) + kHeightMargin);
    // Fit() sizes the dialog from the sizer's minimum, so without this minimum the grid could
    // shrink again.
    grid_->SetMinClientSize(size);
    grid_->SetClientSize(size);
    Fit();
}

void QuickKeyDialog::setPending(QuickKeyAction* action)
{
    pending_ = action;
    endModal(okId);
}

int QuickKeyDialog::ShowModal()
{
    // Clears the choice of an earlier run, so that cancelling this one triggers nothing.
    pending_ = nullptr;
    const int code = gui::wx::runModalLoop(*this, [this] { return wxDialog::ShowModal(); });
    if (QuickKeyAction* action = pending_.get()) {
        pending_ = nullptr;
        gui::wx::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
    }
    return code;
}

void QuickKeyDialog::onCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        endModal(cancelId);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        activateCurrent();
        return;
    default:
        // Keys that match no shortcut have to be skipped, or the grid would never receive them,
        // arrow keys included.
        if (!activateShortcut(event))
            event.Skip();
    }
}

bool QuickKeyDialog::activateShortcut(const wxKeyEvent& event)
{
    constexpr int kModifiers = wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT;
    // Masking drops other modifiers, and the rest must match exactly: Ctrl+Shift+C does not
    // trigger a Ctrl+C entry. The wxMOD and wxACCEL bits have equal values for these three keys.
    const int modifiers = event.GetModifiers() & kModifiers;
    const int key = event.GetKeyCode();
    for (int row = 0; row < model_.rowCount(); ++row) {
        QuickKeyAction* action = model_.actionAt(row);
        if (!action || !action->isEnabled() || !action->shortcut().IsOk())
            continue;
        const wxAcceleratorEntry& shortcut = action->shortcut();
        // A shortcut stored as 'c' (99) becomes 99 + 65 - 97 = 67, 'C', to compare equal. The
        // first enabled match wins.
        int wanted = shortcut.GetKeyCode();
        // The key events of letters carry the capital.
        if (wanted >= 'a' && wanted <= 'z')
            wanted += 'A' - 'a';
        if (wanted == key && (shortcut.GetFlags() & kModifiers) == modifiers) {
            activateRow(model_.index(row, 0));
            return true;
        }
    }
    return false;
}

void QuickKeyDialog::draw(ui::GridCellRenderInfo& context)
{
    prepare(context);
    gui::wx::GridCellRenderInfo& info = gui::wx::GridCellRenderInfo::of(context);
    policy_.shrink(info);
    policy_.background(info);
    const wxRect content = info.contentRect;
    const String label = info.text;
    const QuickKeyAction* action = model_.actionAt(info.row);
    const String key = action ? action->shortcutText() : String();
    if (!key.empty()) {
        info.text = key;
        info.textAlignment = ui::kAlignEnd;
        policy_.text(info);
        // Gives the label the full content area again, whatever drawing the shortcut did to it.
        info.contentRect = content;
    }
    info.text = label;
    info.textAlignment = ui::kAlignStart;
    policy_.text(info);
}

} // namespace korr
