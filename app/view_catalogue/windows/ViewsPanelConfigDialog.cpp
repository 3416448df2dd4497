/*
 * Builds the view explorer's configuration dialog: two option checkboxes, the user folder editor,
 * a button for the user objects dialog and OK. Changes take effect as they are made, through the
 * explorer and its catalogue, so OK only closes the dialog and nothing is held back to be applied
 * or undone. Window geometry and the editor's splitter are loaded from the user settings at the
 * end of construction and saved on destruction, however the dialog was closed.
 */
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"

#include "app/help/HelpIdRegistry.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/IViewExplorer.h"
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/LayoutHelpers.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String translated(const char* text)
{
    return String(korr::translate(text));
}

// Stored settings are found by these strings, so changing one orphans what users have saved. The
// folder prefix needs its final slash because the panel appends its own name: the sash ends up
// under "ViewsPanelConfigDialog/FolderCfg/splitter".
constexpr const char* kGeometryKey = "ViewsPanelConfigDialog/geometry";
constexpr const char* kFolderPrefix = "ViewsPanelConfigDialog/FolderCfg/";

} // namespace

ViewsPanelConfigDialog::ViewsPanelConfigDialog(wxWindow* parent, IViewExplorer* explorer)
    : gw::Dialog(parent, translated("View Explorer Configuration"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY),
      explorer_(explorer)
{
    SetName("ViewsPanelConfigDialog");
    splitViewCheck_ = new gw::CheckBox(this, translated("Split View"));
    userFolderOnlyCheck_ =
        new gw::CheckBox(this, translated("Show user folder only (saved with tabs)"));
    // Session and catalogue are handed over once, here. Without an explorer both are null and the
    // panel stays empty.
    folderPanel_ = new UserFolderConfigPanel(this, explorer ? explorer->session() : nullptr,
                                             explorer ? explorer->catalogue() : nullptr);
    userObjectsButton_ =
        new gw::Button(this, gw::loadIcon("settings.png"), translated("User Objects..."));
    okButton_ = gw::makeOkButton(this);

    const auto& ids = korr::helpIdRegistry.ViewsPanelConfigDialog;
    korr::AssignHelpId(*ids.splitView, splitViewCheck_);
    korr::AssignHelpId(*ids.showUserFolderOnly, userFolderOnlyCheck_);
    korr::AssignHelpId(*ids.userFolderConfig, folderPanel_);
    korr::AssignHelpId(*ids.userObjectsButton, userObjectsButton_);
    korr::AssignHelpId(*ids.okButton, okButton_);

    const int border = gw::defaultBorder();
    auto* options = new gw::DivBoxSizer(this, translated("Options"));
    options->Add(splitViewCheck_, 0, wxALL, border);
    options->Add(userFolderOnlyCheck_, 0, wxALL, border);
    auto* items = new gw::DivBoxSizer(this, translated("User View Items"));
    items->Add(folderPanel_, 1, wxEXPAND | wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(userObjectsButton_, 0, wxALL, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(okButton_, 0, wxALL, border);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(options, 0, wxEXPAND | wxALL, border);
    // Only this row has a proportion of 1, so it takes all the extra height when the dialog is
    // resized.
    column->Add(items, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    gw::setExpandingSizer(this, 0, column);

    IViewCatalogueHost* host = viewCatalogueHost();
    userObjectsButton_->Enable(host && host->hasDialog(CatalogueDialog::ManageUserObjects));
    // The host is looked up again on each click, because the check above reflects only the moment
    // of construction.
    userObjectsButton_->clicked.connect(this, [] {
        if (IViewCatalogueHost* h = viewCatalogueHost())
            if (h->hasDialog(CatalogueDialog::ManageUserObjects))
                h->openDialog(CatalogueDialog::ManageUserObjects);
    });
    okButton_->clicked.connect(this, [this] { accept(); });
    splitViewCheck_->toggled.connect(this, [this](bool on) {
        if (explorer_)
            explorer_->setSplitView(on);
        // Reading the state back makes the box show what the explorer really has; without an
        // explorer the tick is cleared again.
        updateChecks();
    });
    userFolderOnlyCheck_->toggled.connect(this, [this](bool on) {
        if (ViewItemModel* catalogue = explorer_ ? explorer_->catalogue() : nullptr)
            catalogue->setShowUserFolderOnly(on);
    });

    // The default size and position must come before the load below, or they would overwrite the
    // restored geometry.
    SetSize(gw::scaleByDpi(this, 500, 500));
    Centre(wxBOTH);
    // Entries have to be in the list before it is loaded.
    settings_.push_back(gw::GeometrySetting(String(kGeometryKey), this));
    folderPanel_->stateSettings(settings_, String(kFolderPrefix));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
    updateChecks();
}

// Saving works here because wxWidgets deletes child windows in the base class destructor, so the
// splitter still exists while this body runs.
ViewsPanelConfigDialog::~ViewsPanelConfigDialog()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

// Takes both ticks from the live state; without an explorer both are cleared, and without a
// catalogue the second one is.
void ViewsPanelConfigDialog::updateChecks()
{
    ViewItemModel* catalogue = explorer_ ? explorer_->catalogue() : nullptr;
    splitViewCheck_->SetValue(explorer_ && explorer_->isSplitView());
    userFolderOnlyCheck_->SetValue(catalogue && catalogue->showUserFolderOnly());
}

} // namespace txcore
