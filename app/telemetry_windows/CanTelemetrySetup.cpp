/*
 * Shows and edits the CAN telemetry of a calibration as one tab per channel, with a message
 * chooser, a stream grid and a property grid on a page. showCalibration builds the channel list
 * first and then pages that hold plain pointers into it, so pages must go before the list is
 * rebuilt or destroyed. Toolbar commands run from a page to the view, which hands import, export,
 * DBC export and info to the selected page. Hex IDs and the automatic byte count belong to the
 * view, and pages read them through view_. calChanged refreshes the pages, while changed and
 * volatileChanged are only passed on as valuesChanged. When an ECU's definition is replaced, pages
 * and channels go at once and come back later from the event loop.
 */
#include "app/telemetry_windows/CanTelemetrySetup.h"

#include "app/help/HelpIdRegistry.h"
#include "app/settings/UserSettings.h"
#include "app/telemetry/StreamGrids.h"
#include "app/telemetry/model/CanIdTable.h"
#include "app/telemetry/model/CanSetupChecks.h"
#include "app/telemetry/model/CanTeleChannel.h"
#include "app/telemetry/model/TelemetryDetails.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "app/value_editors/OptionProperty.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/IntRealProperty.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ComboBoxNative.h"
#include "gui/graphics/AuiToolbarArt.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "gui/windows/PropertyGrid.h"
#include "gui/windows/PropertyGridPanel.h"
#include "gui/windows/TabControl.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// A tool window that floats above its parent; wxFRAME_FLOAT_ON_PARENT needs a parent window to be
// given.
constexpr long kCtsFrameStyle =
    wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;
constexpr int kCtsBorder = 5;
constexpr int kCtsPropertyStyle = 0x200000;
const char* const kCtsFilter = "Can Telemetry Setup Files (*.cts)|*.cts";
const char* const kDbcFilter = "DBC Signal Database Files (*.dbc)|*.dbc";
// The program's one folder of telemetry setups (serial, CAN and DBC files).
const char* const kSetupsFolder = "Telemetry Setups";

void showErrorBox(const String& message, wxWindow* parent)
{
    gw::AppMessageBox(message, wxOK | wxICON_ERROR, parent);
}

// "last_cts", else "last_sts", else the program's setups folder (made).
String ctsFolder()
{
    // Only an empty lastCts falls back to lastSts. The existence test comes after that choice, so
    // a lastCts folder since deleted leads straight to the setups folder, even when lastSts is
    // still there.
    korr::UserSettings& settings = korr::UserSettings::instance();
    String folder = settings.folders().lastCts;
    if (folder.empty())
        folder = settings.folders().lastSts;
    if (folder.empty() || !korr::isDirectory(folder))
        folder = korr::programDataPath(String(kSetupsFolder), true);
    return folder;
}

// The directory part of a chosen file's path, which is what the last-folder settings hold.
String ctsFolderOf(const String& path)
{
    return String(wxFileName(path).GetPath());
}

} // namespace

// ---- the page --------------------------------------------------------------

