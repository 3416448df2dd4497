/*
 * Plays a log back through a LogPlaybackHandler that is registered with the session ECU's comms,
 * and keeps the picker, the hosted log view, the buttons and the configuration dialog in step with
 * it. A new file name goes through onLogFileChanged, which saves the outgoing mappings, opens the
 * log and restores the remembered mappings; the result of the load arrives in handleEvent, which
 * sets the current path and the default mappings. Setting mappings withdraws their approval, and
 * checkMappings has to pass before playback starts or resumes. Stop only pauses the handler,
 * whereas stopAndReset ends the run. A change of session or definition resolves the mappings
 * again.
 */
#include "app/logging/windows/LogTransportPanel.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logs/TimeValueText.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/calmodel/ISession.h"
#include "app/logging/LogChannelSetupFile.h"
#include "app/logging/LogPlaybackSettings.h"
#include "app/logging/windows/LogChannelMappingPanel.h"
#include "app/logging/windows/LogTransportConfigDialog.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"

#include <atomic>
#include <filesystem>
#include <string_view>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// A count rather than a flag, so that the end of an inner scope does not end the outer one: two
// nested scopes give 2, then 1, which still counts as active.
int gCreationDepth = 0;

bool fileExists(const korr::String& path)
{
    // The overload with an error code does not throw for an unreadable or malformed path; the
    // result is then just false. A folder also gives false.
    std::error_code error;
    return !path.empty() &&
           std::filesystem::is_regular_file(std::filesystem::path(path.ToStdWstring()), error);
}

// A warning box unless the silent mode of automated calls is on.
void warn(const korr::String& text, wxWindow* parent)
{
    gw::AppWarningMessageBox(text, wxOK, parent);
}

// The analysis services of the program's log context (math channels and
// their functions); none without one.
lumo::AnalysisServicesPtr programAnalysisServices()
{
    if (lumo::LogContextImpl* program = lumo::LogViewContextHook::get())
        return program->logFileModel().analysisServices();
    return nullptr;
}

} // namespace

LogTransportPanel::CreationScope::CreationScope()
{
    ++gCreationDepth;
}
LogTransportPanel::CreationScope::~CreationScope()
{
    --gCreationDepth;
}
bool LogTransportPanel::CreationScope::active()
{
    // While this is true, setLogFileName drops the names it is given.
    return gCreationDepth > 0;
}

