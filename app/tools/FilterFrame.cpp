#include "app/tools/FilterFrame.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaModelView.h"
#include "app/object_views/UIntEditValue.h"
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
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {
namespace {

namespace gw = gui::wx;

EditingToolFrame::Registry& smoothWindows()
{
    static EditingToolFrame::Registry windows;
    return windows;
}

} // namespace

FilterFrame::Remembered& FilterFrame::remembered()
{
    static Remembered settings;
    return settings;
}

FilterFrame* FilterFrame::windowOf(const MetaModelView* view)
{
    return static_cast<FilterFrame*>(find(smoothWindows(), view));
}

FilterFrame* FilterFrame::open(MetaModelView& view)
{
    return replace<FilterFrame>(smoothWindows(), view);
}

FilterFrame::FilterFrame(MetaModelView* view)
    : EditingToolFrame(view, smoothWindows(), translate("Smooth"), translate("Smooth: %1"))
{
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
    release();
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

void FilterFrame::attach(MetaModelView* view)
{
    release();
    connectView(view);
    refreshPreview();
}

bool FilterFrame::compute(std::vector<vellora::Var>& values)
{
    values.clear();
    ViewSites sites;
    if (!view() || !model() || !viewSites(*view(), sites) || sites.model != model())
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

void FilterFrame::apply()
{
    IMetaObjectModel* model = view() ? this->model() : nullptr;
    if (!model)
        return;
    const bool wasBusy = busy_;
    busy_ = true;
    {
        std::vector<vellora::Var> values;
        const bool computed = compute(values);
        // One undo step; the calibration tells its listeners once, at the end.
        EditGroup group(model, translate("Smooth"));
        if (computed)
            writeProposal(*model, values);
    }
    busy_ = wasBusy;
    refreshPreview();
    if (view())
        view()->Refresh();
}

void FilterFrame::accept()
{
    apply();
    gw::Dialog::accept();
}

} // namespace korr
