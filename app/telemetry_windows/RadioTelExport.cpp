/*
 * Writes a receiver's ECU definition and an aspect file from a transmitter's calibration, then
 * reports both in a window that stays open. exportRadioTelemetry drives the sequence: receiver
 * choice, channel check, two save paths, generator, report dialog; each early exit returns null
 * and skips the steps after it. The helpers in the unnamed namespace are the default prompts,
 * replaceable one by one through the caller's prompts. User settings carry the last receiver and
 * folder from one run to the next. The report panel keeps the two paths, because its page's links
 * carry only fixed names that followLink turns into actions.
 */
#include "app/telemetry_windows/RadioTelExport.h"

#include "app/frame/AppMainFrame.h"
#include "app/frame/FrameAspects.h"
#include "app/help/HelpIdRegistry.h"
#include "app/installation/EcuFileType.h"
#include "app/installation/windows/InstalledEcuPicker.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "app/installation/windows/PackageDialogs.h"
#include "app/settings/UserSettings.h"
#include "app/telemetry/model/RadioTelemetry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include <algorithm>

namespace korr {

namespace gw = gui::wx;

namespace {

// Description and pattern alternate between the bars. The ".aspectx" pair stands first, matching
// the extension that proposedAspectPath gives.
const char* const kAspectFilter =
    "XML Aspect Files *.aspectx|*.aspectx|Legacy Aspect Files *.aspect|*.aspect";

std::optional<RadioReceiver> pickWithDialog(wxWindow* parent, const std::string& name,
                                            const std::string& buildKey)
{
    txcore::InstalledEcuPickerDlg picker(parent,
                                         translate("Pick Base Station Receiver ECU Definition"));
    // Both name and build key must match, so another build of the same ECU is not preselected. An
    // empty name, as when nothing is remembered yet, matches no entry and leaves the picker's own
    // selection alone.
    for (const vellora::InstalledEcu& entry : picker.panel()->store().installations())
        if (!name.empty() && entry.identity.name() == name &&
            entry.identity.buildKey() == buildKey) {
            picker.selectInstalled(entry.identity);
            break;
        }
    if (gw::runModalLoop(picker, [&picker] { return picker.ShowModal(); }) != wxID_OK)
        return std::nullopt;
    RadioReceiver receiver;
    // The identity stays empty when no installed row is selected, while the definition is asked
    // for separately; the caller therefore tests the two independently.
    if (const std::optional<vellora::InstalledEcu> entry = picker.selectedInstalledEcu())
        receiver.identity = entry->identity;
    receiver.definition = picker.selectedDefinition();
    return receiver;
}

String saveWithDialog(wxWindow* parent, const String& title, const String& folder,
                      const String& file, const String& filter)
{
    gw::FileDialog dialog(parent, title, folder, file, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                          "filedlg");
    // A cancel becomes an empty string, which the export reads as "stop". An existing file is
    // confirmed within the dialog through wxFD_OVERWRITE_PROMPT.
    if (gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) != wxID_OK)
        return String();
    return String(dialog.GetPath());
}

// The dialog centred over the view, held inside the display's working area.
void centreOver(wxWindow& dialog, wxWindow* view)
{
    if (!view) {
        dialog.Centre();
        return;
    }
    const wxRect over = view->GetScreenRect();
    const wxSize size = dialog.GetSize();
    // Half the difference in size goes on each side: a view at x 100 and 800 wide with a 480 wide
    // dialog gives 100 + 160 = 260. The offset is negative when the dialog is larger than the
    // view.
    wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    const int display = wxDisplay::GetFromWindow(view);
    if (display != wxNOT_FOUND) {
        const wxRect area = wxDisplay(unsigned(display)).GetClientArea();
        // GetRight() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and a
        // 480 wide dialog, x is held to at most 1440. The outer max is applied last, so a dialog
        // wider than the area keeps its left edge visible and overflows on the right; the same
        // holds for the top edge below.
        at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
        at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    }
    dialog.Move(at);
}

} // namespace

// ---- the report ------------------------------------------------------------

