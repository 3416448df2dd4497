/*
 * Shows a copied list of import errors in a three-column grid over a Close button. The constructor
 * copies the rows before the grid gets the model, so the grid reads the window's own list and the
 * caller may drop its own. The button's click calls Close, and destroyOnClose makes that end the
 * window.
 */
#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"

#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Button.h"

#include <wx/sizer.h>

namespace txcore {

InternalLoggingSetupErrorDialog::InternalLoggingSetupErrorDialog(
    wxWindow* parent, const LogSetupChannelErrorModel& errors)
    : Dialog(parent, korr::translate("Log Setup Errors"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      errors_(std::make_unique<LogSetupChannelErrorModel>())
{
    for (int i = 0; i < errors.count(); ++i)
        errors_->append(errors.at(i));
    // Columns of fixed widths, not shared out by their content.
    grid_ = new korr::gui::wx::ModelGrid(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    grid_->setModel(errors_.get());
    korr::gui::wx::attachHeaderView(grid_);
    // At the standard scale the columns add up to 720 pixels, more than the 600 of the window, so
    // the grid carries wxHSCROLL. At double scale the first column becomes 240.
    const int widths[] = {120, 300, 300};
    for (int column = 0; column < 3; ++column)
        grid_->setColWidth(column, korr::gui::wx::scaleByDpiValue(this, widths[column]));
    close_ = new korr::gui::wx::Button(this, korr::translate("Close"), 0, wxID_OK);
    destroyOnClose = true;

    const int border = korr::gui::wx::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(close_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(korr::gui::wx::scaleByDpi(this, 600, 600));
    Centre(wxBOTH);
    close_->clicked.connect(this, [this] { Close(); });
}

InternalLoggingSetupErrorDialog::~InternalLoggingSetupErrorDialog() = default;

} // namespace txcore
