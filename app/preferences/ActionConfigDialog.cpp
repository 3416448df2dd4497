/*
 * Builds a modeless window that edits keyboard shortcuts in a private model and writes them to the
 * live commands only on Ok. Choosing a group makes its entries the source of a sorting proxy, and
 * the command grid shows that proxy, so grid rows must be mapped back before an entry is touched.
 * The scheme list, the prompt and Clear all change the model and then go through one refresh that
 * redraws the grid, the label and the buttons. Changes the dialog makes to the scheme choice run
 * under a flag, so they are not taken for the user's. A start-up function registers the window
 * with the main frame.
 */
#include "app/preferences/ActionConfigDialog.h"

#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/preferences/ActionSchemesConfigDialog.h"
#include "app/preferences/ShortcutKeyPrompt.h"
#include "app/views/CommandIds.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/help/HelpId.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Splitter.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <wx/image.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String configText(const wchar_t* text)
{
    return korr::translate(String(text));
}

// Marks the scheme choice's selection as the dialog's own while it lives.
class FillingScope
{
public:
    // The earlier value is kept, not assumed false, so a scope opened inside another does not end
    // the outer one early.
    explicit FillingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FillingScope() { flag_ = before_; }
    FillingScope(const FillingScope&) = delete;
    FillingScope& operator=(const FillingScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

// A null window is skipped, so callers need not check.
void assignConfigHelp(const char* id, wxWindow* window)
{
    if (window)
        korr::AssignHelpId(korr::defineHelpId(id), window);
}

} // namespace

// The controls are built first, then connected, then filled. The handlers are therefore live
// during the filling, and filling_ keeps fillSchemeChoice from loading a scheme.
ActionConfigDialog::ActionConfigDialog(wxWindow* parent, AppActions& table)
    : gw::Dialog(parent, configText(L"Configure Keyboard Shortcuts"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "ActionConfigDialog"),
      actionTable(table), customText(configText(L"Custom")), defaultText(configText(L"Default")),
      model_(std::make_unique<ActionGroupModel>(table)),
      schemes_(std::make_unique<ActionSchemeModel>()),
      actionsProxy_(std::make_unique<korr::ModelProxySort>())
{
    // Escape and the close box close as Cancel does.
    destroyOnClose = true;
    // Carried over from the table so that the first fillSchemeChoice can select the scheme in use.
    model_->schemeName = table.schemeName();

    // The scheme section.
    auto* schemeSection = new gw::DivBoxSizer(this, configText(L"Scheme"));
    schemeChoice_ = new gw::ComboBox(this, wxCB_READONLY);
    configureSchemesButton_ = new gw::Button(this, configText(L"Confi&gure Schemes..."));
    auto* schemeRow = new wxBoxSizer(wxHORIZONTAL);
    schemeRow->Add(schemeChoice_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    schemeRow->Add(configureSchemesButton_, 0, wxALIGN_CENTER_VERTICAL);
    schemeSection->Add(schemeRow, 0, wxEXPAND);

    // The groups beside their commands.
    splitter_ = new gw::Splitter(this);
    categoryGrid_ = new gw::ModelGridAuto(splitter_, wxVSCROLL | wxBORDER_THEME, model_.get());
    actionGrid_ = new gw::ModelGridAuto(splitter_, wxVSCROLL | wxBORDER_THEME);
    // The proxy has no source yet; onCategorySelected gives it one at the end of the constructor.
    actionGrid_->setModel(actionsProxy_.get());
    // The command's icon at the left of its label; labels of commands
    // without one start at the same place.
    {
        const int side = gw::scaleByDpiValue(this, 16);
        wxImage clear(side, side);
        clear.InitAlpha();
        // InitAlpha only provides the alpha channel. One zero byte per pixel, side * side in all,
        // makes the image fully transparent.
        std::fill_n(clear.GetAlpha(), side * side, static_cast<unsigned char>(0));
        const wxBitmap blank(clear);
        actionGrid_->setCellRenderer(new gw::BitmapGridCellRenderer(
            [blank](gw::GridCellRenderInfo& info, wxBitmap& bitmap) {
                // The model's own bitmap goes first; the blank only stands in where the model gave
                // none.
                gw::BitmapGridCellRenderer::modelBitmap(info, bitmap);
                // Only the label column is padded. In the shortcut column a blank would push the
                // text aside for no icon.
                if (!bitmap.IsOk() && info.index().column() == 0)
                    bitmap = blank;
            },
            side));
    }
    splitter_->setWindows(categoryGrid_, actionGrid_, true);
    splitter_->setPaneSizes(gw::scaleByDpiValue(this, 150), -1);
    gw::HeaderView* header = actionGrid_->headerView();
    header->setSortable(true);
    header->sortChanged.connect(this, [this](int column, int order) {
        // Orders 1 and 2 pass through as sort modes; any other value becomes 0, so the cast gets
        // no other number.
        actionsProxy_->setSort(
            column, static_cast<korr::ModelSortMode>(order == 1 || order == 2 ? order : 0));
    });

    // The selected command's shortcut.
    auto* configureSection = new gw::DivBoxSizer(this, configText(L"Configure"));
    auto* commandLabel = new gw::Label(this, configText(L"Keyboard Command:"));
    shortcutLabel_ = new gw::Label(this, String());
    {
        wxFont bold = shortcutLabel_->GetFont();
        bold.SetNumericWeight(700);
        shortcutLabel_->SetFont(bold);
    }
    setupButton_ = new gw::Button(this, configText(L"&Setup..."));
    clearButton_ = new gw::Button(this, configText(L"C&lear"));
    // Both stay off until onActionSelected finds an entry to act on.
    setupButton_->Disable();
    clearButton_->Disable();
    auto* configureRow = new wxBoxSizer(wxHORIZONTAL);
    configureRow->Add(commandLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    configureRow->Add(shortcutLabel_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    configureRow->Add(setupButton_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    configureRow->Add(clearButton_, 0, wxALIGN_CENTER_VERTICAL);
    configureSection->Add(configureRow, 0, wxEXPAND);

    okButton_ = new gw::Button(this, configText(L"&Ok"));
    cancelButton_ = new gw::Button(this, configText(L"&Cancel"));
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(okButton_, 0);
    answers->AddSpacer(5);
    answers->Add(cancelButton_, 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(schemeSection, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 5);
    column->Add(splitter_, 1, wxEXPAND | wxALL, 5);
    column->Add(configureSection, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(answers, 0, wxEXPAND | wxALL, 5);
    SetSizer(column);

    assignConfigHelp("ActionConfigDialog/scheme", schemeChoice_);
    assignConfigHelp("ActionConfigDialog/configureSchemesButton", configureSchemesButton_);
    assignConfigHelp("ActionConfigDialog/category", categoryGrid_);
    assignConfigHelp("ActionConfigDialog/actions", actionGrid_);
    assignConfigHelp("ActionConfigDialog/setupButton", setupButton_);
    assignConfigHelp("ActionConfigDialog/clearButton", clearButton_);
    assignConfigHelp("ActionConfigDialog/okButton", okButton_);
    assignConfigHelp("ActionConfigDialog/cancelButton", cancelButton_);

    schemeChoice_->selectionChanged.connect(this, [this](int index) { onSchemeSelected(index); });
    configureSchemesButton_->clicked.connect(this, [this] { onConfigureSchemes(); });
    categoryGrid_->selectionChanged.connect(
        this, [this](const korr::ModelSelection&) { onCategorySelected(); });
    actionGrid_->selectionChanged.connect(
        this, [this](const korr::ModelSelection&) { onActionSelected(); });
    actionGrid_->Bind(wxEVT_SIZE, &ActionConfigDialog::onActionGridSize, this);
    setupButton_->clicked.connect(this, [this] { onSetup(); });
    clearButton_->clicked.connect(this, [this] { onClear(); });
    okButton_->clicked.connect(this, [this] { onOk(); });
    cancelButton_->clicked.connect(this, [this] { onCancel(); });

    fillSchemeChoice();
    categoryGrid_->selectRow(0);
    // Called directly so that the first group is shown even if selecting the row raised no signal;
    // showing a group twice does no harm.
    onCategorySelected();

    SetMinSize(gw::scaleByDpi(this, 300, 150));
    SetSize(gw::scaleByDpi(this, 500, 500));
    CentreOnParent(wxBOTH);
}

// The grids are child windows and are destroyed by the base class, after this class's members.
// They must let go of the models here, or they would still point at freed ones. The proxy likewise
// drops its source, which lives inside model_.
ActionConfigDialog::~ActionConfigDialog()
{
    actionGrid_->detachModel();
    categoryGrid_->detachModel();
    actionsProxy_->setSourceModel(nullptr);
}

// Rebuilds the list from the stored schemes and selects the entry that fits the model. It runs at
// the start and again after the schemes dialog, which may have added, renamed or deleted files.
void ActionConfigDialog::fillSchemeChoice()
{
    // Filling selects: nothing of it is the user's choice.
    const FillingScope filling(filling_);
    schemes_->items().clear();
    schemes_->emitReset();
    schemeChoice_->clear();
    schemeChoice_->append(customText, nullptr);
    schemeChoice_->append(defaultText, nullptr);
    ActionGroupModel::listSchemes(*schemes_);
    for (const ActionScheme& scheme : schemes_->items())
        schemeChoice_->append(scheme.name, nullptr);
    // Without a scheme name the choice is "Default" or "Custom". With one, it is the stored scheme
    // of that name, two places further down: row 1 of schemes_ is entry 3. A name that is no
    // longer stored falls back to "Custom".
    int chosen = model_->isDefault() ? 1 : 0;
    if (!model_->schemeName.empty()) {
        chosen = 0;
        for (int i = 0; i < schemes_->count(); ++i)
            if (schemes_->at(i).name == model_->schemeName)
                chosen = i + 2;
    }
    schemeChoice_->setSelection(chosen);
}

void ActionConfigDialog::onSchemeSelected(int index)
{
    // A negative index means no selection, and filling_ marks a selection made by the dialog
    // itself; neither may change the model.
    if (index < 0 || filling_)
        return;
    // Index 0, "Custom", takes neither branch: the shortcuts stay as they are and are only shown
    // again.
    if (index == 1) {
        model_->resetToDefaults();
    } else if (index >= 2 && schemes_->isValidRow(index - 2)) {
        const ActionScheme scheme = schemes_->at(index - 2);
        try {
            model_->load(scheme.path);
        } catch (const korr::Exception& error) {
            gw::AppWarningMessageBox(error.message(), wxOK, this);
            return;
        }
        // Loading also sets the name found in the file, which onImport relies on. The listed name
        // replaces it, because that is what fillSchemeChoice compares.
        model_->schemeName = scheme.name;
    }
    refreshActions();
    Layout();
}

void ActionConfigDialog::onConfigureSchemes()
{
    {
        // The inner dialog works on a copy of the scheme list but on this very model. Its saves
        // and renames can change schemeName, while the list here is stale until it is filled
        // again.
        ActionSchemesConfigDialog schemesDialog(this, *schemes_, *model_);
        schemesDialog.runModal();
    }
    fillSchemeChoice();
}

// An invalid row leaves the group shown before in place. The proxy needs its new source before a
// row is selected, since the selection is looked up through it.
void ActionConfigDialog::onCategorySelected()
{
    const int row = categoryGrid_->currentRow();
    if (!model_->isValidRow(row))
        return;
    // Points into model_, which owns the group; it is not to be deleted here.
    group_ = model_->at(row).get();
    actionsProxy_->setSourceModel(&group_->actions);
    fitActionColumns();
    // An empty group selects row -1, so selectedEntry answers null and the buttons go off.
    actionGrid_->selectRow(group_->actions.count() > 0 ? 0 : -1);
    onActionSelected();
}

// The pointer refers to an element of the shown group's list, so it is meant for use at once, not
// for keeping.
ActionInfo* ActionConfigDialog::selectedEntry()
{
    const int row = actionGrid_->currentRow();
    if (!group_ || row < 0 || row >= actionsProxy_->rowCount())
        return nullptr;
    // The grid row is a sorted position. With the list sorted, shown row 0 may be source row 4,
    // and using 0 directly would edit another command.
    const korr::ModelIndex source = actionsProxy_->mapToSource(actionsProxy_->index(row, 0));
    return group_->actions.isValidRow(source.row()) ? &group_->actions.at(source.row()) : nullptr;
}

void ActionConfigDialog::onActionSelected()
{
    const ActionInfo* entry = selectedEntry();
    shortcutLabel_->SetLabel(entry ? shortcutDisplayText(entry->accelerator) : String());
    setupButton_->Enable(entry != nullptr);
    clearButton_->Enable(entry != nullptr);
    // The label's text has a new width, so the row is laid out again.
    Layout();
}

// Every change to the model's shortcuts ends here. The row is read before the model signals its
// change and selected again afterwards if it still exists; what is kept is the position.
void ActionConfigDialog::refreshActions()
{
    const int row = actionGrid_->currentRow();
    model_->entriesChanged();
    // A new shortcut may be wider than the old ones, so the columns are measured again.
    fitActionColumns();
    if (row >= 0 && row < actionsProxy_->rowCount())
        actionGrid_->selectRow(row);
    onActionSelected();
}

void ActionConfigDialog::onSetup()
{
    if (!selectedEntry())
        return;
    // Stays empty when the prompt ends without a key; then nothing changes.
    std::optional<wxAcceleratorEntry> shortcut;
    {
        // The block destroys the prompt before captureShortcut can open a message box.
        ShortcutKeyPrompt prompt(this);
        shortcut = prompt.run();
    }
    if (shortcut)
        captureShortcut(*shortcut);
}

// All checks and the question come before the first write, so a refused key or an answer of No
// leaves the model as it was.
void ActionConfigDialog::captureShortcut(const wxAcceleratorEntry& shortcut)
{
    ActionInfo* entry = selectedEntry();
    if (!entry)
        return;
    if (!isShortcutKey(shortcut.GetKeyCode())) {
        gw::AppWarningMessageBox(configText(L"Cannot use the selected key as a shortcut"), wxOK,
                                 this);
        return;
    }
    gw::Action* action = entry->action;
    std::vector<ActionInfo*> inUse;
    model_->findByAccelerator(shortcut, inUse);
    // The same command can have entries in several groups. Its own entries are no conflict, so
    // setting a shortcut it already has raises no question.
    std::erase_if(inUse, [action](const ActionInfo* other) { return other->action == action; });
    if (!inUse.empty()) {
        // The question names just the first holder, but Yes clears every entry found.
        const ActionInfo* first = inUse.front();
        const ActionGroup* group = model_->groupOf(first);
        const String question =
            String(configText(L"The shortcut \"%1\" is in use by the action: %2 > "
                              L"%3.\n\nClear the existing entry(s) and set up this item?"))
                .arg(shortcutDisplayText(shortcut))
                .arg(group ? group->name : String())
                .arg(actionDisplayLabel(*first->action));
        if (gw::AppWarningMessageBox(question, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) !=
            wxID_YES)
            return;
        // Flags 0 and key 0 mean no shortcut; the command id is kept.
        for (ActionInfo* other : inUse)
            other->accelerator.Set(0, 0, other->action->id());
    }
    // Every entry of the command gets the shortcut, so it reads the same in each group that lists
    // it.
    std::vector<ActionInfo*> entries;
    model_->findByAction(action, entries);
    for (ActionInfo* same : entries)
        same->accelerator.Set(shortcut.GetFlags(), shortcut.GetKeyCode(), action->id());
    {
        // Shows "Custom" with filling_ set, so onSchemeSelected ignores the change.
        const FillingScope filling(filling_);
        schemeChoice_->setSelection(0);
    }
    // The shortcuts no longer match a stored scheme. With the name empty, a later fillSchemeChoice
    // decides by isDefault instead of finding the old scheme.
    model_->schemeName.clear();
    refreshActions();
}

// Entries are matched by the command's scheme name rather than by its action object, so each one
// is cleared with the id of its own action.
void ActionConfigDialog::onClear()
{
    const ActionInfo* entry = selectedEntry();
    if (!entry)
        return;
    std::vector<ActionInfo*> entries;
    model_->findByName(actionSchemeName(*entry->action), entries);
    for (ActionInfo* same : entries)
        same->accelerator.Set(0, 0, same->action->id());
    refreshActions();
}

// The order matters: the commands get their shortcuts, the handlers refresh from them, and then
// the file is written. If writing throws, `applied` is not emitted and the window stays open.
void ActionConfigDialog::onOk()
{
    model_->apply();
    gw::ActionHandler::refreshAll();
    model_->saveUserActions();
    // A slot of `applied` may destroy the dialog, so the guard is asked before Destroy is called.
    korr::GuardedPtr<ActionConfigDialog> self(this);
    applied();
    if (self)
        Destroy();
}

// The edits live only in model_, so destroying the dialog discards them.
void ActionConfigDialog::onCancel()
{
    Destroy();
}

void ActionConfigDialog::onActionGridSize(wxSizeEvent& event)
{
    // Lets the grid's own size handling run as well.
    event.Skip();
    fitActionColumns();
}

// Example without scaling: at width 400 and a widest shortcut of 100, the shortcut needs 112, so
// the first column gets min(280, 288) = 280. At 150 it needs 162, and the first column shrinks to
// 238.
void ActionConfigDialog::fitActionColumns()
{
    const int width = actionGrid_->GetClientSize().x;
    if (width <= 0)
        return;
    // "Action" takes 70 % of the width, less when the group's widest
    // shortcut would not fit the rest.
    int shortcut = 0;
    if (group_)
        for (const ActionInfo& info : group_->actions.items())
            shortcut = std::max(
                shortcut, actionGrid_->GetTextExtent(shortcutDisplayText(info.accelerator)).x);
    // Room around the text; a group without shortcuts reserves nothing and keeps the 70 % split.
    if (shortcut > 0)
        shortcut += gw::scaleByDpiValue(this, 12);
    // If the shortcut alone is wider than the grid, the difference is negative and the first
    // column becomes 0. The second always takes the remainder, so both add up to the width.
    const int action = std::max(0, std::min(width * 70 / 100, width - shortcut));
    actionGrid_->setColWidth(0, action);
    actionGrid_->setColWidth(1, width - action);
}

std::shared_ptr<void> registerActionConfigWindow()
{
    AppMainFrame::registerWindow(cmd::actions, AppMainFrame::SecondCall::Single,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     AppActions* table = frame.actions();
                                     // Without a command table there is nothing to edit, and no
                                     // window is opened.
                                     if (!table)
                                         return nullptr;
                                     auto* dialog = new ActionConfigDialog(&frame, *table);
                                     dialog->applied.connect(
                                         &frame, [&frame] { frame.shortcutsChanged(); });
                                     return dialog;
                                 });
    // A shared_ptr built from null with a deleter still runs that deleter when its last copy goes,
    // which here registers a null factory. The caller must keep the result for as long as the
    // window is to be available.
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerWindow(cmd::actions, AppMainFrame::SecondCall::Single, nullptr);
    });
}

} // namespace txcore