LogTransportPanel::LogTransportPanel(wxWindow* parent)
    : AppViewPanel(parent, "LogTransportPanel"), context_(std::make_unique<lumo::LogContextImpl>(
                                                     programAnalysisServices(), gw::isDarkTheme())),
      handler_(std::make_unique<LogPlaybackHandler>())
{
    picker_ = new gw::FileBrowseEdit(this, korr::String("..."));
    picker_->setMessage(korr::translate("Select log file"));
    picker_->setWildcard(korr::String(
        "Log Files (*.stf;*.qlo;*.itlog)|*.stf;*.qlo;*.itlog|STF Files (*.stf)|*.stf|PC Logs "
        "(*.qlo)|*.qlo|All Files (*.*)|*.*"));
    picker_->SetToolTip(korr::translate("Select Log..."));
    auto button = [this](const char* icon, const char* tip) {
        const gw::Icon picture = gw::loadIcon(icon);
        auto* b = new gw::BitmapButton(this, picture);
        b->setDisabledIcon(picture.disabled());
        b->updateBitmaps();
        if (tip && *tip)
            b->SetToolTip(korr::translate(tip));
        return b;
    };
    configure_ = button("dock_config.png", "Configure");
    rewind_ = button("skip_previous.png", "");
    play_ = button("play.png", "");
    stop_ = button("stop.png", "Stop Playback");
    loopButton_ = button("loop.png", "Loop Playback");
    position_ = new gw::Label(this, lumo::formatLogTime(0, 3));
    logViewHost_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               "LogViewHost");
    logViewHost_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    logView_ = new lumo::LogViewPanel(logViewHost_);
    // A right click on the lanes shows this panel's menu.
    logView_->setMenuFromHost(true);
    logView_->setLogContext(context_.get());
    auto* hostSizer = new wxBoxSizer(wxVERTICAL);
    hostSizer->Add(logView_, 1, wxEXPAND);
    logViewHost_->SetSizer(hostSizer);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* b : {static_cast<wxWindow*>(configure_), static_cast<wxWindow*>(rewind_),
                        static_cast<wxWindow*>(play_), static_cast<wxWindow*>(stop_),
                        static_cast<wxWindow*>(loopButton_)})
        row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    row->AddSpacer(6);
    row->Add(position_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(6);
    row->Add(picker_, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 3);
    column->Add(logViewHost_, 1, wxEXPAND);
    SetSizer(column);

    // Gives the handler the panel's initial loop state, so the two agree before the first toggle.
    handler_->setLoop(loop_);
    handler_->started.connect(this, [this] { onPlaybackStarted(); });
    handler_->stopped.connect(this, [this](const korr::String& text) { onPlaybackStopped(text); });
    handler_->positionChanged.connect(this, [this](lumo::TimeValue t) { showPosition(t); });
    context_->addListener(this);

    rewind_->clicked.connect(this, [this] { rewind(); });
    play_->clicked.connect(this, [this] { play(); });
    stop_->clicked.connect(this, [this] { stop(); });
    loopButton_->clicked.connect(this, [this] { toggleLoop(); });
    configure_->clicked.connect(this, [this] { openConfigDialog(); });
    picker_->changed.connect(this, [this](const korr::String&) { onLogFileChanged(); });
    // The user's cursor in the view drives the playback position.
    logView_->view().cursorChanged.connect(this, [this](const lumo::XPosition& cursor) {
        // A cursor without a time has no place in the log to seek to, so it is ignored.
        if (cursor.hasTime())
            onCursorChanged(cursor.time);
    });
    // The zoom and expand actions reach the view through this member and do nothing while it is
    // empty.
    logViewCommand = [this](const char* command) { runLogViewCommand(command); };

    showPosition(0);
    updateButtons();
    updateLoopButton();
}

LogTransportPanel::~LogTransportPanel()
{
    try {
        // Comes first because the settings read the file name from the picker, the rate from the
        // handler and the layout from the view, all of which are taken apart below.
        saveSettings();
    } catch (const std::exception&) {
        // A settings file that cannot be written keeps the old one.
    }
    if (LogTransportConfigDialog* dialog = dialog_.get())
        dialog->Destroy();
    // The comms API was given a plain pointer to the handler, so it is taken out before handler_
    // is reset.
    detachEcu();
    handler_->stop();
    // The view leaves the context before the context goes.
    if (logView_) {
        // Done by hand because wxWidgets deletes remaining child windows only after this
        // destructor body, when context_ would already be gone.
        logView_->setLogContext(nullptr);
        logView_->Destroy();
        logView_ = nullptr;
    }
    context_->removeListener(this);
    handler_.reset();
    context_.reset();
}

// ---- Transport ----

void LogTransportPanel::play()
{
    if (playing_)
        return;
    // A paused run is resumed and anything else starts a new one. Both ways pass checkMappings, so
    // mappings changed during a pause are checked too. When the check refuses, playing_ stays
    // false and the Play button stays enabled.
    if (handler_->isRunning() && handler_->isPaused()) {
        if (checkMappings()) {
            handler_->setPaused(false);
            playing_ = true;
        }
    } else if (startPlayback()) {
        playing_ = true;
    }
    updateButtons();
}

void LogTransportPanel::stop()
{
    // The run stays alive and paused, so the next play() takes its resume branch instead of
    // starting again.
    handler_->setPaused(true);
    playing_ = false;
    updateButtons();
}

void LogTransportPanel::rewind()
{
    // playing_ is left alone: rewinding neither starts nor pauses playback.
    handler_->seek(0);
    showPosition(0);
}