CanTelemetrySetupPage::CanTelemetrySetupPage(wxWindow* parent, CanTelemetrySetupView& view,
                                             korr::CanTeleChannel* channel)
    : Panel(parent, "CanTelemetrySetupPage", wxTAB_TRAVERSAL), view_(view), channel_(channel),
      properties_(std::make_unique<korr::PropertyModel>())
{
    chooser_ = new gw::ComboBoxNative(this, wxCB_READONLY);
    grid_ = new korr::StreamGridCAN(this, wxBORDER_THEME | wxWANTS_CHARS);
    propertyPanel_ = new gw::PropertyGridPanel(this);
    // The renderer keeps a pointer to the model that properties_ owns. The model is therefore
    // emptied and refilled in defineProperties, not replaced by a new object.
    propertyPanel_->grid()->setCellRenderer(new korr::PropertyGridCellRenderer(properties_.get()));

    import_.set(this, translate("Import CAN Channel..."), translate("Import CAN Telemetry Setup."),
                gw::loadIcon("folder-open.png"));
    export_.set(this, translate("Export CAN Channel..."), translate("Export CAN Telemetry Setup."),
                gw::loadIcon("save.png"));
    exportDbc_.set(this, translate("Export DBC..."), translate("Export CAN Signal Database (DBC)."),
                   gw::loadIcon("database-save.png"));
    exportRadio_.set(this, translate("Export Radio Telemetry..."),
                     translate("Export Radio Telemetry (ECU defintition + Aspect file)..."),
                     gw::loadIcon("beacon.png"));
    info_.set(this, translate("Show Info"), translate("Display CAN setup information."),
              gw::loadIcon("info.png"));
    // Asked once, here. showCalibration sets calibration_ before it creates pages, so the answer
    // already belongs to the calibration the page is built for.
    exportRadio_.setEnabled(view_.canExportRadioTelemetry());
    // Wraps a view method as a handler for an action's triggered signal. The call goes through the
    // view, which picks the page to act on. showInfo returns a frame and so does not fit this
    // pointer type; it gets its own lambda below.
    const auto run = [this](void (CanTelemetrySetupView::*command)()) {
        return [this, command](bool, gw::ActionEventArgs&) { (view_.*command)(); };
    };
    import_.triggered.connect(this, run(&CanTelemetrySetupView::importSetup));
    export_.triggered.connect(this, run(&CanTelemetrySetupView::exportSetup));
    exportDbc_.triggered.connect(this, run(&CanTelemetrySetupView::exportDbc));
    exportRadio_.triggered.connect(this, run(&CanTelemetrySetupView::exportRadioTelemetry));
    info_.triggered.connect(this, [this](bool, gw::ActionEventArgs&) { (void)view_.showInfo(); });

    toolBar_ = new gw::AuiToolBar(this, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT);
    toolBar_->SetArtProvider(new gw::AuiToolbarArt);
    toolBar_->SetMinSize(wxSize(-1, gw::scaleByDpiValue(this, 24)));
    for (gw::Action* action : {&import_, &export_, &exportDbc_, &exportRadio_})
        action->addToAuiToolBar(*toolBar_);
    toolBar_->AddSeparator();
    info_.addToAuiToolBar(*toolBar_);
    toolBar_->Realize();
    gw::ActionHandler::instance().addWindow(this);

    // Stays hidden until validate has a problem text to show.
    problem_ = new gw::IconLabel(this, gw::loadIcon("warning.png"), String());
    problem_->Hide();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(toolBar_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(problem_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, kCtsBorder);
    auto* chooserRow = new wxBoxSizer(wxHORIZONTAL);
    chooserRow->Add(new gw::Label(this, translate("Message")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                    kCtsBorder);
    chooserRow->Add(chooser_, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(chooserRow, 0, wxEXPAND | wxBOTTOM, kCtsBorder);
    column->Add(grid_, 1, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(column, 1, wxEXPAND | wxRIGHT, kCtsBorder);
    body->Add(propertyPanel_, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxALL, kCtsBorder);
    sizer->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kCtsBorder);
    SetSizer(sizer);

    {
        wxBusyCursor busy;
        // The grid gets the calibration without a message while the chooser is filled;
        // onMessageChosen then supplies the first message.
        grid_->setStream(view_.calibration(), nullptr);
        if (channel_)
            for (unsigned i = 0; i < channel_->messageCount(); ++i)
                chooser_->append(String(std::to_string(i + 1)), nullptr);
    }
    // Connected only after the chooser is filled, so appending entries cannot run the handler on a
    // half-built page. The direct call below covers a channel without messages, where nothing is
    // selected but the channel properties must still be defined.
    chooser_->selectionChanged.connect(this, [this](int) { onMessageChosen(); });
    if (chooser_->count() > 0)
        chooser_->setSelection(0);
    onMessageChosen();
}

CanTelemetrySetupPage::~CanTelemetrySetupPage()
{
    // The action handler is shared by the program, so it must forget the toolbar before the page's
    // windows are destroyed.
    gw::ActionHandler::instance().unregisterAuiToolBar(toolBar_);
    // The child windows are destroyed by the base class, after properties_ is already gone. The
    // editor is therefore closed and the model detached here, and only then is the model emptied.
    // Cancel keeps a half-typed value from being written during teardown.
    propertyPanel_->grid()->closeEditor(korr::CloseEditorAction::Cancel);
    propertyPanel_->grid()->setModel(nullptr);
    properties_->clear();
    // Drops the grid's calibration and message, which may be destroyed before the grid window is.
    grid_->setStream(nullptr, nullptr);
}

// The chooser's index is the message index, while its text counts from one: entry "3" is index 2
// and gives messageAt(2). Null without a channel or without a selection.
korr::CANTeleMsg* CanTelemetrySetupPage::currentMessage() const
{
    const int index = chooser_->selection();
    return channel_ && index >= 0 ? channel_->messageAt(unsigned(index)) : nullptr;
}

// Choosing the message already shown does nothing, which leaves an open property editor alone.
void CanTelemetrySetupPage::selectMessage(int index)
{
    if (index == chooser_->selection())
        return;
    chooser_->setSelection(index);
}

void CanTelemetrySetupPage::onMessageChosen()
{
    grid_->setStream(view_.calibration(), currentMessage());
    // Cancel matters here: currentMessage() already gives the newly chosen message, so committing
    // text typed for the previous one would write it to the wrong message.
    propertyPanel_->grid()->closeEditor(korr::CloseEditorAction::Cancel);
    defineProperties();
    validate();
}

void CanTelemetrySetupPage::defineProperties()
{
    gw::PropertyGrid* grid = propertyPanel_->grid();
    // The grid is detached while the model is emptied and refilled, so it cannot show or use
    // properties that are going away. Without a channel it stays detached.
    grid->setModel(nullptr);
    properties_->clear();
    if (!channel_)
        return;
    // An option the calibration lacks arrives as null and simply gets no row, so callers pass
    // options on unchecked.
    const auto add = [this](korr::PropertyCategory* category, vellora::Option* option,
                            const char* name, const char* key, const String& help) {
        if (option)
            properties_->addProperty(
                korr::makeOptionProperty(translate(name), String(key), help, option).get(),
                category);
    };
    korr::PropertyCategory* channel =
        properties_->findOrAddCategory(String("channel"), translate("Channel"));
    channel->setExpanded(true);
    add(channel, channel_->speedOption(), "Speed", "speed",
        translate("Speed for the current channel."));
    add(channel, channel_->bitRateOption(), "Bit Rate", "bit_rate",
        translate("Bit rate for the current channel.\nCAN Bit Rate is hexadecimal encoded (at "
                  "present)\nBit 15-14: Synchronization jump width in Tsegs, typically %11\nBit "
                  "13-8: Baud rate clock divide ,%000001 for 500kb/S\nBit 7: Samples %0 one, %1 "
                  "three\nBit 6-4: Sample point in Tsegs\nBit 3-0: Tsegs per bit time\nBitrate = "
                  "(((Bit 13-8) +1) + ((Bit 3-0) +1) )+1 +/- 125nS\nTypical setting $C149 For "
                  "more detail See CANBTR0-1 in Freescale document MSCAN block guide V02.14"));
    add(channel, channel_->rateOption(), "Rate", "rate",
        translate("Update interval for CAN message transmission."));
    add(channel, channel_->enableOption(), "Enable", "enable",
        translate("Enables / Disables the current channel."));

    if (korr::CANTeleMsg* message = currentMessage()) {
        korr::PropertyCategory* category =
            properties_->findOrAddCategory(String("message"), translate("Message"));
        category->setExpanded(true);
        // This row is bound to the page's own getter and setter, not to an option, because the
        // identifier is shown and read in the base that Hex IDs selects. Both look up
        // currentMessage() when called and hold no message pointer.
        auto id = korr::makeMemberProperty(
            korr::StringPropertyPolicy(),
            korr::describeProperty(String("can_id"), translate("CAN ID"),
                                   translate("CAN Identifier for the currently selected message.")),
            this, &CanTelemetrySetupPage::canIdText, &CanTelemetrySetupPage::setCanIdText);
        properties_->addProperty(id.get(), category);
        add(category, message->byteCountOption(), "Byte Count", "byte_count",
            translate("Number of bytes emitted in the CAN message.  0 is valid."));
        // The switch only makes sense where there is a byte count to follow. It is bound to the
        // view, not to the page or message, so setting it in one tab changes it for all tabs.
        if (message->byteCountOption()) {
            korr::BoolPropertyPolicy policy;
            policy.editorStyle = kCtsPropertyStyle;
            auto automatic = korr::makeMemberProperty(
                policy,
                korr::describeProperty(String("auto_byte_count"), translate("Auto Byte Count"),
                                       translate("If set, the byte count is automatically "
                                                 "updated.")),
                &view_, &CanTelemetrySetupView::autoByteCount,
                &CanTelemetrySetupView::setAutoByteCount);
            properties_->addProperty(automatic.get(), category);
        }
        add(category, message->rateOption(), "Rate", "rate", translate("Message rate."));
        add(category, message->disableOption(), "Disable", "disable",
            translate("Disables the message."));
        add(category, message->extendedOption(), "Extended", "extended", String());
    }
    // Attached only when the model is complete. restoreExpansion must come after expandAll, which
    // would otherwise open again whatever it had collapsed.
    grid->setModel(properties_.get());
    grid->expandAll(true);
    propertyPanel_->restoreExpansion();
}

String CanTelemetrySetupPage::canIdText() const
{
    const korr::CANTeleMsg* message = currentMessage();
    if (!message)
        return String();
    // A message without identifier options is sent with identifier 0.
    return korr::canIdText(korr::canMessageId(*message), message->isExtended(),
                           view_.hexIds() ? 16 : 10);
}

// The text is read in the base the identifier is shown in: "100" sets 256 with Hex IDs on and 100
// with it off. A message without an identifier accessor ignores the edit.
void CanTelemetrySetupPage::setCanIdText(String text)
{
    korr::CANTeleMsg* message = currentMessage();
    korr::CanIdAccessor* id = message ? message->idAccessor() : nullptr;
    if (!id)
        return;
    // A text that does not read leaves the identifier as it is; the
    // property shows the stored one again.
    if (!id->setIdFromText(text.trimmed(), view_.hexIds() ? 16 : 10))
        properties_->emitReset();
}

void CanTelemetrySetupPage::refresh()
{
    // The byte count is brought up to date before the reset below, so the properties are read
    // again with the new count. Only the message selected on this page is synchronised; the
    // channel's other messages keep their counts until they are selected and refreshed.
    if (view_.autoByteCount())
        if (korr::CANTeleMsg* message = currentMessage())
            message->syncByteCount();
    properties_->emitReset();
    grid_->refresh();
}

// Shows the current problem of the channel and selected message beside the toolbar. Runs after
// each calibration change, so an unchanged text returns early and spares the page a new layout. An
// empty text means no problem and hides the label.
void CanTelemetrySetupPage::validate()
{
    const String text =
        channel_ ? korr::canTelemetryProblem(*channel_, currentMessage()) : String();
    if (text == problemText_)
        return;
    problemText_ = text;
    problem_->label()->SetLabel(text);
    problem_->Show(!text.empty());
    Layout();
}

void CanTelemetrySetupPage::onCalibrationChanged()
{
    gw::PropertyGrid* grid = propertyPanel_->grid();
    // The editor may be a composite control, so the focus window's parents are searched for it
    // too. An editor in use stays open while values change around it; one without the focus is
    // closed with Cancel, so its outdated text is not written back over the new value.
    if (wxWindow* open = grid->editor()) {
        bool inside = false;
        for (wxWindow* w = wxWindow::FindFocus(); w && !inside; w = w->GetParent())
            inside = w == open;
        if (!inside)
            grid->closeEditor(korr::CloseEditorAction::Cancel);
    }
    refresh();
    validate();
}

// Gives the chosen path, or an empty string when the user cancels, which callers must take as "do
// nothing". When view_.chooseFile is set it supplies the path in place of the file dialog.
String CanTelemetrySetupPage::chooseSetupFile(bool save)
{
    const String title =
        translate(save ? "Export CAN Telemetry Setup" : "Import CAN Telemetry Setup");
    const String folder = ctsFolder();
    String path;
    if (view_.chooseFile) {
        path = view_.chooseFile(title, folder, save);
    } else {
        wxFileDialog dialog(this, title, wxString(folder), wxString(), translate(kCtsFilter),
                            save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT
                                 : wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                            wxDefaultPosition, wxDefaultSize, "filedlg");
        if (dialog.ShowModal() == wxID_OK)
            path = String(dialog.GetPath());
    }
    if (path.empty())
        return path;
    korr::UserSettings& settings = korr::UserSettings::instance();
    // Remembered as soon as a file is chosen, so the folder is kept even if the import or export
    // then fails.
    settings.folders().lastCts = ctsFolderOf(path);
    settings.save();
    return path;
}

void CanTelemetrySetupPage::importSetup()
{
    if (!channel_)
        return;
    const String path = chooseSetupFile(false);
    if (path.empty())
        return;
    // Names the import could not resolve are collected here and do not count as failure: the setup
    // is loaded, and they are listed at the end. Only an exception ends the import early.
    std::vector<String> missing;
    try {
        channel_->importSetup(path, missing);
    } catch (const korr::Exception& e) {
        showErrorBox(e.message(), this);
        return;
    }
    // The page is updated before the box below opens, so the imported values are already visible
    // behind it.
    refresh();
    validate();
    if (!missing.empty()) {
        String names;
        for (const String& name : missing)
            names += name + "\n";
        gw::AppDetailedMessageBox(
            translate("The following channels could not be found when loading the setup:"), names,
            wxICON_WARNING, gw::themedBoxButtons(wxOK));
    }
}

void CanTelemetrySetupPage::exportSetup()
{
    if (!channel_)
        return;
    const String path = chooseSetupFile(true);
    if (path.empty())
        return;
    // Kept for the failure path only. After a successful export the automatic count stays off in
    // all tabs; after an exception the earlier setting returns, and if it was on, the refresh it
    // causes synchronises the counts again.
    const bool before = view_.autoByteCount();
    // The file keeps the byte counts as they stand: they no longer follow
    // the slots once exported.
    view_.setAutoByteCount(false);
    try {
        channel_->exportSetup(path);
    } catch (const korr::Exception& e) {
        view_.setAutoByteCount(before);
        showErrorBox(e.message(), this);
    }
}

void CanTelemetrySetupPage::exportDbc()
{
    if (!channel_)
        return;
    korr::UserSettings& settings = korr::UserSettings::instance();
    const String folder = settings.dbcFolder();
    // Until a file is chosen this changes only the settings in memory; a cancelled dialog returns
    // before save().
    settings.folders().lastDbc = folder;
    const String title = translate("Export DBC");
    String path;
    if (view_.chooseFile) {
        path = view_.chooseFile(title, folder, true);
    } else {
        wxFileDialog dialog(this, title, wxString(folder), wxString(), translate(kDbcFilter),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (dialog.ShowModal() == wxID_OK)
            path = String(dialog.GetPath());
    }
    if (path.empty())
        return;
    settings.folders().lastDbc = ctsFolderOf(path);
    settings.save();
    const bool before = view_.autoByteCount();
    view_.setAutoByteCount(false);
    // Failure comes in two forms: an exception that carries its own message, and a false result
    // that needs the message made below. Both restore the automatic byte count.
    bool written = false;
    try {
        written = korr::exportCanTelemetryDbc(*channel_, path);
    } catch (const korr::Exception& e) {
        view_.setAutoByteCount(before);
        showErrorBox(e.message(), this);
        return;
    }
    if (!written) {
        // A file that could not be written must not look exported.
        view_.setAutoByteCount(before);
        showErrorBox(String(translate("Failed to write the DBC file \"%1\".")).arg(path), this);
    }
}

gw::HtmlPrintFrame* CanTelemetrySetupPage::showInfo()
{
    auto* frame = new gw::HtmlPrintFrame(
        this, String(translate("CAN Telemetry Info - %1")).arg(gw::appName()));
    // The frame is shown with a placeholder first, because building the report may take a while.
    // It is returned in every case: without a channel it says so, and if the report throws, the
    // placeholder stays and an error box opens over the frame.
    frame->setPage(String("<html><body>Building telemetry info...</body></html>"));
    frame->Show();
    wxBusyCursor busy;
    if (!channel_) {
        frame->setPage(translate("Invalid CAN channel selected"));
        return frame;
    }
    try {
        frame->setPage(korr::canTelemetryReport(*channel_).toHtml());
    } catch (const std::exception& e) {
        showErrorBox(String::fromUtf8(e.what()), frame);
    }
    return frame;
}

// ---- the view --------------------------------------------------------------

CanTelemetrySetupView::CanTelemetrySetupView(wxWindow* parent)
    : AppViewPanel(parent, "CanTelemetrySetupView"),
      channels_(std::make_unique<korr::CanTeleChannelList>())
{
    SetBackgroundColour(gw::systemColour(15));
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip);
    hexIds_ = new gw::CheckBox(this, translate("Hex IDs"));
    close_ = new gw::Button(this, translate("&Close"));
    // Close is offered only when the view sits directly in its own window; on a work page there is
    // no window of its own to close. The cast works although the dialog is still being
    // constructed, because its constructor body is already running when it creates the view.
    close_->Show(dynamic_cast<CanTelemetrySetupDialog*>(parent) != nullptr);
    // Set before toggled is connected below, so loading the stored value cannot count as a user's
    // change.
    hexIds_->SetValue(korr::UserSettings::instance().canHexIds());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(hexIds_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->Add(close_, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tabs_, 1, wxEXPAND | wxALL, kCtsBorder);
    sizer->Add(row, 0, wxEXPAND | wxALL, kCtsBorder);
    SetSizer(sizer);
    // The larger value is taken for width and height separately. With least at 700 by 500 and a
    // sizer minimum of 640 by 520, the best size is 700 by 520.
    const wxSize least = gw::scaleByDpi(this, 700, 500);
    const wxSize minimum = sizer->GetMinSize();
    setBestSize(wxSize(std::max(least.x, minimum.x), std::max(least.y, minimum.y)));

    korr::AssignHelpId(*korr::helpIdRegistry.CanTelemetrySetupView.channelTabs, tabs_);
    korr::AssignHelpId(*korr::helpIdRegistry.CanTelemetrySetupView.hexIdsCheck, hexIds_);
    korr::AssignHelpId(*korr::helpIdRegistry.CanTelemetrySetupView.closeButton, close_);

    hexIds_->toggled.connect(this, [this](bool on) { onHexIdsToggled(on); });
    // Close() sends a close event instead of deleting the window, so the top-level window's own
    // handler decides; CanTelemetrySetupDialog answers with Destroy().
    close_->clicked.connect(this, [this] {
        if (wxWindow* top = wxGetTopLevelParent(this))
            top->Close();
    });
}

CanTelemetrySetupView::~CanTelemetrySetupView()
{
    // First of all, so no calibration signal can reach the view while its pages are being taken
    // down.
    disconnect();
    // The pages go before the channels they show.
    tabs_->removeAllPages();
    channels_.reset();
}

// Cuts the links to the shown calibration, whose handlers all capture this view. Needed before
// another calibration is shown, or the former one would go on refreshing pages that are not its
// own.
void CanTelemetrySetupView::disconnect()
{
    calChanged_.disconnect();
    changed_.disconnect();
    volatileChanged_.disconnect();
    gone_.disconnect();
    definitionGoes_.disconnect();
    definitionCame_.disconnect();
}

// The base class takes the session first; a null session shows no calibration and so leaves no
// tabs.
void CanTelemetrySetupView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    try {
        showCalibration(session ? session->calibration() : nullptr);
    } catch (const korr::Exception&) {
        // An invalid setup shows no channels; the command that opens the
        // window is unavailable for it.
    }
}

void CanTelemetrySetupView::showCalibration(vellora::ICalibration* calibration)
{
    wxBusyCursor busy;
    disconnect();
    tabs_->removeAllPages();
    // calibration_ stays null until the second rebuild has succeeded. If that rebuild throws, the
    // view is left with no tabs, no calibration and no connections, and the exception passes to
    // the caller.
    calibration_ = nullptr;
    channels_->rebuild(nullptr);
    channels_->rebuild(calibration);
    calibration_ = calibration;
    if (!calibration)
        return;
    calChanged_ =
        calibration->calChanged.connect(this, [this](const std::vector<vellora::ChangeDetail>&) {
            for (int i = 0; i < pageCount(); ++i)
                if (CanTelemetrySetupPage* p = page(i))
                    p->onCalibrationChanged();
        });
    // These two signals do not refresh the pages from here; they are only announced to whoever
    // listens to the view's valuesChanged.
    changed_ = calibration->changed.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { valuesChanged.emit(); });
    volatileChanged_ = calibration->volatileChanged.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { valuesChanged.emit(); });
    gone_ = calibration->destroyed.connect(this, [this](vellora::ICalibration*) {
        disconnect();
        tabs_->removeAllPages();
        calibration_ = nullptr;
        channels_->rebuild(nullptr);
    });
    // Only an Ecu can have its definition replaced while it is shown; for other calibrations the
    // cast gives null and these two connections stay empty.
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(calibration)) {
        // The channels point into the definition: they go before it does and
        // are built again over the new one.
        definitionGoes_ = ecu->definitionAboutToReset.connect(this, [this] {
            tabs_->removeAllPages();
            channels_->rebuild(nullptr);
        });
        definitionCame_ = ecu->definitionReset.connect(this, [this] {
            // showCalibration disconnects definitionCame_, the connection this handler is being
            // called through, so the rebuild waits for the event loop and the signal can finish
            // first. By then the view may be gone, which the weak reference shows, or the
            // calibration destroyed, which leaves calibration_ null.
            const wxWeakRef<CanTelemetrySetupView> self(this);
            CallAfter([self] {
                if (!self || !self->calibration_)
                    return;
                try {
                    self->showCalibration(self->calibration_);
                } catch (const korr::Exception&) {
                    // An invalid setup shows no channels.
                }
            });
        });
    }
    vellora::Vdf* vdf = calibration->vdf();
    for (unsigned i = 0; i < channels_->channelCount(); ++i) {
        korr::CanTeleChannel* channel = channels_->channelAt(i);
        // Without a definition the name comes from the position in the list: index 0 becomes "CAN
        // 1". With one, the channel's own number is used, which need not match the position.
        const String name = vdf ? korr::canChannelTabName(*vdf, channel->channelNumber())
                                : String(String(translate("CAN %1")).arg(i + 1));
        tabs_->addPage(new CanTelemetrySetupPage(tabs_, *this, channel), gw::ClientTabInfo(name));
    }
}

