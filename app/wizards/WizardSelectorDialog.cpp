#include "app/wizards/WizardSelectorDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

korr::SettingsPropertyList geometrySettings(wxTopLevelWindow* dialog)
{
    korr::SettingsPropertyList settings;
    settings.push_back(
        gw::GeometrySetting(korr::String(WizardSelectorDialog::kGeometryKey), dialog));
    return settings;
}

} // namespace

WizardSelectorDialog::WizardSelectorDialog(wxWindow* parent)
    : gw::Dialog(parent, korr::translate("Wizard Selection"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "WizardSelectorDialog")
{
    destroyOnClose = true;
    fill();
    sorted_ = korr::makeRC<korr::ModelProxySort>();
    sorted_->setSourceModel(&rows_);
    sorted_->setSort(0, korr::ModelSortMode::Ascending);
    auto* grid = new gw::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid->setSelectionMode(4);
    grid->setModel(sorted_.get());
    grid_ = grid;
    grid_->activated.connect(this, [this](korr::ModelIndex) { accept(); });
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);

    const int gap = gw::scaleByDpiValue(this, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);
    SetSize(gw::scaleByDpi(this, 300, 400));
    try {
        geometrySettings(this).loadFromApp();
    } catch (const korr::Exception&) {
        // Without the user's settings the dialog keeps its default size.
    }
}

WizardSelectorDialog::~WizardSelectorDialog()
{
    try {
        geometrySettings(this).saveToApp();
    } catch (const korr::Exception&) {
        // The geometry is not worth an error while the dialog goes.
    }
}

void WizardSelectorDialog::fill()
{
    UserWizardModel* model = UserWizardModel::instance();
    if (!model)
        return;
    for (const auto& [id, wizard] : indexedWizards(*model))
        rows_.append(WizardListItem{wizard->title, id});
}

std::vector<std::string> WizardSelectorDialog::selectedIds()
{
    std::vector<std::string> ids;
    const korr::ModelSelection& chosen = grid_->rootSelection();
    for (int i = 0; i < chosen.count(); ++i) {
        const int row = chosen.at(i).row();
        if (!rows_.isValidRow(row))
            continue;
        const std::string& id = rows_.at(row).id;
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

void WizardSelectorDialog::accept()
{
    if (ending())
        return;
    const std::vector<std::string> ids = selectedIds();
    korr::GuardedPtr<WizardSelectorDialog> self(this);
    idsSelected.emit(ids);
    if (self)
        gw::Dialog::accept();
}

} // namespace txcore
