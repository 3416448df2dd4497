#include "app/tools/FilterFrame.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/editors/EditGroup.h"
#include "app/editors/MetaModelView.h"
#include "app/editors/UIntEditValue.h"
#include "app/help/HelpIdRegistry.h"
#include "app/tools/ViewSites.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/UIntValidator.h"

#include <algorithm>
#include <map>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {
namespace {

namespace gw = gui::wx;

std::map<const MetaModelView*, GuardedPtr<FilterFrame>>& smoothWindows()
{
    static std::map<const MetaModelView*, GuardedPtr<FilterFrame>> windows;
    return windows;
}

void unregisterSmooth(const MetaModelView* view, const FilterFrame* window)
{
    auto& windows = smoothWindows();
    const auto found = windows.find(view);
    if (found != windows.end() && (!found->second || found->second.get() == window))
        windows.erase(found);
}

} // namespace

FilterFrame::Remembered& FilterFrame::remembered()
{
    static Remembered settings;
    return settings;
}

FilterFrame* FilterFrame::windowOf(const MetaModelView* view)
{
    const auto found = smoothWindows().find(view);
    return found == smoothWindows().end() ? nullptr : found->second.get();
}

FilterFrame* FilterFrame::open(MetaModelView& view)
{
    if (FilterFrame* old = windowOf(&view)) {
        // The new window starts from what the old one was set to.
        old->storeSettings();
        unregisterSmooth(&view, old);
        old->attach(nullptr);
        old->Destroy();
    }
    auto* window = new FilterFrame(&view);
    window->attach(&view);
    window->Show();
    window->SetFocus();
    window->CentreOnParent(wxBOTH);
    smoothWindows()[&view] = window;
    return window;
}