// The check box is the value the pages go by; onSettingsChanged keeps it level with the stored
// setting.
bool CanTelemetrySetupView::hexIds() const
{
    return hexIds_->GetValue();
}

void CanTelemetrySetupView::setAutoByteCount(bool on)
{
    // Must be set before the pages refresh, because refresh reads it: switching on synchronises
    // the selected message of each page at once, while switching off leaves the counts as they
    // are.
    autoByteCount_ = on;
    refreshPages();
}

void CanTelemetrySetupView::refreshPages()
{
    for (int i = 0; i < pageCount(); ++i)
        if (CanTelemetrySetupPage* p = page(i))
            p->refresh();
}

int CanTelemetrySetupView::pageCount() const
{
    return tabs_->pageCount();
}

CanTelemetrySetupPage* CanTelemetrySetupView::page(int index) const
{
    return dynamic_cast<CanTelemetrySetupPage*>(tabs_->windowAt(index));
}

// Null when no tab is selected, for example without a calibration. The commands below then do
// nothing, and showInfo returns null.
CanTelemetrySetupPage* CanTelemetrySetupView::currentPage() const
{
    return dynamic_cast<CanTelemetrySetupPage*>(tabs_->currentWindow());
}

void CanTelemetrySetupView::importSetup()
{
    if (CanTelemetrySetupPage* p = currentPage())
        p->importSetup();
}

