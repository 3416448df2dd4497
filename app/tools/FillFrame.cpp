/*
 * Offers a choice of fill methods for one- and two-dimensional models and computes a value per
 * site from a set of known sites. attach builds the method list to suit the model, compute gathers
 * the known sites and runs the chosen method, and apply writes the result as one edit. The same
 * compute serves preview and apply, so both follow the controls as they stand at that moment.
 * Choices are kept in one static record shared by all fill windows, which each attach writes
 * before it changes the list.
 */
#include "app/tools/FillFrame.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaModelView.h"
#include "app/tools/ViewSites.h"
#include "core/foundation/base/String.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/SpinKnobEdit.h"

#include <algorithm>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {
namespace {

namespace gw = gui::wx;

EditingToolFrame::Registry& fillWindows()
{
    static EditingToolFrame::Registry windows;
    return windows;
}

// Sites of a selection entry: whole rows and columns spread over the grid.
template <class F>
void forEachSite(const ModelIndex& index, int rows, int columns, F&& each)
{
    // A negative row or column means all of them: row -1 with column 3 on an 8 by 12 grid visits
    // rows 0 to 7 of column 3, and both negative visit the whole grid. The loop conditions cut off
    // indexes beyond the grid.
    const int firstRow = index.row() < 0 ? 0 : index.row();
    const int lastRow = index.row() < 0 ? rows - 1 : index.row();
    const int firstColumn = index.column() < 0 ? 0 : index.column();
    const int lastColumn = index.column() < 0 ? columns - 1 : index.column();
    for (int r = firstRow; r <= lastRow && r < rows; ++r)
        for (int c = firstColumn; c <= lastColumn && c < columns; ++c)
            each(r, c);
}

} // namespace

FillFrame::Remembered& FillFrame::remembered()
{
    static Remembered settings;
    return settings;
}

FillFrame* FillFrame::windowOf(const MetaModelView* view)
{
    // The downcast holds because this registry is handed only to FillFrame windows.
    return static_cast<FillFrame*>(find(fillWindows(), view));
}

FillFrame* FillFrame::open(MetaModelView& view)
{
    return replace<FillFrame>(fillWindows(), view);
}

