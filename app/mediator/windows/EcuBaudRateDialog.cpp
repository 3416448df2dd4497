#include "app/mediator/windows/EcuBaudRateDialog.h"

#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"

#include <algorithm>
#include <string>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

namespace gw = korr::gui::wx;

BaudRateTraits::BaudRateTraits()
{
    addField(korr::translate("Baud Rate")).displayTextFunction = [](const unsigned int& rate) {
        return korr::String(std::to_string(rate).c_str());
    };
}

EcuBaudRateDialog::EcuBaudRateDialog(wxWindow* parent)
    : Dialog(parent, korr::translate("Change Baud Rate")), rates_(std::make_unique<BaudRateModel>())
{
    for (unsigned int rate : kRates)
        rates_->append(rate);

    mainLabel_ = new gw::IconLabel(this, gw::loadIcon("connect.48x4x.png"),
                                   korr::translate("Select a new Baud Rate from the list below:"));
    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxBORDER_NONE, rates_.get());
    grid_->setSelectionUnit(1);
    grid_->setSelectionMode(1);
    grid_->SetMinSize(gw::scaleByDpi(this, 200, 120));
    customLabel_ = new gw::Label(this, korr::translate("Custom Rate"));
    edit_ = new gw::UIntEditWithHexOption(this);
    edit_->setMaximum(kMaximumRate);
    // The field is decimal only.
    edit_->hexCheckBox()->Hide();
    ok_ = gw::makeOkButton(this);
    cancel_ = gw::makeCancelButton(this);

    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/mainLabel"), mainLabel_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/rateGrid"), grid_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/customRateLabel"), customLabel_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/customRateEdit"), edit_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/ok"), ok_);
    korr::AssignHelpId(korr::defineHelpId("EcuBaudRateDialog/cancel"), cancel_);

    const int border = gw::defaultBorder();
    auto* custom = new wxBoxSizer(wxHORIZONTAL);
    custom->Add(customLabel_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    custom->Add(edit_, 1, wxALIGN_CENTER_VERTICAL);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(ok_, 0, wxRIGHT, border);
    answers->Add(cancel_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(mainLabel_, 0, wxEXPAND | wxALL, border);
    column->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(custom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // The opening size, grown where the fonts need more so nothing is cut.
    const wxSize opening = gw::scaleByDpi(this, 400, 240);
    const wxSize least = GetBestSize();
    SetSize(wxSize(std::max(opening.x, least.x), std::max(opening.y, least.y)));
    Centre(wxBOTH);

    grid_->selectionChanged.connect(this, [this](const korr::ModelSelection&) { onRowSelected(); });
    grid_->activated.connect(this, [this](korr::ModelIndex index) {
        if (index.isValid())
            endModal(okId);
    });
    edit_->edit()->textChanged.connect(this,
                                       [this](const korr::String&) { onCustomTextChanged(); });
    edit_->edit()->returnPressed.connect(this, [this](const korr::String&) {
        onCustomTextChanged();
        endModal(okId);
    });
}

EcuBaudRateDialog::~EcuBaudRateDialog()
{
    grid_->detachModel();
}

int EcuBaudRateDialog::rowOf(unsigned int rate) const
{
    const auto& items = rates_->items();
    const auto found = std::find(items.begin(), items.end(), rate);
    return found == items.end() ? -1 : int(found - items.begin());
}

void EcuBaudRateDialog::selectRowOf(unsigned int rate)
{
    const int row = rowOf(rate);
    if (row < 0)
        grid_->clearSelection();
    else
        grid_->selectRow(row);
}

void EcuBaudRateDialog::setRate(unsigned int rate)
{
    syncing_ = true;
    selectRowOf(rate);
    edit_->setValue(rate);
    syncing_ = false;
}

unsigned int EcuBaudRateDialog::selectedRate() const
{
    const korr::ModelSelection& selected = grid_->selection();
    if (selected.isEmpty())
        return 0;
    const int row = selected.first().row();
    return row >= 0 && row < rates_->count() ? rates_->at(row) : 0;
}

unsigned int EcuBaudRateDialog::customRate() const
{
    const std::uint64_t value = edit_->value();
    return value <= kMaximumRate ? unsigned(value) : 0;
}

void EcuBaudRateDialog::onRowSelected()
{
    if (syncing_)
        return;
    const unsigned int rate = selectedRate();
    if (rate == 0)
        return;
    syncing_ = true;
    edit_->setValue(rate);
    syncing_ = false;
}

void EcuBaudRateDialog::onCustomTextChanged()
{
    if (syncing_)
        return;
    syncing_ = true;
    selectRowOf(customRate());
    syncing_ = false;
}

} // namespace txcore
