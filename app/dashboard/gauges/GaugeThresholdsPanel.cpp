/*
 * Lets the user edit a gauge's threshold list in a grid. The field traits define the columns and
 * build the cell editors, whose signals call the model's setters; each setter changes one row and
 * resets the model. The panel loads a list into the model, turns the model's signals into its
 * single changed signal and copies the rows back out on request. The dialog works on such a copy,
 * so the caller's list is replaced only after OK.
 */
#include "app/dashboard/gauges/GaugeThresholdsPanel.h"

#include "core/foundation/ui/ColourText.h"
#include "core/runtime/help/HelpId.h"
#include "gui/controls/ColourPicker.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/controls/GradientPicker.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ModalLoop.h"

#include <iomanip>
#include <sstream>
#include <wx/dc.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// Gives null when the editor is opened for another kind of model; the editor functions then return
// no editor.
GaugeThresholdModel* thresholdModel(const korr::FieldTraitsEditorParams& params)
{
    return dynamic_cast<GaugeThresholdModel*>(params.model);
}

// The text a number editor starts with: the stream's default notation.
korr::String editText(double value)
{
    // The stream's default is six significant digits, so 1234.5678 starts as 1234.57 in the editor
    // while the cell shows 1234.5678. The classic locale keeps the decimal point a dot, as
    // parseNumber expects.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return korr::String(out.str().c_str());
}

// Reads the number at the start of the text: "12 5" gives 12. With no number there, as in an empty
// text or a lone "-", it returns false and leaves the output alone.
bool parseNumber(const korr::String& text, double& out)
{
    std::istringstream in(text.toUtf8());
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value))
        return false;
    out = value;
    return true;
}

korr::gui::wx::TextEdit* numberEditor(const korr::FieldTraitsEditorParams& params, double value,
                                      bool maximum)
{
    GaugeThresholdModel* model = thresholdModel(params);
    if (!model)
        return nullptr;
    auto* edit = new gw::TextEdit(params.parent, editText(value), wxBORDER_NONE);
    edit->setValidator(korr::RCPtr<gw::Validator>(new gw::DoubleValidator()));
    // The row is fixed when the editor is created; the lambda does not follow a row that moves
    // later.
    const int row = params.index.row();
    // The lambda calls the model through the plain pointer, so the guard has to be tested first:
    // it turns null if the model is destroyed before the editor.
    const korr::GuardedPtr<korr::Model> guard(model);
    // Connected after the starting text is set, so opening the editor stores nothing. Every later
    // change of the text is stored at once: typing 12 stores 1 and then 12, and a text that does
    // not parse keeps the last stored value.
    edit->textChanged.connect(edit, [guard, model, row, maximum](const korr::String& text) {
        double parsed = 0;
        if (!guard || !parseNumber(text, parsed))
            return;
        if (maximum)
            model->setMaximum(row, parsed);
        else
            model->setMinimum(row, parsed);
    });
    return edit;
}

} // namespace

// ------------------------------------------------------------------ the model

korr::String GaugeThresholdFieldTraits::numberText(double value)
{
    // Eight significant digits: 1234.56789 is shown as 1234.5679. This affects the text only, the
    // stored value keeps its full precision.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(8) << value;
    return korr::String(out.str().c_str());
}