void LogTransportPanel::toggleLoop()
{
    loop_ = !loop_;
    handler_->setLoop(loop_);
    updateLoopButton();
}

void LogTransportPanel::togglePlay()
{
    if (playing_)
        stop();
    else
        play();
}

void LogTransportPanel::seekMilliseconds(int ms)
{
    // Milliseconds become nanoseconds. The cast comes first so that the product is formed as a
    // TimeValue: 3000 ms gives 3,000,000,000, which would not fit a 32-bit int.
    onCursorChanged(lumo::TimeValue(ms) * 1'000'000);
}

void LogTransportPanel::onCursorChanged(lumo::TimeValue time)
{
    // Without a run, moving the cursor starts one and pauses it at once, so there is a run to seek
    // in although nothing plays. The start can be refused for lack of a log, a session or valid
    // mappings, and it can bring up the duplicate warning; the seek and the position display below
    // still happen.
    if (!handler_->isRunning()) {
        handler_->seek(time);
        if (startPlayback()) {
            handler_->setPaused(true);
            // The started signal may already have set playing_ to true through onPlaybackStarted,
            // before the pause was in place.
            playing_ = false;
            updateButtons();
        }
    }
    handler_->seek(time);
    showPosition(time);
}

void LogTransportPanel::setLogFileName(const korr::String& name)
{
    // A name arriving while a CreationScope is alive is dropped entirely: the picker does not
    // change and no log is opened.
    if (CreationScope::active())
        return;
    picker_->setFileName(name);
    onLogFileChanged();
}

korr::String LogTransportPanel::logFileName() const
{
    return picker_->value();
}

korr::String LogTransportPanel::positionText() const
{
    return korr::String(position_->GetLabel());
}

void LogTransportPanel::showPosition(lumo::TimeValue time)
{
    // The view's cursor follows without announcing a change of its own.
    if (logView_)
        logView_->view().setCursor(lumo::XPosition::fromTime(time));
    position_->SetLabel(lumo::formatLogTime(time, 3));
    // The label's width changes with its text, and the picker beside it takes up what is left of
    // the row.
    Layout();
}

void LogTransportPanel::updateButtons()
{
    play_->Enable(!playing_);
    stop_->Enable(playing_);
}

void LogTransportPanel::updateLoopButton()
{
    const gw::Icon plain = gw::loadIcon("loop.png");
    // The tint is applied to a freshly loaded icon each time, so repeated toggles do not add up
    // and the current system highlight colour is used.
    loopButton_->setIcon(
        loop_ ? plain.colourised(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)) : plain);
    loopButton_->updateBitmaps();
    loopButton_->Refresh();
}

void LogTransportPanel::onPlaybackStarted()
{
    // Asks the handler instead of assuming true, because onCursorChanged also starts runs, only to
    // pause them.
    playing_ = !handler_->isPaused();
    updateButtons();
}

void LogTransportPanel::onPlaybackStopped(const korr::String& text)
{
    playing_ = false;
    updateButtons();
    // An empty text means the run ended without an error, and no box is shown.
    if (!text.empty())
        warn(korr::String(korr::translate("Log playback stopped with error:\n%1").arg(text)),
             nullptr);
}

// ---- Logs ----

lumo::LogFile* LogTransportPanel::logFile() const
{
    // While the load is announced the file is the one loaded.
    if (announcing_)
        return announcing_;
    // Only the first log in the model counts for playback. One that is not loaded yields null, so
    // callers treat it the same as no log at all.
    lumo::LogFileModel& model = context_->logFileModel();
    if (model.logFileCount() == 0)
        return nullptr;
    lumo::LogFile* file = model.logFileAt(0);
    return file && file->isLoaded() ? file : nullptr;
}

void LogTransportPanel::closeAllLogs()
{
    context_->logFileModel().closeAll();
}