void CanTelemetrySetupView::exportSetup()
{
    if (CanTelemetrySetupPage* p = currentPage())
        p->exportSetup();
}

void CanTelemetrySetupView::exportDbc()
{
    if (CanTelemetrySetupPage* p = currentPage())
        p->exportDbc();
}

gw::HtmlPrintFrame* CanTelemetrySetupView::showInfo()
{
    CanTelemetrySetupPage* p = currentPage();
    return p ? p->showInfo() : nullptr;
}

void CanTelemetrySetupView::onHexIdsToggled(bool on)
{
    korr::UserSettings& settings = korr::UserSettings::instance();
    // Stored only when it differs. Should storing it bring onSettingsChanged, the box already
    // holds the new value, so that handler finds no difference and does not refresh a second time.
    if (settings.canHexIds() != on)
        settings.setCanHexIds(on);
    refreshPages();
}

void CanTelemetrySetupView::onSettingsChanged(wxEvent& event)
{
    AppViewPanel::onSettingsChanged(event);
    // Takes over a change made elsewhere, such as in another view with its own Hex IDs box.
    const bool on = korr::UserSettings::instance().canHexIds();
    if (on != hexIds_->GetValue()) {
        hexIds_->SetValue(on);
        refreshPages();
    }
}

// Adds nothing of its own to the archive: Hex IDs lives in the user settings, and the automatic
// byte count is not written here.
void CanTelemetrySetupView::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
}