FilterFrame::FilterFrame(MetaModelView* view)
    : gw::Dialog(view, translate("Smooth"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    destroyOnClose = true;
    const int border = gw::defaultBorder();
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new gw::Panel(this);
    panel_ = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* smoothing = new gw::DivBoxSizer(panel, translate("Smoothing"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1, 1);
    depth_ = new gw::SpinKnobEdit(panel, wxBORDER_THEME);
    smoothness_ = new gw::SpinKnobEdit(panel, wxBORDER_THEME);
    grid->Add(new wxStaticText(panel, wxID_ANY, translate("Depth")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(depth_, 1, wxEXPAND);
    grid->Add(new wxStaticText(panel, wxID_ANY, translate("Smoothness")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(smoothness_, 1, wxEXPAND);
    smoothing->Add(grid, 0, wxEXPAND);
    top->Add(smoothing, 0, wxEXPAND | wxALL, border);

    auto* options = new gw::DivBoxSizer(panel, translate("Options"));
    applyToSelection_ = new gw::CheckBox(panel, translate("Apply to Selection"));
    fixCorners_ = new gw::CheckBox(panel, translate("Fix Selection Corners"));
    preview_ = new gw::CheckBox(panel, translate("Preview"));
    options->Add(applyToSelection_, 0, wxBOTTOM, border);
    options->Add(fixCorners_, 0, wxBOTTOM, border);
    options->Add(preview_, 0);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    applyButton_ = new gw::Button(panel, translate("&Apply"));
    closeButton_ = new gw::Button(panel, translate("&Close"));
    buttons->AddStretchSpacer();
    buttons->Add(applyButton_, 0, wxRIGHT, border);
    buttons->Add(closeButton_, 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    panel->SetSizer(top);
    outer->Add(panel, 1, wxEXPAND);

    // Depth: whole numbers up to 40 (the kernel takes at least 1);
    // smoothness 0 to 1.
    depth_->setValidator(RCPtr<gw::Validator>(new gw::UIntValidator(40, 10)));
    depth_->setOffset(1.0);
    depth_->setScale(39.0);
    depth_->setMapper(RCPtr<gw::EditValue>(new UIntEditValue(1, 40)));
    depth_->setValue(remembered().depth);
    depth_->refreshFromMapper();
    smoothness_->setValidator(RCPtr<gw::Validator>(new gw::DoubleValidator(0.0, 1.0)));
    smoothness_->setOffset(0.0);
    smoothness_->setScale(1.0);
    smoothness_->setValue(remembered().smoothness);

    AssignHelpId(*helpIdRegistry.FilterFrame.panel, panel);
    AssignHelpId(*helpIdRegistry.FilterFrame.depth, depth_);
    AssignHelpId(*helpIdRegistry.FilterFrame.smoothness, smoothness_);
    AssignHelpId(*helpIdRegistry.FilterFrame.applySelectionCheck, applyToSelection_);
    AssignHelpId(*helpIdRegistry.FilterFrame.fixSelectionCornersCheck, fixCorners_);
    AssignHelpId(*helpIdRegistry.FilterFrame.previewCheck, preview_);
    AssignHelpId(*helpIdRegistry.FilterFrame.applyButton, applyButton_);
    AssignHelpId(*helpIdRegistry.FilterFrame.closeButton, closeButton_);

    applyToSelection_->SetValue(remembered().applyToSelection);
    fixCorners_->SetValue(remembered().fixSelectionCorners);
    preview_->SetValue(remembered().preview);
    previewShown_ = remembered().preview;

    applyButton_->clicked.connect(this, [this] { apply(); });
    closeButton_->clicked.connect(this, [this] { reject(); });
    depth_->valueChanged.connect(this, [this](double) { refreshPreview(); });
    smoothness_->valueChanged.connect(this, [this](double) { refreshPreview(); });
    for (gw::CheckBox* box : {applyToSelection_, fixCorners_, preview_})
        box->changed.connect(this, [this](bool) { refreshPreview(); });

    SetSizerAndFit(outer);
    SetMinSize(GetSize());
    applyButton_->SetDefault();
    applyButton_->SetFocus();
    CentreOnParent(wxBOTH);
    attach(view);
}

FilterFrame::~FilterFrame()
{
    showPreview(false);
    modelConnection_.disconnect();
    for (auto& connection : viewConnections_)
        connection.disconnect();
    model_ = nullptr;
    unregisterSmooth(view_, this);
    storeSettings();
}

void FilterFrame::storeSettings() const
{
    Remembered& kept = remembered();
    kept.depth = depth_->value();
    kept.smoothness = smoothness_->value();
    kept.applyToSelection = applyToSelection_->GetValue();
    kept.fixSelectionCorners = fixCorners_->GetValue();
    kept.preview = preview_->GetValue();
}

SmoothingSettings FilterFrame::settings() const
{
    SmoothingSettings s;
    s.depth = depth_->value();
    s.smoothness = smoothness_->value();
    s.applyToSelection = applyToSelection_->GetValue();
    s.fixSelectionCorners = fixCorners_->GetValue();
    return s;
}

void FilterFrame::showPreview(bool on)
{
    if (!on && previewShown_) {
        previewShown_ = false;
        if (IMetaObjectModel* model = model_.get())
            model->setPreviewActive(false);
    }
}

void FilterFrame::attach(MetaModelView* view)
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
        unregisterSmooth(view_, this);
    }
    view_ = view;
    if (view_) {
        const String title = String(translate("Smooth: %1")).arg(view_->title());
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
        smoothWindows()[view_] = this;
    }
    refreshPreview();
}

bool FilterFrame::compute(std::vector<vellora::Var>& values)
{
    values.clear();
    ViewSites sites;
    if (!view_ || !model_ || !viewSites(*view_, sites) || sites.model != model_.get())
        return false;
    const IMetaObjectModel& model = *sites.model;
    std::vector<double> current(std::size_t(sites.rows) * std::size_t(sites.columns));
    for (int r = 0; r < sites.rows; ++r)
        for (int c = 0; c < sites.columns; ++c)
            current[std::size_t(r) * std::size_t(sites.columns) + std::size_t(c)] =
                model.getScaled(model.makeIndex(r, c), nullptr).toDouble();
    values = smoothValues(current, sites.rows, sites.columns, settings(), &sites.selection);
    return true;
}

void FilterFrame::refreshPreview()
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

void FilterFrame::apply()
{
    IMetaObjectModel* model = view_ ? model_.get() : nullptr;
    if (!model)
        return;
    const bool wasBusy = busy_;
    busy_ = true;
    {
        std::vector<vellora::Var> values;
        const bool computed = compute(values);
        // One undo step; the calibration tells its listeners once, at the end.
        EditGroup group(model, translate("Smooth"));
        const int columns = std::max(model->columnCount(), 0);
        for (int r = 0; computed && r < model->rowCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const std::size_t at = std::size_t(r) * std::size_t(columns) + std::size_t(c);
                if (at < values.size() && values[at].isDefined())
                    model->setScaled(values[at], model->makeIndex(r, c), ValueState::Calculated);
            }
    }
    busy_ = wasBusy;
    refreshPreview();
    if (view_)
        view_->Refresh();
}

void FilterFrame::accept()
{
    apply();
    gw::Dialog::accept();
}

void FilterFrame::onViewShown(bool shown)
{
    if (shown) {
        Show();
        refreshPreview();
        return;
    }
    showPreview(false);
    Hide();
}

void FilterFrame::onViewClosed()
{
    unregisterSmooth(view_, this);
    for (auto& connection : viewConnections_)
        connection.disconnect();
    view_ = nullptr;
    attach(nullptr);
    Close(true);
}

} // namespace korr
