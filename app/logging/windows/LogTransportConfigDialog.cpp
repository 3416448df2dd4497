/*
 * Builds the dialog's three tab pages and its button row around a panel that owns the log view,
 * the mappings and their approval. The panel pushes mapping lists in through setMappingPageList
 * and the two reload methods, and accept sends the page's current list back through the panel's
 * duplicate check. The lane and option pages work directly on the panel's log view, so that view
 * is looked up once, while the pages are being built.
 */
#include "app/logging/windows/LogTransportConfigDialog.h"

#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogViewOptionsPanel.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/logging/windows/LogChannelMappingPanel.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabControl.h"

#include <cstring>

#include <wx/sizer.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// A page of the owner's log view: its lanes or its display options; a note
// without a view.
wxWindow* viewPage(const char* name, wxWindow* parent, LogTransportPanel& owner)
{
    // The choice is made once per page: a page built without a view stays a note for the dialog's
    // whole life. A name other than the two tested also ends at the note.
    if (lumo::LogViewPanel* view = owner.logView()) {
        if (std::strcmp(name, "lanes") == 0)
            return new lumo::LogLaneConfigPanel(parent, view->view());
        if (std::strcmp(name, "options") == 0)
            return new lumo::LogViewOptionsPanel(parent, view->view());
    }
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* note = new gw::Label(panel, korr::translate("The log view's settings show here."));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(note, 0, wxALL, 8);
    panel->SetSizer(sizer);
    return panel;
}

} // namespace

LogTransportConfigDialog::LogTransportConfigDialog(LogTransportPanel* owner)
    : Dialog(owner, korr::translate("Configure Log Playback"),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      owner_(owner)
{
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip | gw::TabControl::kFramedPages);
    lanes_ = viewPage("lanes", tabs_->contentPanel(), *owner);
    mappings_ = new LogChannelMappingPanel(tabs_->contentPanel(), owner);
    options_ = viewPage("options", tabs_->contentPanel(), *owner);
    tabs_->addPage(lanes_, gw::ClientTabInfo(korr::translate("Lanes")));
    tabs_->addPage(mappings_, gw::ClientTabInfo(korr::translate("Channel Mappings")));
    tabs_->addPage(options_, gw::ClientTabInfo(korr::translate("Options")));
    tabs_->setSelection(1);
    palette_ = new gw::Button(this, gw::loadIcon("palette.png"), korr::translate("Palette"));
    ok_ = gw::makeOkButton(this);

    // The table copies the pointers as they are here, so it has to come after the last window is
    // created; an earlier place would tie an id to a null window.
    const struct
    {
        const char* id;
        wxWindow* window;
    } ids[] = {{"LogTransportConfigDialog/tabs", tabs_},
               {"LogTransportConfigDialog/pageLanes", lanes_},
               {"LogTransportConfigDialog/pageChannelMappings", mappings_},
               {"LogTransportConfigDialog/pageOptions", options_},
               {"LogTransportConfigDialog/paletteButton", palette_},
               {"LogTransportConfigDialog/okButton", ok_}};
    for (const auto& i : ids)
        korr::AssignHelpId(korr::defineHelpId(i.id), i.window);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(palette_, 0);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the tabs all the extra height when the dialog is resized, while the
    // button row keeps its own.
    column->Add(tabs_, 1, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizerAndFit(column);

    palette_->clicked.connect(this, [this] { showPalette(); });
    ok_->clicked.connect(this, [this] { accept(); });
}

LogTransportConfigDialog::~LogTransportConfigDialog() = default;

lumo::LogLaneConfigPanel* LogTransportConfigDialog::lanesConfig() const
{
    // The cast is null when the page is the plain note, so callers test the result before they
    // reload.
    return dynamic_cast<lumo::LogLaneConfigPanel*>(lanes_);
}

void LogTransportConfigDialog::showPalette()
{
    owner_->logContext().showPaletteDialog();
}

void LogTransportConfigDialog::accept()
{
    const LogChannelMappingList list = mappings_->collectMappings();
    // The check comes before the approval because it shows no warning once the mappings are
    // approved.
    owner_->findDuplicateMappings(list, this);
    owner_->setMappingsApproved(true);
    endModal(okId);
}

void LogTransportConfigDialog::setMappingPageList(const LogChannelMappingList& list)
{
    mappings_->applyMappings(list);
}

void LogTransportConfigDialog::reloadAfterLoad()
{
    if (lumo::LogLaneConfigPanel* lanes = lanesConfig())
        lanes->reload();
    // The panel has already merged or replaced its mappings for the new log, so the page takes
    // them from there.
    mappings_->applyMappings(owner_->mappings());
}

void LogTransportConfigDialog::reloadAfterReset()
{
    if (lumo::LogLaneConfigPanel* lanes = lanesConfig())
        lanes->reload();
    // A reset alone does not empty the panel's mappings, so the page shows the list still in
    // force.
    mappings_->applyMappings(owner_->mappings());
    if (mappings_->grid())
        mappings_->grid()->Refresh();
}

} // namespace txcore