void LogTransportPanel::onLogFileChanged()
{
    // The outgoing mappings are written now because openLog empties the list. Without a loaded log
    // or a definition nothing is written, which keeps an empty or unresolved list from replacing
    // the remembered one.
    korr::ISession* session = playbackSession().get();
    if (logFile() && session && session->vdf()) {
        try {
            saveMappings(channelsPath());
        } catch (const std::exception&) {
            // The remembered mappings stay as they were.
        }
    }
    const korr::String name = picker_->value();
    // Choosing the loaded file again still saves the mappings above, but does not reload the log.
    if (logFile() && name == currentLogPath_)
        return;
    openLog(name);
    try {
        loadMappings(channelsPath());
    } catch (const std::exception&) {
        // A damaged mappings file is left alone; the log's defaults follow.
    }
    // handleEvent fills in currentLogPath_ on a successful load, so after a missing file or a
    // failed load the path is empty and the question is skipped.
    if (fileExists(currentLogPath_)) {
        const LogChannelMappingList defaults = defaultMappings();
        // The remembered mappings may come from a different log, so the user is asked only when
        // they differ from the defaults of this one.
        if (!sameLogChannelMappings(defaults, handler_->mappings())) {
            // Automated calls are not asked; they keep the mappings.
            const int answer =
                gw::SilentModeScope::active()
                    ? wxID_NO
                    : gw::AppMessageBox(
                          korr::translate("Set log playback channel mappings to defaults?"),
                          wxYES_NO | wxICON_QUESTION, this);
            if (answer == wxID_YES)
                replaceMappings(defaults);
        }
    }
}

void LogTransportPanel::openLog(const korr::String& name)
{
    if (logFile() && currentLogPath_ == name)
        return;
    wxBusyCursor busy;
    stopAndReset();
    closeAllLogs();
    currentLogPath_.clear();
    if (fileExists(name)) {
        // Emptied before the load so that handleEvent finds no mappings and takes the new log's
        // defaults instead of merging them with the old log's. When the file does not exist this
        // is skipped and the mappings stay.
        replaceMappings({});
        context_->logFileModel().openFile(name, sourceFactory);
    }
}

void LogTransportPanel::handleEvent(const lumo::events::LogLoaded& event)
{
    if (event.success) {
        // defaultMappings below asks logFile() for the channels, and this makes it answer with the
        // announced log without going through the model.
        announcing_ = event.log.get();
        // Holds a reference to announcing_ and nulls it on every way out of the block, exceptions
        // included, so logFile() never returns this pointer after the announcement.
        struct Clear
        {
            lumo::LogFile*& file;
            ~Clear() { file = nullptr; }
        } clear{announcing_};
        mappingsApproved_ = false;
        currentLogPath_ = event.log ? event.log->path() : korr::String();
        const LogChannelMappingList defaults = defaultMappings();
        // After openLog the list is empty and the defaults are taken whole; mappings that are
        // already present are merged with them instead.
        if (handler_->mappings().empty())
            replaceMappings(defaults);
        else
            mergeMappings(defaults);
        // The dialog reads the mappings back from this panel, so it reloads only after they are
        // settled.
        if (LogTransportConfigDialog* dialog = dialog_.get())
            dialog->reloadAfterLoad();
        rewind();
        return;
    }
    // A failed load leaves neither a log nor a path, so the same name can be tried again.
    closeAllLogs();
    currentLogPath_.clear();
    mappingsApproved_ = false;
    gw::showError(korr::translate("Log Playback Error: ") + event.error, wxOK, this);
}

// Unlike stopAndReset, this also empties the picker and resets the view's lanes. The handler's
// mappings stay as they are.
void LogTransportPanel::closeLog()
{
    stop();
    closeAllLogs();
    // The view starts again from its default: one empty lane.
    if (logView_) {
        logView_->view().tracePanel().clearLanes();
        logView_->view().addLane();
    }
    currentLogPath_.clear();
    picker_->setFileName(korr::String());
    updateButtons();
    updateLoopButton();
}

