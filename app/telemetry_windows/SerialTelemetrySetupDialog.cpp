/*
 * Lets the user view and edit the serial telemetry channels of a calibration, one tab page per
 * channel, with import, export and an HTML report. The dialog owns the channel list and the pages
 * only point into it, so pages are removed before the list is rebuilt or freed. setCalibration
 * connects to the calibration's signals; a change travels from there through onSetupChanged to the
 * pages, which show their stream grid and property rows again. The automatic byte count is one
 * flag in the dialog that all pages share.
 */
#include "app/telemetry_windows/SerialTelemetrySetupDialog.h"

#include "app/help/HelpIdRegistry.h"
#include "app/settings/UserSettings.h"
#include "app/telemetry/StreamGrids.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry/model/TelemetryDetails.h"
#include "app/value_editors/OptionProperty.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/IntRealProperty.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyGridPanel.h"
#include "gui/windows/TabControl.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// Floating on the parent keeps the window above that parent only; wxWidgets requires a parent for
// this style.
constexpr long kFrameStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT;
constexpr int kBorder = 5;
constexpr int kPropertyStyle = 0x200000;
const char* const kFilter = "Serial Telemetry Setup Files (*.sts)|*.sts";

// The option's value text, or empty without the option.
String valueTextOf(vellora::Option* option)
{
    return option ? option->valueText({}) : String();
}

// A missing option counts as off, so callers need no null test of their own; any scaled value
// other than 0 is on.
bool isOn(vellora::Option* option)
{
    return option && optionScaledValue(*option) != 0.0;
}

void showErrorBox(const String& message, wxWindow* parent)
{
    gw::AppMessageBox(message, wxOK | wxICON_ERROR, parent);
}

} // namespace

// ---- the folders -----------------------------------------------------------

String telemetrySetupFolder()
{
    // Tries the last .sts folder, then lastCts, then the program's own "Telemetry Setups" folder.
    // lastCts is used only when lastSts is empty: if lastSts names a folder that has since been
    // deleted, the choice goes straight to the program's folder.
    UserSettings& settings = UserSettings::instance();
    String folder = settings.folders().lastSts;
    if (folder.empty())
        folder = settings.folders().lastCts;
    if (folder.empty() || !isDirectory(folder))
        folder = programDataPath(String("Telemetry Setups"), true);
    return folder;
}

// Keeps only the directory part, so a file run.sts in a folder logs stores logs with its parent
// path. The settings are saved at once, and telemetrySetupFolder starts there next time, for the
// logger window as well.
void rememberSerialSetupFolder(const String& path)
{
    UserSettings& settings = UserSettings::instance();
    settings.folders().lastSts = String(wxFileName(path).GetPath());
    settings.save();
}

// ---- the page --------------------------------------------------------------

