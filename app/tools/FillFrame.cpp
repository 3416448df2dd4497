#include "app/tools/FillFrame.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/editors/EditGroup.h"
#include "app/editors/MetaModelView.h"
#include "app/help/HelpIdRegistry.h"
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
#include <map>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {
namespace {

namespace gw = gui::wx;

std::map<const MetaModelView*, GuardedPtr<FillFrame>>& fillWindows()
{
    static std::map<const MetaModelView*, GuardedPtr<FillFrame>> windows;
    return windows;
}

// Removes the view's entry when it names this window (or a dead one).
void unregisterFill(const MetaModelView* view, const FillFrame* window)
{
    auto& windows = fillWindows();
    const auto found = windows.find(view);
    if (found != windows.end() && (!found->second || found->second.get() == window))
        windows.erase(found);
}

// Sites of a selection entry: whole rows and columns spread over the grid.
template <class F>
void forEachSite(const ModelIndex& index, int rows, int columns, F&& each)
{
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
    const auto found = fillWindows().find(view);
    return found == fillWindows().end() ? nullptr : found->second.get();
}

FillFrame* FillFrame::open(MetaModelView& view)
{
    if (FillFrame* old = windowOf(&view)) {
        // The new window starts from what the old one was set to.
        old->storeSettings();
        unregisterFill(&view, old);
        old->attach(nullptr);
        old->Destroy();
    }
    auto* window = new FillFrame(&view);
    window->attach(&view);
    window->Show();
    window->SetFocus();
    window->CentreOnParent(wxBOTH);
    fillWindows()[&view] = window;
    return window;
}

FillFrame::FillFrame(MetaModelView* view)
    : gw::Dialog(view, translate("Sparse Fill"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    destroyOnClose = true;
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
    attach(view);
}

FillFrame::~FillFrame()
{
    showPreview(false);
    modelConnection_.disconnect();
    for (auto& connection : viewConnections_)
        connection.disconnect();
    model_ = nullptr;
    unregisterFill(view_, this);
    storeSettings();
}

void FillFrame::storeSettings() const
{
    Remembered& kept = remembered();
    kept.preview = preview_->GetValue();
    kept.power = power_->value();
    const int chosen = algorithm_->selection();
    if (chosen >= 0 && dimensions_ == 1)
        kept.algorithm1d = chosen;
    else if (chosen >= 0 && dimensions_ == 2)
        kept.algorithm2d = chosen;
}

void FillFrame::showPreview(bool on)
{
    if (!on && previewShown_) {
        previewShown_ = false;
        if (IMetaObjectModel* model = model_.get())
            model->setPreviewActive(false);
    }
}

void FillFrame::attach(MetaModelView* view)
{
    if (IMetaObjectModel* old = model_.get()) {
        if (previewShown_)
            old->setPreviewActive(false);
        modelConnection_.disconnect();
    }
    model_ = nullptr;
    if (view_) {
        for (auto& connection : viewConnections_)
            connection.disconnect();
        unregisterFill(view_, this);
    }
    storeSettings();
    const int kept = algorithm_->selection();
    view_ = view;
    algorithm_->clear();
    dimensions_ = 0;
    if (view_) {
        const String title = String(translate("Sparse Fill: %1")).arg(view_->title());
        SetTitle(title);
        model_ = view_->objectModel();
        IMetaObjectModel* model = model_.get();
        if (model && previewShown_)
            model->setPreviewActive(true);
        viewConnections_[0] = view_->selectionChanged.connect(this, [this] { refreshPreview(); });
        viewConnections_[1] = view_->shown().connect(this, [this](bool on) { onViewShown(on); });
        viewConnections_[2] =
            view_->destroyed().connect(this, [this](txcore::AppView*) { onViewClosed(); });
        if (model)
            modelConnection_ = model->changed.connect(this, [this] {
                if (!busy_)
                    refreshPreview();
            });
        fillWindows()[view_] = this;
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
    return static_cast<IFillMethod*>(algorithm_->clientData(algorithm_->selection()));
}

void FillFrame::onAlgorithmChanged()
{
    power_->Enable(currentMethod() == &idw_);
    refreshPreview();
}

bool FillFrame::compute(std::vector<vellora::Var>& values)
{
    values.clear();
    ViewSites sites;
    if (!view_ || !model_ || !viewSites(*view_, sites) || sites.model != model_.get())
        return false;
    idw_.power = power_->value();
    IFillMethod* method = currentMethod();
    if (!method)
        return false;
    const IMetaObjectModel& model = *sites.model;
    std::vector<KnownSite> known;
    const auto add = [&](int row, int column) {
        known.push_back({double(column), double(row),
                         model.getScaled(model.makeIndex(row, column), nullptr).toDouble()});
    };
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

void FillFrame::refreshPreview()
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return;
    const bool wasBusy = busy_;
    busy_ = true;
    if (preview_->GetValue() != previewShown_) {
        previewShown_ = preview_->GetValue();
        model->setPreviewActive(previewShown_);
    }
    std::vector<vellora::Var> values;
    if (compute(values) && model_) {
        const int columns = std::max(model->columnCount(), 0);
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
                model->setPreviewValue(at < values.size() ? values[at] : vellora::Var(),
                                       model->makeIndex(r, c));
            }
    }
    busy_ = wasBusy;
}

bool FillFrame::apply()
{
    IMetaObjectModel* model = view_ ? model_.get() : nullptr;
    if (!model)
        return false;
    const bool wasBusy = busy_;
    busy_ = true;
    bool computed = false;
    {
        // One undo step; the calibration tells its listeners once, at the end.
        EditGroup group(model, translate("Sparse Fill"));
        std::vector<vellora::Var> values;
        computed = compute(values);
        if (computed) {
            const int columns = std::max(model->columnCount(), 0);
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < columns; ++c) {
                    const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
                    if (at < values.size() && values[at].isDefined())
                        model->setScaled(values[at], model->makeIndex(r, c),
                                         ValueState::Calculated);
                }
        }
    }
    busy_ = wasBusy;
    refreshPreview();
    if (view_)
        view_->Refresh();
    return computed;
}

void FillFrame::accept()
{
    if (!view_ || apply())
        gw::Dialog::accept();
}

void FillFrame::onViewShown(bool shown)
{
    if (shown) {
        Show();
        refreshPreview();
        return;
    }
    showPreview(false);
    Hide();
}

void FillFrame::onViewClosed()
{
    unregisterFill(view_, this);
    // The view is going: nothing of it may be asked any more.
    for (auto& connection : viewConnections_)
        connection.disconnect();
    view_ = nullptr;
    attach(nullptr);
    Close(true);
}

} // namespace korr