FillFrame::FillFrame(MetaModelView* view)
    : EditingToolFrame(view, fillWindows(), translate("Sparse Fill"), translate("Sparse Fill: %1"))
{
    const int border = gw::defaultBorder();
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new gw::Panel(this);
    panel_ = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* grid = new wxFlexGridSizer(2, border, border);
    grid->AddGrowableCol(1, 1);
    algorithm_ = new gw::ComboBox(panel, wxCB_READONLY);
    grid->Add(new wxStaticText(panel, wxID_ANY, translate("Algorithm")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(algorithm_, 1, wxEXPAND);
    power_ = new gw::SpinKnobEdit(panel, wxBORDER_THEME);
    grid->Add(new wxStaticText(panel, wxID_ANY, translate("Power")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(power_, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, border);

    applyDivider_ = new gw::LabelDivider(panel, translate("Apply to:"));
    top->Add(applyDivider_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    applySelection_ = new wxRadioButton(panel, wxID_ANY, translate("Selection"), wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
    applyCalibrated_ = new wxRadioButton(panel, wxID_ANY, translate("Calibrated Sites"));
    applySelection_->SetValue(true);
    top->Add(applySelection_, 0, wxALL, border);
    top->Add(applyCalibrated_, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    preview_ = new gw::CheckBox(panel, translate("Preview"));
    applyButton_ = new gw::Button(panel, translate("&Apply"));
    closeButton_ = new gw::Button(panel, translate("&Close"));
    row->Add(preview_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->Add(applyButton_, 0, wxRIGHT, border);
    row->Add(closeButton_, 0);
    top->Add(row, 0, wxEXPAND | wxALL, border);
    panel->SetSizer(top);
    outer->Add(panel, 1, wxEXPAND);

    // The power: 1 to 10, on a knob over the same span; used by IDW only.
    power_->setValidator(RCPtr<gw::Validator>(new gw::DoubleValidator(1.0, 10.0)));
    // Offset 1 plus scale 9 reaches 10, the validator's upper limit; change the three numbers
    // together.
    power_->setOffset(1.0);
    power_->setScale(9.0);
    power_->setValue(remembered().power);
    power_->Enable(false);

    AssignHelpId(*helpIdRegistry.FillFrame.algorithm, algorithm_);
    AssignHelpId(*helpIdRegistry.FillFrame.power, power_);
    AssignHelpId(*helpIdRegistry.FillFrame.applyDiv, applyDivider_);
    AssignHelpId(*helpIdRegistry.FillFrame.applySelectionCheck, applySelection_);
    AssignHelpId(*helpIdRegistry.FillFrame.applyCalibratedCheck, applyCalibrated_);
    AssignHelpId(*helpIdRegistry.FillFrame.previewCheck, preview_);
    AssignHelpId(*helpIdRegistry.FillFrame.applyButton, applyButton_);
    AssignHelpId(*helpIdRegistry.FillFrame.closeButton, closeButton_);

    // The box and the power above are restored before attach runs, because attach begins by
    // storing the controls' values and would otherwise overwrite the remembered ones. The flag is
    // set along with the box so that connectView activates the preview at once.
    preview_->SetValue(remembered().preview);
    previewShown_ = remembered().preview;

    // "Apply to" takes effect at the next computation: the radio buttons
    // themselves refresh nothing.
    preview_->changed.connect(this, [this](bool) { refreshPreview(); });
    power_->valueChanged.connect(this, [this](double) { refreshPreview(); });
    closeButton_->clicked.connect(this, [this] { reject(); });
    applyButton_->clicked.connect(this, [this] { apply(); });
    algorithm_->selectionChanged.connect(this, [this](int) { onAlgorithmChanged(); });

    SetSizerAndFit(outer);
    SetMinSize(GetSize());
    applyButton_->SetDefault();
    applyButton_->SetFocus();
    CentreOnParent(wxBOTH);
    // Comes last since it reads and fills the controls made above and computes a first proposal.
    attach(view);
}

FillFrame::~FillFrame()
{
    // Both calls belong in this destructor: the controls are child windows, which wxWidgets
    // destroys only later, in the base window's destructor, so they can still be read.
    release();
    storeSettings();
}

void FillFrame::storeSettings() const
{
    Remembered& kept = remembered();
    kept.preview = preview_->GetValue();
    kept.power = power_->value();
    // The list position is kept separately for one and two dimensions, as the third entry differs
    // between them. With nothing selected or any other dimension count, the remembered positions
    // stay unchanged.
    const int chosen = algorithm_->selection();
    if (chosen >= 0 && dimensions_ == 1)
        kept.algorithm1d = chosen;
    else if (chosen >= 0 && dimensions_ == 2)
        kept.algorithm2d = chosen;
}

void FillFrame::attach(MetaModelView* view)
{
    release();
    // Has to come before the list is cleared and dimensions_ is reset, so that the choice is filed
    // under the old model's dimension count.
    storeSettings();
    // Carries the position over to the new list. A new window is attached by its constructor and
    // again by present, and this keeps the selection through the second call.
    const int kept = algorithm_->selection();
    algorithm_->clear();
    dimensions_ = 0;
    connectView(view);
    if (view) {
        IMetaObjectModel* model = this->model();
        dimensions_ = model ? model->getDimensionCount() : 0;
        if (dimensions_ == 1 || dimensions_ == 2) {
            algorithm_->append(nearest_.name(), static_cast<IFillMethod*>(&nearest_));
            algorithm_->append(idw_.name(), static_cast<IFillMethod*>(&idw_));
            if (dimensions_ == 1)
                algorithm_->append(linear_.name(), static_cast<IFillMethod*>(&linear_));
            else
                algorithm_->append(delaunay_.name(), static_cast<IFillMethod*>(&delaunay_));
        }
        const int byDimensions = dimensions_ == 1   ? remembered().algorithm1d
                                 : dimensions_ == 2 ? remembered().algorithm2d
                                                    : -1;
        // The present position wins, then the remembered one, then the last entry: with three
        // methods that is position 2. The limit below also covers an empty list, where a kept 2
        // becomes -1, meaning no selection.
        const int chosen = kept >= 0           ? kept
                           : byDimensions >= 0 ? byDimensions
                                               : algorithm_->count() - 1;
        algorithm_->setSelection(std::min(chosen, algorithm_->count() - 1));
        algorithm_->fitMinSizeToItems();
        // Room for the longest method's name.
        SetMinSize(wxDefaultSize);
        const wxSize best = GetBestSize();
        SetMinSize(best);
        SetSize(wxSize(std::max(GetSize().x, best.x), std::max(GetSize().y, best.y)));
        Layout();
    }
    onAlgorithmChanged();
}

IFillMethod* FillFrame::currentMethod() const
{
    // The entries were stored as IFillMethod pointers to members of this window, so the cast
    // returns the type that went in and the caller owns nothing.
    return static_cast<IFillMethod*>(algorithm_->clientData(algorithm_->selection()));
}

void FillFrame::onAlgorithmChanged()
{
    // The other methods take no power. The refresh is needed here because filling the list or
    // choosing an entry changes the proposal.
    power_->Enable(currentMethod() == &idw_);
    refreshPreview();
}

bool FillFrame::compute(std::vector<vellora::Var>& values)
{
    values.clear();
    ViewSites sites;
    // Refuses when the sites found belong to another model than the one served, so a proposal is
    // never computed from one model and shown on another.
    if (!view() || !model() || !viewSites(*view(), sites) || sites.model != model())
        return false;
    // Copied at each computation, so the method does not depend on the order in which the power
    // and the algorithm were changed.
    idw_.power = power_->value();
    IFillMethod* method = currentMethod();
    if (!method)
        return false;
    const IMetaObjectModel& model = *sites.model;
    std::vector<KnownSite> known;
    const auto add = [&](int row, int column) {
        // A known site is column, row, value, in that order: row 2, column 5 holding 7.5 becomes
        // {5, 2, 7.5}.
        known.push_back({double(column), double(row),
                         model.getScaled(model.makeIndex(row, column), nullptr).toDouble()});
    };
    // The radio buttons choose which sites count as known. They do not limit where results go:
    // writeProposal writes every site that has a defined value.
    if (applySelection_->GetValue()) {
        for (const ModelIndex& index : sites.selection)
            forEachSite(index, sites.rows, sites.columns, add);
    } else if (applyCalibrated_->GetValue()) {
        for (int c = 0; c < sites.columns; ++c)
            for (int r = 0; r < sites.rows; ++r)
                if ((model.getValueState(model.makeIndex(r, c)) & ValueState::CodeMask) ==
                    ValueState::Calibrated)
                    add(r, c);
    }
    method->fillSites(values, sites.rows, sites.columns, known);
    return true;
}

bool FillFrame::apply()
{
    IMetaObjectModel* model = view() ? this->model() : nullptr;
    if (!model)
        return false;
    // busy_ stays set until the group's block has ended, so neither the single writes nor the
    // notice at its end refresh the preview. One refresh follows, computed from the values just
    // written.
    const bool wasBusy = busy_;
    busy_ = true;
    bool computed = false;
    {
        // One undo step; the calibration tells its listeners once, at the end.
        EditGroup group(model, translate("Sparse Fill"));
        std::vector<vellora::Var> values;
        computed = compute(values);
        if (computed)
            writeProposal(*model, values);
    }
    busy_ = wasBusy;
    refreshPreview();
    if (view())
        view()->Refresh();
    return computed;
}

void FillFrame::accept()
{
    // Without a view there is nothing to apply and the dialog just closes; with one, a failed
    // apply keeps it open.
    if (!view() || apply())
        gw::Dialog::accept();
}

} // namespace korr