void LogTransportPanel::stopAndReset()
{
    // The handler was started with a plain pointer to the log's data source, so it is stopped
    // before the logs close.
    handler_->stop();
    closeAllLogs();
    mappingsApproved_ = false;
    // The logs are closed by now, so the dialog's lanes reload without the old one.
    if (LogTransportConfigDialog* dialog = dialog_.get())
        dialog->reloadAfterReset();
    playing_ = false;
    updateButtons();
}

// ---- Mappings ----

std::vector<korr::String> LogTransportPanel::logChannelNames() const
{
    std::vector<korr::String> names;
    lumo::LogFile* file = logFile();
    lumo::LogDataSourcePtr source = file ? file->dataSource() : nullptr;
    const auto state = source ? source->channelsState() : nullptr;
    if (!state)
        return names;
    // Internal channels are left out by comparing pointers, not names, so a channel that merely
    // shares its name with an internal one stays in. With all = A, B, C and internal = B, the
    // result is A, C in that order.
    for (const lumo::LogChannelPtr& channel : state->all) {
        bool internal = false;
        for (const lumo::LogChannelPtr& own : state->internal)
            internal = internal || own == channel;
        if (channel && !internal)
            names.push_back(channel->name());
    }
    return names;
}

LogChannelMappingList LogTransportPanel::defaultMappings() const
{
    vellora::Vdf* definition = sessionDefinition();
    // Defaults pair the log's channels with the definition's parameters, so without either one
    // there are none.
    if (!logFile() || !definition)
        return {};
    return defaultLogChannelMappings(logChannelNames(), definition);
}

void LogTransportPanel::mergeMappings(const LogChannelMappingList& defaults)
{
    replaceMappings(mergeLogChannelMappings(defaults, handler_->mappings()));
}

void LogTransportPanel::setMappings(const LogChannelMappingList& list)
{
    // Setting a list withdraws the approval, even if the list is unchanged, so the next start or
    // resume checks it again. An open dialog is not told here; replaceMappings does that as well.
    handler_->setMappings(list);
    mappingsApproved_ = false;
}

void LogTransportPanel::replaceMappings(const LogChannelMappingList& list)
{
    setMappings(list);
    // The page gets the list as the handler now holds it, not the argument.
    if (LogTransportConfigDialog* dialog = dialog_.get())
        dialog->setMappingPageList(handler_->mappings());
}

void LogTransportPanel::saveMappings(const korr::String& path)
{
    saveLogChannelSetup(path, handler_->mappings());
}

void LogTransportPanel::loadMappings(const korr::String& path)
{
    korr::ISession* session = playbackSession().get();
    // When nothing comes back, the current mappings stay in place.
    if (auto list = loadLogChannelSetup(path, session ? session->vdf() : nullptr))
        replaceMappings(*list);
}

void LogTransportPanel::onDefinitionChanged()
{
    // Playback is paused before the mappings are resolved against the new definition. Passing the
    // handler's own list to replaceMappings afterwards looks redundant, but it withdraws the
    // approval and refreshes an open dialog.
    stop();
    handler_->resolveMappings(playbackSession());
    replaceMappings(handler_->mappings());
}

// ---- Starting ----

bool LogTransportPanel::startPlayback()
{
    lumo::LogFile* file = logFile();
    lumo::LogDataSourcePtr source = file ? file->dataSource() : nullptr;
    const PlaybackSession session = playbackSession();
    // checkMappings comes last because it can show a warning; without a log or a session the start
    // fails silently instead.
    if (!source || !session.get() || !checkMappings())
        return false;
    handler_->start(source.get(), session);
    if (vellora::Ecu* ecu = sessionEcu()) {
        // attachEcu may have added the handler already, so it is removed first to keep it from
        // being registered twice.
        ecu->commsApi().removeCommsHandler(handler_.get());
        ecu->commsApi().addCommsHandler(handler_.get());
    }
    return true;
}