SerialTelemetrySetupPage::SerialTelemetrySetupPage(wxWindow* parent,
                                                   SerialTelemetrySetupDialog& dialog,
                                                   SerialTeleChannel* channel)
    : Panel(parent, "SerialTelemetrySetupPage", wxTAB_TRAVERSAL), dialog_(dialog),
      properties_(std::make_unique<PropertyModel>())
{
    grid_ = new StreamGridSerial(this, wxBORDER_THEME | wxWANTS_CHARS);
    propertyPanel_ = new gw::PropertyGridPanel(this);
    // The renderer keeps a pointer to this model, so properties_ must exist by now and
    // fillProperties refills it instead of making a new one.
    propertyPanel_->grid()->setCellRenderer(new PropertyGridCellRenderer(properties_.get()));
    import_ = new gw::Button(this, translate("&Import Channel"));
    export_ = new gw::Button(this, translate("&Export Channel"));
    info_ = new gw::Button(this, translate("Sho&w Info"));

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(grid_, 1, wxEXPAND | wxRIGHT, kBorder);
    upper->Add(propertyPanel_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(import_, 0, wxRIGHT, kBorder);
    buttons->Add(export_, 0, wxRIGHT, kBorder);
    buttons->Add(info_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(upper, 1, wxEXPAND | wxALL, kBorder);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    SetSizer(column);

    AssignHelpId(*helpIdRegistry.SerialTelemetrySetupPage.streamGrid, grid_);
    AssignHelpId(*helpIdRegistry.SerialTelemetrySetupPage.propertyGrid, propertyPanel_);
    AssignHelpId(*helpIdRegistry.SerialTelemetrySetupPage.importButton, import_);
    AssignHelpId(*helpIdRegistry.SerialTelemetrySetupPage.exportButton, export_);
    AssignHelpId(*helpIdRegistry.SerialTelemetrySetupPage.infoButton, info_);

    import_->clicked.connect(this, [this] { importChannel(); });
    export_->clicked.connect(this, [this] { exportChannel(); });
    info_->clicked.connect(this, [this] { (void)showInfo(); });

    setChannel(channel);
}

// Both views let go of their data here, because properties_ dies before the base class deletes the
// child windows. The open editor is cancelled first, so no half-typed value is written, and the
// model leaves the grid before its rows are cleared.
SerialTelemetrySetupPage::~SerialTelemetrySetupPage()
{
    propertyPanel_->grid()->closeEditor(CloseEditorAction::Cancel);
    propertyPanel_->grid()->setModel(nullptr);
    properties_->clear();
    grid_->setStream(nullptr, nullptr);
}

// Takes null for no channel, which leaves the property rows empty. The calibration comes from the
// dialog, so the dialog must have stored its own before it creates pages. An open editor is
// cancelled because it belongs to the previous channel's rows.
void SerialTelemetrySetupPage::setChannel(SerialTeleChannel* channel)
{
    wxBusyCursor busy;
    channel_ = channel;
    grid_->setStream(dialog_.calibration(), channel);
    propertyPanel_->grid()->closeEditor(CloseEditorAction::Cancel);
    fillProperties();
    propertyPanel_->grid()->refresh();
}

// Builds the rows from scratch, with the model detached from the grid so that the grid does not
// follow a half-filled list.
void SerialTelemetrySetupPage::fillProperties()
{
    propertyPanel_->grid()->setModel(nullptr);
    properties_->clear();
    if (!channel_)
        return;
    PropertyCategory* category =
        properties_->findOrAddCategory(String("channel"), translate("Channel"));
    category->setExpanded(true);
    const auto option = [&](SerialTeleChannel::Setting setting, const char* label, const char* key,
                            const String& help) {
        // An option the channel does not have gets no row, so the list may differ between
        // calibrations.
        if (vellora::Option* o = channel_->setting(setting))
            properties_->addProperty(
                makeOptionProperty(translate(label), String(key), help, o).get(), category);
    };
    option(SerialTeleChannel::Count, "Byte Count", "byte_count",
           translate("Number of bytes emitted in the stream.  0 is valid (just sends header and "
                     "checksum)."));
    if (channel_->countOption()) {
        BoolPropertyPolicy policy;
        policy.editorStyle = kPropertyStyle;
        // This row is bound to the dialog, not to the channel, so ticking it on one page applies
        // to every page. It is offered only where there is a byte count to keep up to date.
        auto automatic = makeMemberProperty(
            policy,
            describeProperty(String("auto_byte_count"), translate("Auto Byte Count"),
                             translate("If set, the byte count is automatically updated.")),
            &dialog_, &SerialTelemetrySetupDialog::isAutoByteCount,
            &SerialTelemetrySetupDialog::setAutoByteCount);
        properties_->addProperty(automatic.get(), category);
    }
    option(SerialTeleChannel::Baud, "Baud", "baud",
           translate("Baud rate for the current channel."));
    // The help text takes the channel's number: for channel 1 it speaks of "Tele1 Chan 0".
    option(SerialTeleChannel::AlternativePort, "Use alternative channel", "use_alternative_channel",
           String(translate("This option is NOT saved in the setup.  This is equivalent to the "
                            "Tele%1 Chan 0 option: If set to ON, the telemetry stream does not "
                            "use the same port as used by velloras."))
               .arg(channel_->channelNumber()));
    option(SerialTeleChannel::Channel, "Telemetry Channel", "telemetry_channel",
           translate("Port used for this telemetry channel."));
    option(SerialTeleChannel::ChecksumAll, "Checksum All", "checksum_all",
           translate("Includes the header in the checksum."));
    option(SerialTeleChannel::ChecksumInverted, "Invert Checksum", "invert_checksum",
           translate("Invert bits in the checksum."));
    option(SerialTeleChannel::Disable, "Disable", "disable",
           translate("This option is NOT saved in the setup.  Disables / Enables the current "
                     "channel."));
    option(SerialTeleChannel::UartEnable, "UART Enable", "uart_enable",
           translate("Enables / Disables the UART."));
    option(SerialTeleChannel::Header, "Header", "header",
           translate("Header byte for the telemetry stream."));
    option(SerialTeleChannel::Mode9Bit, "Mode 9 Bit", "mode9bit",
           translate("Use 9 bits for bytes in the stream (Must be set to use parity, can also be "
                     "used to ignore parity)."));
    option(SerialTeleChannel::ModeOdd, "Odd Parity", "odd_parity", translate("Use odd parity."));
    option(SerialTeleChannel::ModeParity, "Use Parity", "use_parity", translate("Enables parity."));
    // The grid takes the rows as a whole; the channel's settings show at
    // once, a category the user folded stays folded.
    gw::PropertyGrid* grid = propertyPanel_->grid();
    grid->setModel(nullptr);
    grid->setModel(properties_.get());
    grid->expandAll(true);
    propertyPanel_->restoreExpansion();
}

void SerialTelemetrySetupPage::refresh()
{
    // The count is brought in line before the grid is drawn again. The property rows are not reset
    // here, unlike in onSetupChanged.
    if (dialog_.isAutoByteCount() && channel_)
        channel_->syncByteCount();
    grid_->refresh();
}

void SerialTelemetrySetupPage::onSetupChanged()
{
    gw::PropertyGrid* grid = propertyPanel_->grid();
    // An open editor survives a change only while the focus is inside it. The loop climbs from the
    // focused window through its parents until it meets the editor, so a text field nested in the
    // editor counts as inside. With no focus at all the loop does not run and the editor is
    // cancelled.
    if (wxWindow* open = grid->editor()) {
        wxWindow* focus = wxWindow::FindFocus();
        bool inside = false;
        for (wxWindow* w = focus; w && !inside; w = w->GetParent())
            inside = w == open;
        if (!inside)
            grid->closeEditor(CloseEditorAction::Cancel);
    }
    if (dialog_.isAutoByteCount() && channel_)
        channel_->syncByteCount();
    // The property rows show the values again; an edit that kept the focus
    // stays open.
    properties_->emitReset();
    grid_->refresh();
}

void SerialTelemetrySetupPage::importChannel()
{
    if (!channel_)
        return;
    // Both the calibration and its definition are checked before the file prompt, since
    // importSetup needs the definition and the user should not pick a file in vain.
    vellora::ICalibration* calibration = dialog_.calibration();
    if (!calibration) {
        showErrorBox(translate("Invalid ECU structure"), this);
        return;
    }
    vellora::Vdf* definition = calibration->vdf();
    if (!definition) {
        showErrorBox(translate("ECU definition not selected"), this);
        return;
    }
    const String path = dialog_.chooseSetupFile(false);
    if (path.empty())
        return;
    try {
        // Names that cannot be found are collected instead of ending the import, and are listed
        // one per line afterwards. With the automatic count on, the byte count is then worked out
        // anew, so it need not be the one the import set.
        std::vector<String> missing;
        channel_->importSetup(path, missing, *definition);
        if (dialog_.isAutoByteCount())
            channel_->syncByteCount();
        properties_->emitReset();
        grid_->refresh();
        if (!missing.empty()) {
            String details;
            for (const String& name : missing)
                details += name + "\n";
            gw::AppDetailedMessageBox(
                translate("The following channels could not be found when loading the setup:"),
                details, wxICON_WARNING, gw::themedBoxButtons(wxOK));
        }
    } catch (const Exception& e) {
        showErrorBox(e.message(), this);
    }
}

void SerialTelemetrySetupPage::exportChannel()
{
    if (!channel_)
        return;
    const String path = dialog_.chooseSetupFile(true);
    if (path.empty())
        return;
    // The old setting is put back only when the export fails; after a successful one the automatic
    // count stays off for all pages.
    const bool before = dialog_.isAutoByteCount();
    // The file keeps the byte count as it stands: it no longer follows the
    // slots once exported.
    dialog_.setAutoByteCount(false);
    try {
        channel_->exportSetup(path);
    } catch (const Exception& e) {
        dialog_.setAutoByteCount(before);
        showErrorBox(e.message(), this);
    }
}

gw::HtmlPrintFrame* SerialTelemetrySetupPage::showInfo()
{
    // The frame is shown with a placeholder before the report is built, so that an error box has a
    // window to belong to. It is returned in every case, and after a failure it still shows the
    // placeholder.
    auto* frame = new gw::HtmlPrintFrame(
        this, String(translate("Serial Telemetry Info - %1")).arg(gw::appName()));
    frame->setPage(String("<html><body>Building telemetry info...</body></html>"));
    frame->Show();
    wxBusyCursor busy;
    if (!channel_) {
        showErrorBox(translate("Invalid telemetry channel selected"), frame);
        return frame;
    }
    try {
        frame->setPage(SerialTelemetrySetupDialog::channelReport(*channel_).toHtml());
    } catch (const std::exception& e) {
        showErrorBox(String::fromUtf8(e.what()), frame);
    }
    return frame;
}

// ---- the window ------------------------------------------------------------

SerialTelemetrySetupDialog::SerialTelemetrySetupDialog(wxWindow* parent)
    : Frame(parent, translate("Serial Telemetry Setup"), kFrameStyle, wxString("frame"),
            wxSize(600, 600)),
      channels_(std::make_unique<SerialTeleChannelList>())
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* panel = new gw::Panel(this);
    tabs_ = new gw::TabControl(panel, gw::TabControl::kPlainStrip);
    close_ = new gw::Button(panel, translate("&Close"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(close_, 0, wxALL, kBorder);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tabs_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kBorder);
    column->Add(row, 0, wxEXPAND);
    panel->SetSizer(column);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    SetSizer(top);
    SetSize(gw::scaleByDpi(this, 600, 600));
    Centre(wxBOTH);
    close_->clicked.connect(this, [this] { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // Loaded after the default size and centring, so a stored geometry overrides them.
    if (ISettings* user = installedUserSettings())
        getSettingsProperites()->load(*user);
    // CallAfter runs once control is back in the event loop, when the tab control may already be
    // destroyed. The weak reference is then null and the focus call is skipped.
    const wxWeakRef<gw::TabControl> tabs(tabs_);
    CallAfter([tabs] {
        if (tabs)
            tabs->SetFocus();
    });
}

// The geometry is read while the window still exists. detach comes before the pages are removed,
// so a calibration signal cannot reach a page that is going.
SerialTelemetrySetupDialog::~SerialTelemetrySetupDialog()
{
    if (ISettings* user = installedUserSettings())
        getSettingsProperites()->save(*user);
    detach();
    // The pages go before the channels they show.
    tabs_->removeAllPages();
    channels_.reset();
}

std::unique_ptr<SettingsPropertyList> SerialTelemetrySetupDialog::getSettingsProperites()
{
    auto list = std::make_unique<SettingsPropertyList>();
    list->add(
        String(kGeometryKey), [this] { return Variant(gw::geometryText(this)); },
        [this](const Variant& value) { gw::applyGeometry(this, value.toString()); });
    return list;
}

// Ends the tie to the calibration but leaves the pages in place; each caller removes them itself.
void SerialTelemetrySetupDialog::detach()
{
    changes_.disconnect();
    gone_.disconnect();
    calibration_ = nullptr;
}

// The order matters: the old pages go before rebuild replaces the channels they point to, and
// calibration_ is set before the new pages ask for it. Null is accepted and connects no signals.
// Calling it again drops the connections to the previous calibration.
void SerialTelemetrySetupDialog::setCalibration(vellora::ICalibration* calibration)
{
    wxBusyCursor busy;
    tabs_->removeAllPages();
    detach();
    channels_->rebuild(calibration);
    calibration_ = calibration;
    if (calibration) {
        changes_ = calibration->calChanged.connect(
            this, [this](const std::vector<vellora::ChangeDetail>&) { onSetupChanged(); });
        // The calibration is going away, so its pointer and the pages are dropped now, while
        // Destroy lets the window itself be deleted later, after this handler has returned.
        gone_ = calibration->destroyed.connect(this, [this](vellora::ICalibration*) {
            detach();
            tabs_->removeAllPages();
            Destroy();
        });
    }
    for (unsigned i = 0; i < channels_->count(); ++i) {
        auto* page = new SerialTelemetrySetupPage(tabs_, *this, channels_->channelAt(i));
        // Tabs are numbered from 1: index 0 is shown as "Channel 1".
        tabs_->addPage(page, gw::ClientTabInfo(String(translate("Channel %1")).arg(i + 1)));
    }
}

// Turning it on updates the byte count of every shown channel at once through refreshPages.
// Turning it off leaves the counts as they are.
void SerialTelemetrySetupDialog::setAutoByteCount(bool on)
{
    autoByteCount_ = on;
    refreshPages();
}

int SerialTelemetrySetupDialog::pageCount() const
{
    return tabs_->pageCount();
}

SerialTelemetrySetupPage* SerialTelemetrySetupDialog::page(int index) const
{
    // Gives null when the window at the index is not such a page, which the loops below test for.
    return dynamic_cast<SerialTelemetrySetupPage*>(tabs_->windowAt(index));
}

void SerialTelemetrySetupDialog::refreshPages()
{
    for (int i = 0; i < pageCount(); ++i)
        if (SerialTelemetrySetupPage* p = page(i))
            p->refresh();
}

void SerialTelemetrySetupDialog::onSetupChanged()
{
    for (int i = 0; i < pageCount(); ++i)
        if (SerialTelemetrySetupPage* p = page(i))
            p->onSetupChanged();
}

String SerialTelemetrySetupDialog::chooseSetupFile(bool save)
{
    // A path from chooseFile is returned as it is, without remembering its folder. An empty result
    // means cancelled, and import and export then do nothing.
    if (chooseFile)
        return chooseFile(save);
    wxFileDialog dialog(
        this, translate(save ? "Export Serial Telemetry Setup" : "Import Serial Telemetry Setup"),
        wxString(telemetrySetupFolder()), wxString(), translate(kFilter),
        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST,
        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return String();
    const String path(dialog.GetPath());
    rememberSerialSetupFolder(path);
    return path;
}

// Builds the report from the channel's present option values, without a window or a calibration of
// its own. The port settings become lines of the footer and the stream's contents become rows of
// one section. Options the channel lacks either drop their line or fall back to a fixed text.
TelemetryDetails SerialTelemetrySetupDialog::channelReport(const SerialTeleChannel& channel)
{
    TelemetryDetails doc;
    doc.title = String(translate("Telemetry information for serial channel %1"))
                    .arg(channel.channelNumber());
    const auto line = [&doc](const String& text) { doc.footer += text + "<br />"; };
    line(translate("Serial Port Settings"));
    line(String(translate("Transmission sequence: %1"))
             .arg(isOn(channel.disableOption())
                      ? translate("Disabled")
                      : translate("Header Byte, stream data, checksum byte")));
    if (vellora::Option* header = channel.headerOption())
        line(String(translate("Header: %1")).arg(valueTextOf(header)));
    // Without a baud option the report states 9600.
    vellora::Option* baud = channel.baudOption();
    line(String(translate("Baud rate: %1")).arg(baud ? valueTextOf(baud) : String("9600")));
    if (vellora::Option* port = channel.channelOption())
        line(String(translate("Telemetry Channel: %1")).arg(valueTextOf(port)));
    if (vellora::Option* uart = channel.uartEnableOption())
        line(String(translate("UART Enable: %1")).arg(valueTextOf(uart)));
    // Parity is tested first, then the ninth bit: parity on gives Odd or Even, the ninth bit
    // without parity gives Ignore, and neither gives None.
    String parity;
    if (isOn(channel.modeParityOption()))
        parity = isOn(channel.modeOddOption()) ? translate("Odd") : translate("Even");
    else if (isOn(channel.mode9BitOption()))
        parity = translate("Ignore");
    else
        parity = translate("None");
    line(String(translate("Parity: %1")).arg(parity));
    line(String(translate("Data size: %1 bits")).arg(8));
    line(String(translate("Stop bits: %1")).arg(1));
    // The 2 stands for the header and checksum bytes around the data: a byte count of 10 is
    // reported as 12, and a count of 0 as 2.
    line(String(translate("Stream size: %1")).arg(channel.byteCount() + 2));
    const bool all = isOn(channel.checksumAllOption());
    const bool inverted = isOn(channel.checksumInvertedOption());
    // Two independent flags give four texts; with only the inverted flag on, it is "Inverted
    // Additive, not including header".
    const char* checksum = all && inverted ? "Inverted Additive, includes header byte"
                           : all           ? "Additive, includes header byte"
                           : inverted      ? "Inverted Additive, not including header"
                                           : "Additive, not including header";
    line(String(translate("Checksum: %1")).arg(translate(checksum)));

    TelemetryDetails::Section section;
    // Only slots that are really sent are listed: with 20 slots and a byte count of 8, i runs from
    // 0 to 7. Slots without an object are skipped, but the others keep their own index, so the
    // positions in the report can have gaps.
    const unsigned end = std::min(channel.slotCount(), channel.byteCount());
    for (unsigned i = 0; i < end; ++i)
        if (vellora::EcuObject* object = channel.referencedObject(i))
            section.rows.push_back(TelemetryDetails::row(*object, channel.slotWidth(i), i, true));
    // Added even when it has no rows, so the report has exactly one section.
    doc.sections.push_back(std::move(section));
    return doc;
}

} // namespace korr