gw::Icon CanTelemetrySetupView::icon()
{
    return gw::loadIcon("can-bus.png");
}

// ---- the window ------------------------------------------------------------

CanTelemetrySetupDialog::CanTelemetrySetupDialog(wxWindow* parent)
    : Frame(parent, translate("CAN Telemetry Setup"), kCtsFrameStyle, wxString("frame"),
            wxSize(600, 500))
{
    view_ = new CanTelemetrySetupView(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    // Size and centring are defaults and must come before the settings are loaded, or they would
    // overwrite the stored geometry.
    SetSize(gw::scaleByDpi(this, 600, 500));
    Centre(wxBOTH);
    // Destroy() puts off the deletion of a frame until pending events are handled, so closing from
    // the view's own Close button does not delete that button during its click.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    if (korr::ISettings* user = korr::installedUserSettings())
        settings()->load(*user);
}

CanTelemetrySetupDialog::~CanTelemetrySetupDialog()
{
    // The body runs before the base classes take the window down, so its geometry can still be
    // read here.
    if (korr::ISettings* user = korr::installedUserSettings())
        settings()->save(*user);
}

std::unique_ptr<korr::SettingsPropertyList> CanTelemetrySetupDialog::settings()
{
    // The list reads and writes the window through captured this pointers, so it must not be used
    // after the window is gone. The constructor and destructor each use a temporary one.
    auto list = std::make_unique<korr::SettingsPropertyList>();
    list->add(
        String(kGeometryKey), [this] { return korr::Variant(gw::geometryText(this)); },
        [this](const korr::Variant& value) { gw::applyGeometry(this, value.toString()); });
    return list;
}

void registerCanTelemetryViews()
{
    // Views are registered under this text, so changing it would break any lookup that still uses
    // the old name.
    korr::ViewRegistry::instance().registerView<CanTelemetrySetupView>(
        String("CanTelemetrySetupView"));
}

} // namespace txcore