GaugeThresholdFieldTraits::GaugeThresholdFieldTraits()
{
    // The first pass adds "Minimum" and the second "Maximum". The flag is captured by value
    // because the lambdas outlive the loop.
    for (int which = 0; which < 2; ++which) {
        const bool maximum = which == 1;
        Field& field = addField(korr::translate(maximum ? "Maximum" : "Minimum"));
        field.displayTextFunction = [maximum](const GaugeThreshold& t) {
            return numberText(maximum ? t.maximum : t.minimum);
        };
        field.editorFunction = [maximum](const GaugeThreshold& t,
                                         const korr::FieldTraitsEditorParams& params) -> wxWindow* {
            return numberEditor(params, maximum ? t.maximum : t.minimum, maximum);
        };
    }

    Field& shading = addField(korr::translate("Shading"));
    shading.displayTextFunction = [](const GaugeThreshold& t) {
        return shadingTypeName(t.shadingType);
    };
    shading.editorFunction = [](const GaugeThreshold& t,
                                const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        GaugeThresholdModel* model = thresholdModel(params);
        if (!model)
            return nullptr;
        auto* combo = new gw::DataBoundComboBox<ShadingType>(params.parent);
        combo->append(korr::translate("Solid"), ShadingSolid);
        combo->append(korr::translate("Gradient"), ShadingGradient);
        // Selected before the signal is connected, so showing the current shading does not write
        // it back to the model.
        combo->selectData(t.shadingType);
        const int row = params.index.row();
        const korr::GuardedPtr<korr::Model> guard(model);
        combo->selectionChanged.connect(combo, [guard, model, row](ShadingType type) {
            if (guard)
                model->setShading(row, type);
        });
        return combo;
    };

    Field& colour = addField(korr::translate("Colour"));
    colour.displayTextFunction = [](const GaugeThreshold& t) {
        if (t.shadingType == ShadingSolid)
            return t.colour.qualifiedName();
        if (t.shadingType == ShadingGradient)
            return t.gradient.qualifiedName();
        return korr::String();
    };
    colour.editorFunction = [](const GaugeThreshold& t,
                               const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        GaugeThresholdModel* model = thresholdModel(params);
        if (!model)
            return nullptr;
        const int row = params.index.row();
        const korr::GuardedPtr<korr::Model> guard(model);
        // The kind of picker is decided when the editor is created, from the row's shading at that
        // time. As with the other editors, the picker gets its value before its signal is
        // connected.
        if (t.shadingType != ShadingSolid) {
            auto* picker = new gw::GradientPicker(params.parent);
            picker->SetWindowStyleFlag(wxBORDER_NONE);
            picker->setGradient(t.gradient);
            picker->gradientChanged.connect(picker,
                                            [guard, model, row](const gw::SmartGradient& g) {
                                                if (guard)
                                                    model->setGradient(row, g);
                                            });
            return picker;
        }
        auto* picker = new gw::ColourPicker(params.parent, wxBORDER_NONE);
        picker->setColour(t.colour);
        picker->colourChanged.connect(picker, [guard, model, row](const gw::SmartColour& c) {
            if (guard)
                model->setColour(row, c);
        });
        return picker;
    };
    // The swatch of the colour or a preview of the gradient fills the cell.
    colour.drawFunction = [](const GaugeThreshold& t, korr::FieldTraitsDrawParams& params) {
        // False reports that nothing was drawn; both checks that give it come before the renderer
        // is asked to prepare the cell.
        if (!params.info || !params.renderer)
            return false;
        // The cast is unchecked, so this function depends on being called by a grid whose render
        // info is the wx kind.
        auto& info = static_cast<gw::GridCellRenderInfo&>(*params.info);
        if (!info.dc)
            return false;
        params.renderer->prepare(*params.info);
        // Leaves two pixels free on each side: a cell of 60 by 20 gets a swatch of 56 by 16.
        const wxRect rect = info.cellRect.Deflate(2);
        if (t.shadingType == ShadingSolid) {
            // Without a pen the rectangle has no outline and the brush alone gives its look.
            info.dc->SetPen(*wxTRANSPARENT_PEN);
            info.dc->SetBrush(wxBrush(t.colour.toWxColour()));
            info.dc->DrawRectangle(rect);
        } else {
            gw::drawGradient(*info.dc, rect, t.gradient.value(), gw::gradientFromLeft);
        }
        return true;
    };
}

// The one path by which the setters reach a row. The row is changed in place and the reset comes
// afterwards, so listeners already see the new value. An invalid row emits nothing.
template <class F>
void GaugeThresholdModel::change(int row, F&& apply)
{
    if (!isValidRow(row))
        return;
    apply(at(row));
    emitReset();
}

void GaugeThresholdModel::setMinimum(int row, double value)
{
    change(row, [value](GaugeThreshold& t) { t.minimum = value; });
}

void GaugeThresholdModel::setMaximum(int row, double value)
{
    change(row, [value](GaugeThreshold& t) { t.maximum = value; });
}

// Changes the type alone. The row keeps both its colour and its gradient, so switching to Gradient
// and back to Solid brings the earlier colour back.
void GaugeThresholdModel::setShading(int row, ShadingType type)
{
    change(row, [type](GaugeThreshold& t) { t.shadingType = type; });
}