bool LogTransportPanel::checkMappings()
{
    // A copy, because the warning box runs its own event loop, during which the handler's list can
    // change.
    const LogChannelMappingList copy = handler_->mappings();
    if (!findDuplicateMappings(copy, this))
        return false;
    // Remembers the passed check until the mappings, the log or the definition change.
    mappingsApproved_ = true;
    return true;
}

bool LogTransportPanel::findDuplicateMappings(const LogChannelMappingList& list, wxWindow* parent)
{
    // A result of true means playback may go ahead, not that duplicates were found. If the report
    // finds no target at all, the answer is false without a message. If two channels share a
    // parameter, unapproved mappings give the warning and false, while approved ones give true
    // without a message.
    bool anyTarget = false;
    const korr::String report = duplicateLogChannelMappingReport(list, &anyTarget);
    if (!anyTarget)
        return false;
    if (mappingsApproved_ || report.empty())
        return true;
    warn(korr::translate(kDuplicateText) + report, parent);
    return false;
}

// ---- Configuration dialog ----

LogTransportConfigDialog* LogTransportPanel::configDialog() const
{
    return dialog_.get();
}

void LogTransportPanel::openConfigDialog()
{
    if (!logFile())
        return;
    // At most one dialog exists: an open one is reused and raised. It destroys itself on closing,
    // so users of dialog_ fetch the pointer each time and test it for null.
    LogTransportConfigDialog* dialog = dialog_.get();
    if (!dialog) {
        dialog = new LogTransportConfigDialog(this);
        dialog->destroyOnClose = true;
        dialog_ = dialog;
    }
    dialog->setMappingPageList(handler_->mappings());
    dialog->Show();
    dialog->Raise();
}

bool LogTransportPanel::onConfigure(bool, ActionEventArgs&)
{
    openConfigDialog();
    return true;
}

bool LogTransportPanel::onEditPalette(bool, ActionEventArgs&)
{
    context_->showPaletteDialog();
    return true;
}

bool LogTransportPanel::onCloseLog(bool, ActionEventArgs&)
{
    closeLog();
    return true;
}

// Generates one action handler per view command. The string has to match a name compared in
// runLogViewCommand, otherwise the action does nothing; the handler returns true in either case.
#define TXCORE_LOG_VIEW_COMMAND(Handler, name)                                                     \
    bool LogTransportPanel::Handler(bool, ActionEventArgs&)                                        \
    {                                                                                              \
        if (logViewCommand)                                                                        \
            logViewCommand(name);                                                                  \
        return true;                                                                               \
    }
TXCORE_LOG_VIEW_COMMAND(onZoomToSelection, "zoomToSelection")
TXCORE_LOG_VIEW_COMMAND(onZoomToMainLayer, "zoomToMainLayer")
TXCORE_LOG_VIEW_COMMAND(onZoomToAll, "zoomToAll")
TXCORE_LOG_VIEW_COMMAND(onVerticalExpandAll, "verticalExpandAll")
TXCORE_LOG_VIEW_COMMAND(onVerticalUnExpandAll, "verticalUnExpandAll")
#undef TXCORE_LOG_VIEW_COMMAND

void LogTransportPanel::runLogViewCommand(const char* command)
{
    if (!logView_ || !command)
        return;
    lumo::LogViewImpl& view = logView_->view();
    // As a string_view the command is compared by its text; two char pointers would be compared by
    // address. An unknown name is ignored.
    const std::string_view name(command);
    if (name == "zoomToAll")
        view.zoomAll();
    else if (name == "zoomToMainLayer")
        view.zoomMainLayer();
    else if (name == "zoomToSelection")
        view.setViewRange(view.selection());
    else if (name == "verticalExpandAll")
        view.autoRangeAllLanes();
    else if (name == "verticalUnExpandAll")
        view.resetLaneZoom();
}

void LogTransportPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                            wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    const bool loaded = logFile() != nullptr;
    // The menu entries can be chosen after the panel is gone, so they hold a guarded pointer and
    // test it instead of capturing this.
    const korr::GuardedPtr<LogTransportPanel> self(this);
    gw::MenuItem* configure =
        menu.appendItemWithHelp(korr::translate("Configure..."),
                                korr::translate("Configure the channel mappings and trace setup."),
                                gw::loadIcon("settings.png"), [self] {
                                    if (self)
                                        self->openConfigDialog();
                                });
    gw::MenuItem* close = menu.appendItem(korr::translate("Close Log"), [self] {
        if (self)
            self->closeLog();
    });
    // The hosted lanes' own menu: the math channel (into the clicked lane),
    // the display options, the lane configuration and, on a lane with
    // channels, their properties.
    gw::MenuItem* maths = nullptr;
    if (logView_ && logView_->mathCommand()) {
        lumo::LogLane* lane = nullptr;
        lumo::LogTracePanel& trace = logView_->view().tracePanel();
        // A menu opened from the keyboard has no position, and then no lane is picked. Otherwise
        // the position is in screen coordinates and is converted for the trace panel.
        if (event && event->GetPosition() != wxDefaultPosition)
            lane = trace.laneAt(trace.ScreenToClient(event->GetPosition()));
        const korr::GuardedPtr<lumo::LogViewPanel> view(logView_);
        // This menu serves only as a source of labels and ids and is deleted at the end of the
        // block. The new entries therefore capture the id and not the item.
        const std::unique_ptr<wxMenu> own = logView_->mathCommand()->contextMenu(lane);
        for (const wxMenuItem* item : own->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            const int id = item->GetId();
            gw::MenuItem* made = menu.appendItem(
                korr::translate(korr::String(item->GetItemLabel())), [view, self, id] {
                    if (view && self && view->mathCommand())
                        view->mathCommand()->menuChosen(id, self.get());
                });
            // A math channel needs a log; the view's settings do not.
            if (id == lumo::MathChannelCommand::kAddMathChannelId)
                maths = made;
        }
    }
    // These entries need a loaded log. maths is still null when the view offered no math channel
    // entry, hence the test.
    for (gw::MenuItem* item : {configure, close, maths})
        if (item)
            item->Enable(loaded);
}

// ---- Session and settings ----

PlaybackSession LogTransportPanel::playbackSession() const
{
    IViewSession* view = session();
    PlaybackSession out;
    // Both casts give null for a missing session or one that lacks the interface, so callers test
    // the session before using it.
    out.session = dynamic_cast<korr::ISession*>(view);
    out.life = dynamic_cast<korr::GuardedObject*>(view);
    return out;
}

vellora::Vdf* LogTransportPanel::sessionDefinition() const
{
    korr::ISession* session = playbackSession().get();
    return session ? session->vdf() : nullptr;
}

vellora::Ecu* LogTransportPanel::sessionEcu() const
{
    korr::ISession* session = playbackSession().get();
    return session ? session->ecu() : nullptr;
}

void LogTransportPanel::attachEcu(vellora::Ecu* ecu)
{
    // Detaching first keeps the handler and the definitionReset connection on one ECU at a time.
    detachEcu();
    if (!ecu)
        return;
    ecu_ = ecu;
    ecu->commsApi().addCommsHandler(handler_.get());
    definitionConnection_ = ecu->definitionReset.connect(this, [this] { onDefinitionChanged(); });
}

void LogTransportPanel::detachEcu()
{
    // Without an attached ECU there is nothing to undo, so calling this twice in a row does no
    // harm.
    if (vellora::Ecu* ecu = ecu_.get()) {
        ecu->commsApi().removeCommsHandler(handler_.get());
        definitionConnection_.disconnect();
    }
    ecu_ = nullptr;
}

