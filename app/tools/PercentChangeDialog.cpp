#include "app/tools/PercentChangeDialog.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/WeightGrid.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaModelView.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/windows/ModalLoop.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cmath>

namespace korr {

PercentChangeDialog::PercentChangeDialog(wxWindow* parent, ISettings* settings,
                                         std::function<void()> save)
    : gui::wx::Dialog(parent, translate("Percentage Change")), settings_(settings),
      save_(std::move(save))
{
    const int border = gui::wx::defaultBorder();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxStaticBoxSizer(wxVERTICAL, this, translate("Mode"));
    absolute_ =
        new wxRadioButton(mode->GetStaticBox(), wxID_ANY, translate("Absolute Percentage Change"),
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    absolute_->SetToolTip(wxS("y = x * percent / 100"));
    additive_ =
        new wxRadioButton(mode->GetStaticBox(), wxID_ANY, translate("Additive Percentage Change"));
    additive_->SetToolTip(wxS("y = x + (x * percent / 100)"));
    mode->Add(absolute_, 0, wxALL, border);
    mode->Add(additive_, 0, wxALL, border);
    top->Add(mode, 0, wxEXPAND | wxALL, border);

    auto* valueBox = new wxStaticBoxSizer(wxVERTICAL, this, translate("Value"));
    value_ = new gui::wx::DoubleEdit(valueBox->GetStaticBox(), wxBORDER_THEME);
    valueBox->Add(value_, 0, wxEXPAND | wxALL, border);
    top->Add(valueBox, 0, wxEXPAND | wxALL, border);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizerAndFit(top);

    const bool absolute = settings_ && settings_->value(String(kModeKey), Variant(0)).toInt() == 1;
    (absolute ? absolute_ : additive_)->SetValue(true);
    value_->setValue(absolute ? 100.0 : 0.0);
    absolute_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { onModeChanged(); });
    additive_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { onModeChanged(); });
    value_->returnPressed.connect([this] { accept(); });
    value_->SetFocus();
    value_->SelectAll();
    CentreOnParent();
}

bool PercentChangeDialog::isAbsolute() const
{
    return !additive_->GetValue();
}

double PercentChangeDialog::percent() const
{
    return value_->value();
}

void PercentChangeDialog::onModeChanged()
{
    value_->commit();
    const double value = value_->value();
    if (isAbsolute() && value == 0.0)
        value_->setValue(100.0);
    else if (!isAbsolute() && value == 100.0)
        value_->setValue(0.0);
    value_->SelectAll();
    value_->SetFocus();
}

void PercentChangeDialog::accept()
{
    value_->commit();
    const int mode = isAbsolute() ? 1 : 0;
    if (settings_ && settings_->value(String(kModeKey), Variant(0)).toInt() != mode) {
        settings_->setValue(String(kModeKey), Variant(mode));
        if (save_)
            save_();
    }
    gui::wx::Dialog::accept();
}

void applyPercentChange(MetaModelView& view, double percent, bool absolute)
{
    IMetaObjectModel* display = view.objectModel() ? view.displayModel() : nullptr;
    if (!display || !std::isfinite(percent) || view.siteSelection().isEmpty())
        return;
    {
        EditGroup group(display, translate("Percent Change"));
        const SiteSelection& selection = view.siteSelection();
        WeightGrid weights{std::uint32_t(std::max(display->columnCount(), 0)),
                           std::uint32_t(std::max(display->rowCount(), 0))};
        for (int row = 0; row < display->rowCount(); ++row)
            for (int column = 0; column < display->columnCount(); ++column)
                weights.setWeight(row, column, selection.weight(row, column));
        // The model's relative change is the absolute mode: y = x * factor.
        display->percentByWeights(weights, percent, absolute);
    }
    view.Refresh();
}

bool openPercentChange(MetaModelView& view)
{
    if (!view.objectModel())
        return false;
    ISettings* user = installedUserSettings();
    std::function<void()> save;
    if (auto* store = dynamic_cast<Settings*>(user))
        save = [store] {
            try {
                store->save();
            } catch (const std::exception&) {
                // The mode still holds for this run.
            }
        };
    PercentChangeDialog dialog(&view, user, std::move(save));
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    const int code = gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (code != wxID_OK || !alive)
        return true;
    applyPercentChange(view, dialog.percent(), dialog.isAbsolute());
    return true;
}

} // namespace korr