// Capturing by reference is enough here, because change runs the lambda before it returns.
void GaugeThresholdModel::setColour(int row, const gw::SmartColour& colour)
{
    change(row, [&colour](GaugeThreshold& t) { t.colour = colour; });
}

void GaugeThresholdModel::setGradient(int row, const gw::SmartGradient& gradient)
{
    change(row, [&gradient](GaugeThreshold& t) { t.gradient = gradient; });
}

void GaugeThresholdModel::load(const GaugeThresholdList& list)
{
    clear();
    // An empty list has no row range to announce, as its last row would be -1.
    if (!list.empty()) {
        for (const GaugeThreshold& threshold : list)
            items().push_back(threshold);
        // The rows went straight into the item store, so their insertion is announced by hand,
        // once for the whole range: three thresholds give rows 0 to 2.
        emitRowsInserted(korr::ModelIndex::root(), 0, int(list.size()) - 1);
    }
    // Sent for an empty list too, so every load ends with at least this signal.
    emitReset();
}

void GaugeThresholdModel::store(GaugeThresholdList& list) const
{
    // Walks the list and the rows together. With three nodes and two rows, two nodes are assigned
    // and the third is erased; with four rows, the fourth is appended while the iterator stays at
    // the end, and the erase removes nothing.
    auto node = list.begin();
    for (const GaugeThreshold& threshold : items()) {
        if (node != list.end())
            *node++ = threshold;
        else
            list.push_back(threshold);
    }
    list.erase(node, list.end());
}

// ------------------------------------------------------------------ the panel