void LogTransportPanel::setSession(IViewSession* next)
{
    IViewSession* old = session();
    // The old ECU is detached before the base class switches sessions. Setting the same session
    // again skips this, and attachEcu below detaches anyway.
    if (old && old != next)
        detachEcu();
    stop();
    AppViewPanel::setSession(next);
    // The settings wait for a session because they can name a log to open, and restoring that
    // log's mappings needs the session's definition. The flag is set before loading, so a failed
    // or nested call does not load them a second time.
    if (!old && !settingsLoaded_) {
        settingsLoaded_ = true;
        try {
            loadSettings();
        } catch (const std::exception&) {
            // A damaged settings file leaves the defaults.
        }
    }
    // A log that was loaded before any session was present has mappings without a definition to
    // resolve against, so they are resolved now.
    if (logFile() && !old)
        onDefinitionChanged();
    if (!next)
        return;
    attachEcu(sessionEcu());
    handler_->resolveMappings(playbackSession());
    replaceMappings(handler_->mappings());
}

void LogTransportPanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    const korr::GuardedPtr<LogTransportPanel> self(this);
    // The property model can outlive the panel. Each accessor goes through this check, so a late
    // access throws ObjectExpiredException instead of using a deleted panel.
    auto live = [self] {
        if (!self)
            throw korr::ObjectExpiredException();
        return self.get();
    };
    addLogPlaybackProperties(
        model, [live] { return live()->logFileName(); },
        [live](const korr::String& name) { live()->setLogFileName(name); },
        [live] { return live()->handler_->rate(); },
        [live](double rate) { live()->handler_->setRate(rate); });
}

void LogTransportPanel::serializeSettings(korr::Archive& archive, bool withMappings)
{
    if (withMappings) {
        // Inside a layout: the view base's own data first.
        AppViewPanel::serialize(archive);
    } else {
        // The settings file: the view's properties alone (the view base
        // would take the session from the archive).
        korr::ArchiveElement properties(L"properties", archive);
        if (properties)
            propertyModel()->serialize(archive);
    }
    {
        // The view's data is nested inside log_playback. The enclosing braces close both elements
        // before the mappings are read or written below, so those end up beside log_playback and
        // not within it.
        korr::ArchiveElement playback(L"log_playback", archive);
        korr::ArchiveElement view(L"log_view", archive);
        if (view && logView_)
            logView_->view().serialize(archive);
    }
    if (!withMappings)
        return;
    if (archive.loading()) {
        // An archive without a mapping list leaves the current mappings in place.
        if (auto list = readLogChannelSetup(archive, sessionDefinition()))
            replaceMappings(*list);
    } else {
        writeLogChannelSetup(archive, handler_->mappings());
    }
}

void LogTransportPanel::serialize(korr::Archive& archive)
{
    serializeSettings(archive, true);
}

korr::String LogTransportPanel::settingsPath()
{
    return korr::combinePath(korr::userDataFolder(), korr::String(kSettingsFile));
}

korr::String LogTransportPanel::channelsPath()
{
    // The mappings have a file of their own, written whenever the log changes; the settings file
    // is written with withMappings false and does not contain them.
    return korr::combinePath(korr::userDataFolder(), korr::String(kChannelsFile));
}

void LogTransportPanel::loadSettings()
{
    const korr::String path = settingsPath();
    // Without a settings file, as on a first run, the defaults stay.
    if (!fileExists(path))
        return;
    korr::ArchiveXml archive(path, korr::ArchiveRead);
    korr::ArchiveElement root(L"log_transport_setup", archive);
    // A file with a different root element is ignored.
    if (root)
        serializeSettings(archive, false);
}

void LogTransportPanel::saveSettings()
{
    korr::ArchiveXml archive(settingsPath(), korr::ArchiveWrite);
    archive.setPretty(true);
    {
        // The inner block closes the root element before commit() is called.
        korr::ArchiveElement root(L"log_transport_setup", archive);
        serializeSettings(archive, false);
    }
    archive.commit();
}

void registerLogPlaybackViews()
{
    korr::ViewRegistry::instance().registerView(
        typeid(LogTransportPanel), korr::String("LogTransportPanel"),
        [](wxWindow* parent) -> wxWindow* { return LogTransportPanel::obtain(parent); });
}

} // namespace txcore
