/*
 * Builds the form that asks how a new tab is to be made and reads the answers straight from its
 * controls. The constructor creates the controls, connects their signals and then arranges them in
 * sizers. The accessors keep no copies, so they give the present state of the controls and must be
 * called before the dialog is destroyed.
 */
#include "app/docking/NewTabDialog.h"

#include "app/docking/ITabDialogHost.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

String dialogTitle(ITabDialogHost* host)
{
    // Without a host the title ends after the dash.
    return translate(String("New Tab - ")) + (host ? host->productName() : String());
}

void bindHelp(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

} // namespace

NewTabDialog::NewTabDialog(wxWindow* parent, ITabDialogHost* host)
    : gw::Dialog(parent, dialogTitle(host),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      host_(host)
{
    header_ = new gw::IconLabel(this, gw::loadIcon("tab.48x48.png"),
                                translate(String("Enter a name for the new tab:")));
    bindHelp("NewTabDialog/Label", header_);
    nameEdit_ = new gw::TextEdit(this, translate(String("Untitled")));
    bindHelp("NewTabDialog/NameEdit", nameEdit_);
    iconWidget_ = new gw::ImageWidget(this, gw::loadIcon("windows.png"));
    bindHelp("NewTabDialog/IconWidget", iconWidget_);
    pickIconButton_ = new gw::Button(this, translate(String("Pick Icon...")));
    bindHelp("NewTabDialog/PickIcon", pickIconButton_);
    insertBefore_ = new gw::CheckBox(this, translate(String("Insert before selected tab")));
    bindHelp("NewTabDialog/InsertBefore", insertBefore_);
    okButton_ = new gw::Button(this, translate(String("OK")), 0, wxID_OK);
    bindHelp("NewTabDialog/Ok", okButton_);
    cancelButton_ = new gw::Button(this, translate(String("Cancel")), 0, wxID_CANCEL);
    bindHelp("NewTabDialog/Cancel", cancelButton_);

    // Enter in the name field takes the same way out as accepting the dialog.
    nameEdit_->returnPressed.connect(this, [this] { accept(); });
    pickIconButton_->clicked.connect(this, [this] { pickIcon(); });
    okButton_->SetDefault();

    auto* iconRow = new wxBoxSizer(wxHORIZONTAL);
    iconRow->Add(iconWidget_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    iconRow->Add(pickIconButton_, 0, wxALIGN_CENTER_VERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(okButton_, 0, wxRIGHT, FromDIP(8));
    buttons->Add(cancelButton_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // FromDIP() scales the gap of 8 to the dialog's resolution.
    const int gap = FromDIP(8);
    column->Add(header_, 0, wxEXPAND | wxALL, gap);
    column->Add(nameEdit_, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    column->Add(iconRow, 0, wxALL, gap);
    column->Add(insertBefore_, 0, wxLEFT | wxRIGHT, gap);
    column->Add(buttons, 0, wxEXPAND | wxALL, gap);
    // Fitting comes first, because centring needs the final size.
    SetSizerAndFit(column);
    CentreOnParent();
    // The focus is set before selecting, so that typing replaces the suggested name at once.
    nameEdit_->SetFocus();
    nameEdit_->SelectAll();
}

NewTabDialog::~NewTabDialog() = default;

// The text is returned as typed: it is not trimmed and may be empty.
String NewTabDialog::name() const
{
    return String(nameEdit_->GetValue());
}

gw::Icon NewTabDialog::icon() const
{
    return iconWidget_->icon();
}

bool NewTabDialog::insertBefore() const
{
    return insertBefore_->GetValue();
}

// An empty answer means that nothing was chosen, and the widget keeps its icon.
void NewTabDialog::pickIcon()
{
    const gw::Icon chosen = pickTabIcon(host_, iconWidget_->icon(), this);
    if (chosen.isEmpty())
        return;
    iconWidget_->setIcon(chosen);
    // The new icon may differ in size from the old one, so the row is laid out again before it is
    // painted.
    Layout();
    Refresh();
    Update();
}

} // namespace txcore
