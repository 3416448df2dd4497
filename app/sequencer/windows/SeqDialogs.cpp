/*
 * Lets the user pick the kind of a new step and look at the sequencer variables. In the first
 * dialog each row carries its kind name as item data; the selection decides whether OK is enabled,
 * and after acceptance createItem() turns the selected row's name into a step through the model's
 * kind registry. The second dialog puts a grid over a model that stores nothing itself: it asks
 * the environment on each call and passes the environment's signals on to the grid.
 */
#include "app/sequencer/windows/SeqDialogs.h"

#include "app/sequencer/SeqItemKindRegistry.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/model/StandardItemModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Button.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// OK and Cancel at the right, under the grid.
wxSizer* buttonRow(wxWindow* parent, gw::Button*& ok, gw::Button*& cancel)
{
    // Both buttons become children of the parent window and are handed back through the
    // references. The caller still has to place the returned sizer and connect the clicks.
    ok = new gw::Button(parent, korr::translate("OK"), 0, wxID_OK);
    cancel = new gw::Button(parent, korr::translate("Cancel"), 0, wxID_CANCEL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(ok, 0, wxRIGHT, 5);
    row->Add(cancel, 0);
    return row;
}

} // namespace

// ---- SeqItemTypeDialog ---------------------------------------------------------

const std::vector<SeqItemTypeDialog::Row>& SeqItemTypeDialog::rows()
{
    // Captions stay untranslated here because the static table is built once; the dialog
    // translates them each time it fills its grid. The kind must match a registry name exactly, or
    // the row creates nothing.
    static const std::vector<Row> table = {
        {"Goto", "SeqItemGoto"},
        {"Group", "SeqItemGroup"},
        {"Prompt", "SeqItemPrompt"},
        {"Run Process / Batch", "SeqItemRunProcess"},
        {"Object Value: Set", "SeqItemSetObjectValue"},
        {"Object Value: Get", "SeqItemGetObjectValue"},
        {"Object Value: Wait", "SeqItemWaitObjectValue"},
        {"Set Variable", "SeqItemSetVariable"},
        {"Script", "SeqItemScript"},
        {"Serial: Command", "SeqItemSerialCmd"},
        {"Serial: Open", "SeqItemSerialOpen"},
        {"Serial: Close", "SeqItemSerialClose"},
        {"CAN: Command", "SeqItemCanCmd"},
        {"CAN: Open", "SeqItemCanOpen"},
        {"CAN: Close", "SeqItemCanClose"},
        {"CAN: Flush", "SeqItemFlushCan"},
        {"Wait", "SeqItemWait"},
    };
    return table;
}

