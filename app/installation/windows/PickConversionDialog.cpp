/*
 * Shows the candidate templates in a grid and gives the caller the chosen entry through
 * selection(). The constructor fills the model, hands it to the grid and then connects the grid's
 * signals, so that selection changes drive the OK button and a double click accepts. The dialog
 * holds the model while the grid only shows it, so the destructor separates the two first.
 */
#include "app/installation/windows/PickConversionDialog.h"

#include "app/conversion/ConversionTemplateModel.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/ModalLoop.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

constexpr long kPickerGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

void nameControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

} // namespace

PickConversionDialog::PickConversionDialog(wxWindow* parent,
                                           const ConversionTemplateList& candidates)
    : Dialog(parent, korr::translate(korr::String("Pick Conversion Template")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(new ConversionTemplateModel)
{
    const int border = gw::defaultBorder();
    auto* label = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        korr::translate(
            korr::String("Select a conversion template to create an updated calibration with.")));
    grid_ = new gw::ModelGridAuto(this, kPickerGridStyle);
    ok_ = new gw::Button(this, korr::translate(korr::String("OK")), 0, wxID_OK);
    auto* cancel = new gw::Button(this, korr::translate(korr::String("Cancel")), 0, wxID_CANCEL);
    nameControl("PickConversionDialog/label", label);
    nameControl("PickConversionDialog/grid", grid_);
    nameControl("PickConversionDialog/okButton", ok_);
    nameControl("PickConversionDialog/cancelButton", cancel);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(label, 0, wxEXPAND | wxALL, border);
    column->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    SetMinSize(wxSize(250, 250));
    SetSize(wxSize(400, 300));
    Centre();

    // The model is filled and attached before the signals are connected, so this set-up does not
    // call updateOkButton; the call at the end of the constructor sets the button's first state.
    model_->setEntries(candidates);
    grid_->setModel(model_.get());
    grid_->setCellRenderer(model_->createRenderer());

    grid_->selectionChanged.connect(this, [this] { updateOkButton(); });
    grid_->doubleClicked.connect(this, [this](korr::ModelIndex index) {
        // An invalid index names no row, so it must not close the dialog.
        if (index.isValid())
            accept();
    });
    updateOkButton();
}

// The body runs while grid_ and model_ both still exist: model_ is released right after it, but
// the child windows go only later, in the base class.
PickConversionDialog::~PickConversionDialog()
{
    // The grid goes with the window; it must not read the model after.
    grid_->setModel(nullptr);
}

std::optional<ConversionTemplateEntry> PickConversionDialog::selection() const
{
    // The row is checked against the model, so an empty grid or no current row gives nullopt
    // instead of a read outside the entries.
    const int row = grid_->currentRow();
    if (!model_->isValidRow(row))
        return std::nullopt;
    return model_->at(row);
}

int PickConversionDialog::ShowModal()
{
    // Dialog:: is needed in the lambda: a plain ShowModal would call this override again without
    // end.
    return gw::runModalLoop(*this, [this] { return Dialog::ShowModal(); });
}

void PickConversionDialog::updateOkButton()
{
    ok_->Enable(!grid_->selection().isEmpty());
}

} // namespace txcore