RadioTelExportedPanel::RadioTelExportedPanel(wxWindow* parent)
    : Panel(parent, "RadioTelExportedPanel", wxTAB_TRAVERSAL)
{
    html_ = new gw::HtmlView(this, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO,
                             "htmlWindow");
    AssignHelpId(*helpIdRegistry.RadioTelExportedDialog.html, html_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(html_, 1, wxEXPAND);
    SetSizer(column);
    html_->Bind(wxEVT_HTML_LINK_CLICKED, &RadioTelExportedPanel::onLink, this);
}

String RadioTelExportedPanel::reportPage(const String& definitionPath, const String& aspectPath)
{
    String page("<html><body>");
    page += "<p><b>Radio Telemetry was exported successfully.</b></p>";
    page += "<p>Installing the ECU definition file on the computer that will connect to the Base "
            "Station Receiver Module will mean that the exported channels will be available.</p>";
    page += "<p>The Aspect file can also be applied to the calibration of the Base Station "
            "Receiver Module in order to configure the CAN ID codes.</p>";
    page += String("<p><b>ECU definition file:</b><br /><i>") + definitionPath + "</i></p>";
    page += String("<p><b>Aspect file:</b><br /><i>") + aspectPath + "</i></p>";
    page += "<p>";
    // The href names here and the strings compared in followLink must change together; a name
    // without a branch there does nothing when clicked.
    page += "<a href=\"install_vdf\">Install ECU definition on this computer</a><br />";
    page += "<a href=\"explore_vdf\">Open ECU definition in Explorer</a><br />";
    page += "<a href=\"explore_aspect\">Open Aspect in Explorer</a><br />";
    page += "<a href=\"apply_aspect\">Apply Aspect to current calibration.</a><br />";
    page += "</p>";
    page += "</body></html>";
    return page;
}

void RadioTelExportedPanel::setFiles(const String& definitionPath, const String& aspectPath)
{
    // The paths are stored as well as shown, since followLink works on these members and not on
    // the page's text.
    definition_ = definitionPath;
    aspect_ = aspectPath;
    html_->SetPage(reportPage(definitionPath, aspectPath));
}

// The event is not skipped; wxHtmlWindow would otherwise try to load the href as a page.
void RadioTelExportedPanel::onLink(wxHtmlLinkEvent& event)
{
    // Every target is ours: none loads a page into the view.
    followLink(String(event.GetLinkInfo().GetHref()));
}

void RadioTelExportedPanel::followLink(const String& target)
{
    const auto explore = [this](const String& path) {
        if (showInFileExplorer)
            showInFileExplorer(path);
        else
            (void)showInExplorer(path);
    };
    if (target == String("install_vdf")) {
        const String name = fileName(definition_);
        // Any answer but Yes leaves before the installation starts.
        if (gw::AppMessageBox(String(translate("Install \"%1\"?")).arg(name),
                              wxYES_NO | wxICON_QUESTION, this) != wxYES)
            return;
        try {
            vellora::installVdfFile(definition_);
            gw::AppMessageBox(String(translate("Successfully installed Vdf file '%0'")).arg(name),
                              wxOK | wxICON_INFORMATION, this);
        } catch (const Exception& e) {
            gw::showError(
                String(translate("Failed to install Vdf file '%0':\n%1")).arg(name).arg(e.message()),
                wxOK, this);
        }
    } else if (target == String("explore_vdf")) {
        explore(definition_);
    } else if (target == String("explore_aspect")) {
        explore(aspect_);
    } else if (target == String("apply_aspect")) {
        // The hook takes precedence. Without it the aspect goes to the main frame, and when there
        // is no main frame the link does nothing.
        if (applyAspect)
            applyAspect(aspect_);
        else if (txcore::AppMainFrame* frame = txcore::AppMainFrame::instance())
            txcore::openAspectFile(*frame, aspect_);
    }
}

RadioTelExportedDialog::RadioTelExportedDialog(wxWindow* parent)
    : Dialog(parent, translate("Exported Radio Telemetry"),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    panel_ = new RadioTelExportedPanel(this);
    ok_ = gw::makeOkButton(this);
    AssignHelpId(*helpIdRegistry.RadioTelExportedDialog.panel, panel_);
    AssignHelpId(*helpIdRegistry.RadioTelExportedDialog.ok, ok_);
    const int border = gw::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    ok_->clicked.connect(this, [this] { accept(); });
    // The size is set in the constructor so that centreOver later measures the final one.
    SetSize(gw::scaleByDpi(this, 480, 480));
}

// ---- the export ------------------------------------------------------------

String proposedAspectPath(const String& definitionPath)
{
    // "out/base.vdf" gives "out/base.aspectx". A bare "base.vdf" has no folder, so the name is
    // returned without a join.
    const String name = fileStem(definitionPath) + ".aspectx";
    const String folder = parentPath(definitionPath);
    return folder.empty() ? name : combinePath(folder, name);
}

RadioTelExportedDialog* exportRadioTelemetry(wxWindow* parent, vellora::ICalibration& transmitter,
                                             const RadioTelExportPrompts& prompts)
{
    UserSettings& settings = UserSettings::instance();
    // Each prompt falls back on its own, so a caller may replace one and keep the dialog for the
    // other.
    const auto pick = prompts.pickReceiver ? prompts.pickReceiver : pickWithDialog;
    const auto save = prompts.chooseSaveFile ? prompts.chooseSaveFile : saveWithDialog;

    const std::optional<RadioReceiver> receiver =
        pick(parent, settings.options().telcomVdfName.toUtf8(),
             settings.options().telcomVdfVersion.toUtf8());
    // Covers a cancelled picker as well as an OK that gave no definition; both end without a
    // message.
    if (!receiver || !receiver->definition)
        return nullptr;
    if (!hasCanDataChannels(*receiver->definition)) {
        gw::AppWarningMessageBox(translate("VDF file does not have CANDATA channels."), wxOK,
                                 parent);
        return nullptr;
    }
    // Reached only after the channel check, so an unsuitable receiver never replaces the
    // remembered one. A definition without an identity leaves the earlier values in place.
    if (receiver->identity) {
        settings.options().telcomVdfName = String::fromUtf8(receiver->identity->name());
        settings.options().telcomVdfVersion = String::fromUtf8(receiver->identity->buildKey());
        settings.save();
    }

    const String definitionPath =
        save(parent, translate("Save ECU Definition File"), txcore::packageStartFolder(&settings),
             String(), txcore::EcuDefinitionFileFilter(txcore::EcuFileAll));
    if (definitionPath.empty())
        return nullptr;
    // Saved before the second prompt, so the folder is kept even if the aspect file is then
    // cancelled.
    settings.setLastPackageFolder(parentPath(definitionPath));
    settings.save();

    const String proposal = proposedAspectPath(definitionPath);
    // The dialog takes the folder and the bare file name apart.
    const String aspectPath = save(parent, translate("Save Aspect File"), parentPath(proposal),
                                   fileName(proposal), translate(kAspectFilter));
    if (aspectPath.empty())
        return nullptr;

    bool written = false;
    // Runs only once both paths are known. Failure arrives in two ways: an exception brings its
    // own message, while a false result gets the general warning below.
    try {
        written = generateRadioTelemetry(*receiver->definition, transmitter, definitionPath,
                                         aspectPath);
    } catch (const Exception& e) {
        gw::showError(e.message(), wxOK | wxICON_ERROR, parent);
        return nullptr;
    }
    if (!written) {
        gw::AppWarningMessageBox(translate("Failed to create package."), wxOK, parent);
        return nullptr;
    }
    // The parent is the application's top window and not the view, so the report can outlast the
    // view it was started from. The window belongs to wxWidgets; the returned pointer gives the
    // caller no ownership.
    auto* dialog = new RadioTelExportedDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    dialog->panel()->setFiles(definitionPath, aspectPath);
    dialog->Show();
    centreOver(*dialog, parent);
    return dialog;
}

} // namespace korr