SeqItemTypeDialog::SeqItemTypeDialog(wxWindow* parent, SequencerModel* model)
    : gw::Dialog(parent, korr::translate("Add Item"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      model_(model)
{
    okId = wxID_OK;
    cancelId = wxID_CANCEL;
    grid_ = new gw::StandardItemGrid(this);
    grid_->itemModel().setColumnTitles({korr::translate("Item Type")});
    // Without a model there is no registry, so the rows still appear but all of them get an empty
    // kind.
    const SeqItemKindRegistry* kinds = model ? model->kinds() : nullptr;
    for (const Row& row : rows()) {
        auto item = korr::makeRC<korr::StandardModelItem>(korr::translate(row.caption), 7);
        // A kind without a registered step keeps an empty name: its row
        // makes nothing.
        const bool known = kinds && kinds->contains(String(row.kind));
        item->setData(kKindRole, korr::Variant(known ? String(row.kind) : String()));
        grid_->addItem(item);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid_, 1, wxEXPAND | wxALL, 5);
    top->Add(buttonRow(this, ok_, cancel_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    SetSize(gw::scaleByDpiValue(this, 240), gw::scaleByDpiValue(this, 320));
    // The handler uses ok_, so it may only be connected after buttonRow() has made the buttons.
    grid_->selectionChanged.connect(this, [this](const korr::ModelSelection&) { updateButtons(); });
    grid_->doubleClicked.connect(this, [this](korr::ModelIndex) {
        if (!grid_->selection().isEmpty())
            accept();
    });
    // The selection is tested again here and on double click, so the dialog is not accepted
    // without a row whatever the button's state.
    ok_->clicked.connect(this, [this] {
        if (!grid_->selection().isEmpty())
            accept();
    });
    cancel_->clicked.connect(this, [this] { reject(); });
    grid_->selectRow(0);
    // Called directly so that OK has the right state even if selecting the first row announced no
    // change.
    updateButtons();
    CentreOnParent();
}

SeqItemTypeDialog::~SeqItemTypeDialog() = default;

void SeqItemTypeDialog::updateButtons()
{
    ok_->Enable(!grid_->selection().isEmpty());
}

// Reads the choice from the grid, so it must be called while the dialog still exists, and the
// model, held by plain pointer, must be alive too.
SeqItem* SeqItemTypeDialog::createItem()
{
    const korr::ModelSelection& selection = grid_->rootSelection();
    if (selection.isEmpty() || !model_ || !model_->kinds())
        return nullptr;
    const korr::ModelIndex first = selection.first();
    korr::StandardModelItem* row = grid_->itemModel().item(first.row());
    if (!row)
        return nullptr;
    const String kind = row->data(kKindRole).toString();
    // An empty kind marks a row whose step was not registered when the dialog was built.
    return kind.empty() ? nullptr : model_->kinds()->create(kind, model_);
}

// ---- SeqVarModel ---------------------------------------------------------------

SeqVarModel::SeqVarModel(SequencerEnv* env) : env_(env)
{
    if (!env)
        return;
    // A changed value leaves the rows as they are, so a change notice is enough; it carries an
    // empty selection instead of the variable's row. A change to the list itself moves row numbers
    // and needs the full reset below.
    env->variableChanged.connect(this, [this](const String&, const korr::Variant&) {
        emitChanged(korr::ModelSelection());
    });
    env->variablesChanged.connect(this, [this] { emitStructureReset(); });
}

SeqVarModel::~SeqVarModel() = default;

int SeqVarModel::rowCount(const korr::ModelIndex& parent) const
{
    // The guarded pointer is read anew on each call: once the environment is gone the model simply
    // has no rows. Only the root has children, which keeps the list flat.
    SequencerEnv* env = env_.get();
    return env && parent.isRoot() ? env->variableCount() : 0;
}

int SeqVarModel::columnCount(const korr::ModelIndex&) const
{
    return 2;
}

String SeqVarModel::columnTitle(int column, const korr::ModelIndex&) const
{
    switch (column) {
    case 0:
        return korr::translate("Name");
    case 1:
        return korr::translate("Value");
    default:
        return String();
    }
}

String SeqVarModel::text(const korr::ModelIndex& index, int) const
{
    SequencerEnv* env = env_.get();
    // The index may be older than the variable list, for example row 4 after the list shrank to 3,
    // so it is checked against the present count.
    if (!env || index.row() < 0 || index.row() >= env->variableCount())
        return String();
    const String name = env->variableName(index.row());
    switch (index.column()) {
    case 0:
        return name;
    case 1:
        return env->variable(name).toString();
    default:
        return String();
    }
}

// ---- SeqVarDialog --------------------------------------------------------------

SeqVarDialog::SeqVarDialog(SequencerEnv* env, wxWindow* parent)
    : gw::Dialog(parent, korr::translate("Variables"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      model_(korr::makeRC<SeqVarModel>(env))
{
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    gw::attachHeaderView(grid_);
    grid_->setModel(model_.get());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid_, 1, wxEXPAND | wxALL, 5);
    top->Add(buttonRow(this, ok_, cancel_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    SetSize(gw::scaleByDpiValue(this, 320), gw::scaleByDpiValue(this, 480));
    // The model offers no way to write a value, so there is nothing to apply or discard and both
    // buttons just close.
    ok_->clicked.connect(this, [this] { Close(); });
    cancel_->clicked.connect(this, [this] { Close(); });
}

SeqVarDialog::~SeqVarDialog()
{
    // The grid is a child window, destroyed by the base class after this class's members.
    // Detaching it first keeps it from using model_ after the dialog has let go of it.
    grid_->setModel(nullptr);
}

} // namespace txcore