GaugeThresholdsPanel::GaugeThresholdsPanel(wxWindow* parent)
    : Panel(parent, "GaugeThresholdsPanel", wxTAB_TRAVERSAL)
{
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME, &model_);
    grid_->setEditorFactory(&model_);
    renderer_ = model_.createRenderer();
    // The grid gets a plain pointer, while the member holds the counted reference for as long as
    // the panel lives.
    grid_->setCellRenderer(renderer_.get());
    gw::attachHeaderView(grid_);
    const auto iconButton = [this](const char* icon) {
        return new gw::Button(this, gw::loadIcon(icon), korr::String());
    };
    add_ = iconButton("plus.png");
    remove_ = iconButton("delete.png");
    up_ = iconButton("arrow-up.png");
    down_ = iconButton("arrow-down.png");
    const struct
    {
        const char* id;
        wxWindow* window;
    } ids[] = {{"GaugeThresholdsPanel/grid", grid_},
               {"GaugeThresholdsPanel/addButton", add_},
               {"GaugeThresholdsPanel/removeButton", remove_},
               {"GaugeThresholdsPanel/upButton", up_},
               {"GaugeThresholdsPanel/downButton", down_}};
    for (const auto& i : ids)
        korr::AssignHelpId(korr::defineHelpId(i.id), i.window);

    add_->clicked.connect(this, [this] { addThreshold(); });
    remove_->clicked.connect(this, [this] { removeSelected(); });
    up_->clicked.connect(this, [this] { moveSelected(-1); });
    down_->clicked.connect(this, [this] { moveSelected(1); });
    // Folds four signals with different parameters into one without any. A single action can emit
    // it more than once: loading a list with rows sends both an insertion and a reset, so
    // listeners have to cope with repeats.
    const auto relay = [this] { changed.emit(); };
    model_.reset.connect(this, relay);
    model_.changed.connect(this,
                           [relay](const korr::ModelSelection&, const korr::Model*) { relay(); });
    model_.rowsInserted.connect(this, [relay](const korr::ModelIndex&, int, int) { relay(); });
    model_.rowsRemoved.connect(this, [relay](const korr::ModelIndex&, int, int) { relay(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (gw::Button* b : {add_, remove_, up_, down_})
        buttons->Add(b, 0, wxRIGHT, gw::defaultBorder());
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The grid alone stretches with the panel's height; the button row keeps its own.
    column->Add(grid_, 1, wxEXPAND);
    column->Add(buttons, 0, wxTOP, gw::defaultBorder());
    SetSizer(column);
}

GaugeThresholdsPanel::~GaugeThresholdsPanel() = default;

void GaugeThresholdsPanel::setThresholds(const GaugeThresholdList& list)
{
    // The selection and the editor's state are noted first, because closing the editor and
    // reloading the rows can change both.
    const korr::ModelSelection selection = grid_->selection();
    const bool editing = grid_->editor() != nullptr;
    // The editor has to go before the rows it points at are replaced. Cancelling does not undo
    // what was typed, since that was stored as it was typed, but the load overwrites it anyway.
    grid_->closeEditor(korr::CloseEditorAction::Cancel);
    model_.load(list);
    if (!editing || selection.isEmpty())
        return;
    korr::ModelSelection kept;
    // Rows beyond the new list are dropped: with rows 1 and 4 selected and three thresholds
    // loaded, only row 1 stays.
    for (const korr::ModelIndex& index : selection)
        if (model_.isValidRow(index.row()))
            kept.add(index);
    if (kept.isEmpty())
        return;
    grid_->setSelection(kept);
    // The editor opens on the first cell of the kept selection.
    grid_->editorFor(kept.first().row(), kept.first().column(), true);
}

void GaugeThresholdsPanel::thresholds(GaugeThresholdList& list) const
{
    model_.store(list);
}

// A new threshold goes in at the current row's index, or at the end when the grid has no valid
// current row.
void GaugeThresholdsPanel::addThreshold()
{
    const int row = grid_->currentRow();
    if (!model_.isValidRow(row)) {
        model_.append(GaugeThreshold());
        return;
    }
    model_.insertItem(row, GaugeThreshold());
}

void GaugeThresholdsPanel::removeSelected()
{
    model_.removeRows(grid_->selection());
}

void GaugeThresholdsPanel::moveSelected(int direction)
{
    const korr::ModelSelection selection = grid_->selection();
    if (!model_.moveRows(selection, direction))
        return;
    // The selection follows the rows, so pressing the button again moves the same ones: rows 2 and
    // 3 moved up are selected as 1 and 2. When the model refuses the move, the selection is left
    // alone.
    korr::ModelSelection moved;
    for (const korr::ModelIndex& index : selection)
        moved.add(korr::ModelIndex(index.row() + direction, index.column()));
    grid_->setSelection(moved);
}

// ------------------------------------------------------------------ the editor

GaugeThresholdsEditor::GaugeThresholdsEditor(wxWindow* parent)
    : Dialog(parent, korr::translate("Gauge Threshold Markers Editor"),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    panel_ = new GaugeThresholdsPanel(this);
    // The standard id matters: edit compares the dialog's result with wxID_OK.
    ok_ = new gw::Button(this, korr::translate("OK"), 0, wxID_OK);
    cancel_ = new gw::Button(this, korr::translate("Cancel"), 0, wxID_CANCEL);
    korr::AssignHelpId(korr::defineHelpId("GaugeThresholdsEditor/panel"), panel_);
    korr::AssignHelpId(korr::defineHelpId("GaugeThresholdsEditor/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("GaugeThresholdsEditor/cancelButton"), cancel_);
    ok_->clicked.connect(this, [this] { accept(); });
    cancel_->clicked.connect(this, [this] { reject(); });

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND);
    column->Add(gw::rowStretchFirst(ok_, cancel_), 0, wxEXPAND | wxTOP, border);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, border);
    SetSizer(outer);
    // The size is set before centring, which works from the current size.
    SetSize(gw::scaleByDpi(this, 500, 300));
    Centre();
}

GaugeThresholdsEditor::~GaugeThresholdsEditor() = default;

bool GaugeThresholdsEditor::edit(wxWindow* parent, GaugeThresholdList& list)
{
    // The dialog can be destroyed while its modal loop runs, for instance along with its parent.
    // The guard is therefore tested again before each later use, and a dialog that is gone counts
    // as not accepted.
    korr::GuardedPtr<GaugeThresholdsEditor> dialog(new GaugeThresholdsEditor(parent));
    dialog->panel()->setThresholds(list);
    const int answer = gw::runModalLoop(*dialog, [&dialog] { return dialog->ShowModal(); });
    bool accepted = false;
    if (dialog && answer == wxID_OK) {
        // The rows are copied out before Destroy, as the panel belongs to the dialog. The caller's
        // list is then replaced in one move.
        GaugeThresholdList edited;
        dialog->panel()->thresholds(edited);
        list = std::move(edited);
        accepted = true;
    }
    // Destroy is the wx way to end a top-level window: deletion waits until its pending events are
    // handled, which a plain delete would not do.
    if (dialog)
        dialog->Destroy();
    return accepted;
}

} // namespace txcore
