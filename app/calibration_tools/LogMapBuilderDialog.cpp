/*
 * Lets the user pick a log, tune how its samples are sorted into a log map's sites, preview the
 * result and write it to the calibration. loadLog() opens the file, the LogLoaded event fills in
 * channels from the log map, and rebuildPlot() brings the plot, lanes and range label in line with
 * the options. The same refresh follows option, channel and selection changes. build() alone
 * writes cells, from a fresh run of the builder over the selected range. The dialog owns the log
 * context that its plot, log view and separate log window share, so they are detached before it
 * goes.
 */
#include "app/calibration_tools/LogMapBuilderDialog.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logs/LogFileKind.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/LogMapBuilder.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogMapBuilderProperties.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/help/HelpIdRegistry.h"
#include "app/object_views/MetaModelView.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseLabel.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/Throbber.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/PropertyForm.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace korr {

namespace {

namespace gw = gui::wx;

// One builder per view, found by the view's address. The guarded pointer yields null once its
// dialog is gone, so an entry left behind cannot hand out a dead dialog; the destructor and the
// view's destroyed signal take entries out.
std::map<const MetaModelView*, GuardedPtr<LogMapBuilderDialog>>& builders()
{
    static std::map<const MetaModelView*, GuardedPtr<LogMapBuilderDialog>> list;
    return list;
}

const String kFolderKey("LogMapBuilderDialog/folder");

// "ΔT " and the span in seconds, to the microsecond.
String spanText(std::int64_t start, std::int64_t end)
{
    // The times are in nanoseconds: whole microseconds are taken first, then turned into seconds.
    // A span of 1500000900 becomes 1500000 and is shown as 1.5.
    const double seconds = double((end - start) / 1000) / 1e6;
    std::ostringstream text;
    text << seconds;
    return String(L"\u0394T ") + String::fromUtf8(text.str());
}

// The analysis services the program's log context runs on, for the
// dialogs' own contexts.
lumo::AnalysisServicesPtr programServices()
{
    lumo::LogContextImpl* program = lumo::LogViewContextHook::get();
    return program ? program->logFileModel().analysisServices() : nullptr;
}

// The view's lanes anew: one per channel (an empty list leaves one lane).
void showLanes(lumo::LogViewImpl& view, const std::vector<lumo::ChannelName>& channels)
{
    // Starting again from a single empty lane drops the old channels. The first channel goes into
    // that lane and the others each get a new one, so three channels end up in three lanes.
    view.applyLaneLayout({lumo::StoredLane{}});
    for (std::size_t i = 0; i < channels.size(); ++i) {
        lumo::LogLane* lane = i == 0 ? view.logLane(0) : view.addLane();
        if (lane)
            lane->addChannel(channels[i]);
    }
}

// The selection's time range of a context, else the whole of a layer's log.
std::pair<std::int64_t, std::int64_t> rangeOf(lumo::LogContextImpl& context,
                                              const lumo::Layer* layer)
{
    lumo::Ranges& ranges = context.ranges();
    // Only the first part of the first selection counts, and only if it is a time range of
    // positive length. A mere click with equal start and end therefore falls through to the whole
    // log.
    if (ranges.selectionCount() > 0) {
        const lumo::RangeVariant range = ranges.selection(0).get(0);
        if (range.isTime() && range.timeRange().end > range.timeRange().start)
            return {range.timeRange().start, range.timeRange().end};
    }
    lumo::LogFile* file = layer ? layer->logFile() : nullptr;
    // Without a log the range is empty, which the label shows as a span of 0.
    if (!file)
        return {0, 0};
    const lumo::TRange<lumo::TimeValue> whole = file->logTimeRange();
    return {whole.start, whole.end};
}

// Names and tips of the builder's options where the help table gives
// none, so that the property form labels every row.
void nameBuilderOptions()
{
    struct Entry
    {
        const char* key;
        const char* title;
        const char* tip;
    };
    static const Entry entries[] = {
        {"channels", "Channels", "The log channels the builder reads"},
        {"xChannel", "X Channel", "The channel of the log map's X axis"},
        {"yChannel", "Y Channel", "The channel of the log map's Y axis"},
        {"valueChannel", "Value Channel", "The channel whose values fill the sites"},
        {"options", "Options", "How the samples are taken"},
        {"valueLatency", "Value Latency (ms)",
         "Delay of the value channel behind X and Y; X, Y and the filters are read this much "
         "earlier"},
        {"valueMin", "Value Minimum",
         "Values below are left out (no range when equal to the maximum)"},
        {"valueMax", "Value Maximum",
         "Values above are left out (no range when equal to the minimum)"},
        {"windowSize", "Window (ms)",
         "Limit of a site's accumulated weight, so that it follows the latest samples; 0 for none"},
        {"filter1", "Filter 1", "A channel that must lie in its range"},
        {"filter2", "Filter 2", "A channel that must lie in its range"},
        {"filter3", "Filter 3", "A channel that must lie in its range"},
        {"filter4", "Filter 4", "A channel that must lie in its range"},
        {"filterChannel", "Channel", "The filter's channel; none for no filter"},
        {"filterMin", "Minimum", "Samples are left out while the channel is below"},
        {"filterMax", "Maximum", "Samples are left out while the channel is above"},
        {"filterHold", "Hold (ms)",
         "How long samples stay left out after the channel left its range"},
    };
    for (const Entry& e : entries) {
        const std::string id = std::string("lumo/LogMapBuilderOptions/") + e.key;
        HelpIdData& help = defineHelpId(id.c_str());
        // Title and tip are filled separately and only when empty, so texts from the help table
        // win and running this for each new dialog changes nothing further.
        if (help.title.empty())
            help.title = translate(e.title);
        if (help.tip.empty())
            help.tip = translate(e.tip);
    }
}

// The log-file picker: the file dialog, unless a choice is installed.
class LogFilePicker : public gw::FileBrowseLabel
{
public:
    LogFilePicker(LogMapBuilderDialog* owner)
        : gw::FileBrowseLabel(owner, translate("Select Log..."), gw::loadIcon("folder-open.png")),
          owner_(owner)
    {}

protected:
    DialogAnswer runDialog(int filterIndex) override
    {
        const auto& choose = LogFileChoiceHook::get();
        if (!choose)
            return gw::FileBrowseLabel::runDialog(filterIndex);
        DialogAnswer answer;
        const String path = choose(*owner_);
        // An empty path from the installed choice counts as a cancelled dialog: the answer goes
        // back as it was constructed, with nothing chosen.
        if (path.empty())
            return answer;
        answer.chosen = true;
        answer.paths = {path};
        answer.directory = options().directory;
        answer.filterIndex = filterIndex;
        return answer;
    }

private:
    LogMapBuilderDialog* owner_;
};

} // namespace

// ---- LogViewDialog ----

LogViewDialog::LogViewDialog(LogMapBuilderDialog* builder, lumo::LogContextImpl* context)
    : gw::Dialog(builder, translate("Log View"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX),
      context_(context)
{
    logView_ = new lumo::LogViewPanel(this);
    logView_->setLogContext(context);
    range_ = new gw::Label(this, String());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(logView_, 1, wxEXPAND);
    top->Add(range_, 0, wxEXPAND | wxALL, gw::defaultBorder());
    SetSizer(top);
    const int dpi = gw::dpiPercent(this);
    SetSize(wxSize(800 * dpi / 100, 400 * dpi / 100));
    if (context)
        context->addListener(this);
    // Sets the label for a selection that already exists, as the listener hears only of later
    // changes.
    handleEvent(lumo::events::SelectionTime{});
}

LogViewDialog::~LogViewDialog()
{
    detach();
}

// Cuts the window off from the builder's context. The builder calls this before it lets its
// context go, and the destructor calls it again; the cleared context_ keeps the second call from
// removing the listener twice.
void LogViewDialog::detach()
{
    if (lumo::LogContextImpl* context = context_.get())
        context->removeListener(this);
    context_ = nullptr;
    logView_->setLogContext(nullptr);
}

void LogViewDialog::setChannels(const std::vector<lumo::ChannelName>& channels)
{
    // An unchanged list leaves the lanes as they are, since showLanes() would rebuild the whole
    // layout.
    if (channels == channels_)
        return;
    channels_ = channels;
    showLanes(logView_->view(), channels_);
}

void LogViewDialog::handleEvent(const lumo::events::SelectionTime&)
{
    lumo::LogContextImpl* context = context_.get();
    if (!context)
        return;
    const auto [start, end] = rangeOf(*context, nullptr);
    range_->SetLabel(spanText(start, end));
}

// ---- LogMapBuilderDialog ----

LogMapBuilderDialog* LogMapBuilderDialog::dialogOf(const MetaModelView* view)
{
    const auto found = builders().find(view);
    return found == builders().end() ? nullptr : found->second.get();
}

LogMapBuilderDialog* LogMapBuilderDialog::open(MetaModelView& view, bool swapAxes)
{
    // A view that already has a builder gets that one raised with its log and options kept; only
    // the axis order is set anew. Null comes back when the view does not show a log map.
    LogMapBuilderDialog* dialog = dialogOf(&view);
    if (!dialog) {
        IMetaObjectModel* model = view.objectModel();
        vellora::MetaObject* object = model && model->isLogMap() ? model->getObject() : nullptr;
        vellora::LogMap* logMap = object ? object->asLogMap() : nullptr;
        if (!logMap)
            return nullptr;
        dialog = new LogMapBuilderDialog(&view, logMap);
        // The axis order has to be set before the log is chosen, because loading the log assigns
        // the X and Y channels by it.
        dialog->setSwapAxes(swapAxes);
        dialog->Show();
        // A new builder asks for its log right away.
        dialog->chooseLog();
    } else {
        dialog->setSwapAxes(swapAxes);
    }
    dialog->Show();
    dialog->Raise();
    return dialog;
}

LogMapBuilderDialog::LogMapBuilderDialog(MetaModelView* view, vellora::LogMap* logMap)
    : gw::Dialog(view, translate("Log Map Builder"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                     wxMAXIMIZE_BOX),
      view_(view), logMap_(logMap),
      context_(std::make_unique<lumo::LogContextImpl>(programServices(), gw::isDarkTheme())),
      options_(std::make_shared<lumo::LogMapBuilderOptions>())
{
    destroyOnClose = true;
    const int border = gw::defaultBorder();
    const int dpi = gw::dpiPercent(this);

    file_ = new LogFilePicker(this);
    file_->SetToolTip(translate("Select log file"));
    file_->options().wildcard = lumo::logFileDialogFilter(true);
    if (ISettings* user = installedUserSettings())
        file_->options().directory = user->value(kFolderKey, Variant(String())).toString();
    throbber_ = new gw::Throbber(this);
    viewLogButton_ = new gw::Button(this, gw::loadIcon("line-chart.png"), translate("View Log"));
    AssignHelpId(*helpIdRegistry.LogMapBuilderDialog.logFile, file_);
    AssignHelpId(*helpIdRegistry.LogMapBuilderDialog.throbber, throbber_);
    AssignHelpId(*helpIdRegistry.LogMapBuilderDialog.viewLog, viewLogButton_);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(file_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bar->Add(throbber_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bar->Add(viewLogButton_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bar, 0, wxEXPAND | wxALL, border);

    splitter_ = new gw::SplitterLayout(this);
    auto* logSide = new wxBoxSizer(wxVERTICAL);
    logView_ = new lumo::LogViewPanel(this);
    logView_->setLogContext(context_.get());
    range_ = new gw::Label(this, String());
    logSide->Add(logView_, 1, wxEXPAND);
    logSide->Add(range_, 0, wxEXPAND | wxTOP, border);
    auto* mapSide = new wxBoxSizer(wxHORIZONTAL);
    plot_ = new lumo::XYPlotPanel(this);
    plot_->setLogContext(context_.get());
    // The property form edits this same options object. From the first rebuildPlot() with a log
    // on, the plot gets clamped copies instead.
    plot_->setLogMapOptions(options_);
    plot_->setMarkerFilled(false);
    plot_->setMarkerKind(0);
    plot_->setMarkerSize(double(dpi) * 3.0 / 100.0);
    plot_->showValueScatter();
    form_ = new gw::PropertyForm(this);
    properties_ = std::make_shared<PropertyModel>();
    // Runs before the properties are made and the form gets its model, so that the texts are in
    // place when the rows are labelled.
    nameBuilderOptions();
    lumo::ChannelPropertyPolicy channels;
    channels.context = context_.get();
    lumo::addLogMapBuilderProperties(*properties_, options_, channels);
    form_->setModel(properties_.get());
    apply_ = new wxButton(this, wxID_APPLY, translate("Apply"));
    AssignHelpId(*helpIdRegistry.LogMapBuilderDialog.apply, apply_);
    auto* optionsSide = new wxBoxSizer(wxVERTICAL);
    optionsSide->Add(form_, 1, wxEXPAND);
    optionsSide->Add(apply_, 0, wxALIGN_RIGHT | wxTOP, border);
    mapSide->Add(plot_, 1, wxEXPAND | wxRIGHT, border);
    mapSide->Add(optionsSide, 1, wxEXPAND);
    splitter_->split(logSide, mapSide, false);
    top->Add(splitter_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(top);
    SetSize(wxSize(800 * dpi / 100, 600 * dpi / 100));
    CentreOnParent();

    file_->changed.connect(this, [this](const String& path) { loadLog(path); });
    viewLogButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { viewLog(); });
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { build(); });
    // While the defaults are being put in, the form's refresh must not trigger a plot rebuild; the
    // LogLoaded handler does a single one afterwards.
    properties_->propertyChangedSignal.connect(this, [this](Property*) {
        if (!fillingDefaults_)
            rebuildPlot();
    });
    context_->addListener(this);
    // The busy indicator follows the plot's worker and the loading log.
    busyTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        throbber_->setRunning(loading_ || plot_->isBusy() || plot_->requestPending());
    });
    // Polled ten times a second, so the indicator also goes off when the plot's work ends without
    // an event reaching this dialog.
    busyTimer_.Start(100);

    // Both entries must be in the list before load() can restore them. The destructor saves the
    // same list while the window and splitter still exist.
    settings_.push_back(gw::GeometrySetting(String("LogMapBuilderDialog/geometry"), this));
    settings_.push_back(splitter_->stateSetting(String("LogMapBuilderDialog/splitter")));
    if (ISettings* user = installedUserSettings())
        settings_.load(*user);
    if (view_) {
        builders()[view_] = this;
        // The view is going away, so its entry is removed and view_ cleared before the dialog
        // closes. Everything that runs later tests view_ for null, and the destructor's lookup
        // then finds no entry.
        viewConnection_ = view_->destroyed().connect(this, [this](txcore::AppView*) {
            builders().erase(view_);
            view_ = nullptr;
            Close(true);
        });
    }
    refreshRangeLabel();
}

LogMapBuilderDialog::~LogMapBuilderDialog()
{
    // Set first, so that a LogLoaded event or a plot rebuild arriving during the teardown returns
    // at once.
    closing_ = true;
    busyTimer_.Stop();
    viewConnection_.disconnect();
    const auto found = builders().find(view_);
    // The entry is removed when it is this dialog's or its pointer is already null; an entry that
    // holds another dialog stays.
    if (found != builders().end() && (!found->second || found->second.get() == this))
        builders().erase(found);
    context_->removeListener(this);
    if (LogViewDialog* logView = logViewDialog_) {
        // Destroy() may delete a top-level window only later, after context_ has gone, so the log
        // window has to let go of the context now.
        logView->detach();
        logView->Destroy();
    }
    if (ISettings* user = installedUserSettings())
        settings_.save(*user);
    settings_.clear();
    // The form, plot and log view are child windows, which the base class deletes after this
    // class's members. They must therefore drop the model and the context before those members are
    // destroyed.
    form_->setModel(nullptr);
    plot_->setLogContext(nullptr);
    logView_->setLogContext(nullptr);
    layer_ = nullptr;
    context_->logFileModel().removeAllLogFiles();
}

void LogMapBuilderDialog::error(const String& text)
{
    if (showError)
        showError(text);
    else
        gw::showError(text, wxOK, this);
}

void LogMapBuilderDialog::chooseLog()
{
    file_->browse();
}

void LogMapBuilderDialog::loadLog(const String& path)
{
    if (path.empty())
        return;
    if (ISettings* user = installedUserSettings()) {
        // Remembers the folder for the next picker: "/logs/run1.log" stores "/logs". A path
        // without a slash leaves the stored folder alone.
        const std::size_t slash = path.toStdString().find_last_of('/');
        if (slash != std::string::npos)
            user->setValue(kFolderKey,
                           Variant(String::fromUtf8(path.toStdString().substr(0, slash))));
    }
    // Shows a path in the picker that did not come from it; the comparison avoids setting again
    // what the picker already holds.
    if (file_->fileName() != path)
        file_->setFileName(path);
    wxBusyCursor busy;
    // Set before the file is opened, so that a LogLoaded event sent during openFile() finds it set
    // and clears it for good. Otherwise the flag stays up until the event comes.
    loading_ = true;
    throbber_->setRunning(true);
    // The dialog works on one log at a time, so the previous one leaves the model before the new
    // one is opened.
    context_->logFileModel().removeAllLogFiles();
    layer_ = context_->logFileModel().openFile(path);
    if (!layer_) {
        loading_ = false;
        throbber_->setRunning(false);
        error(translate("Failed to load log file: ") + path);
    }
}

lumo::Layer* LogMapBuilderDialog::selectedLayer() const
{
    // A layer can exist before its log has been read. Callers get null until there is a log file,
    // so they need only one test for "no layer" and "not loaded yet".
    return layer_ && layer_->logFile() ? layer_.get() : nullptr;
}

void LogMapBuilderDialog::handleEvent(const lumo::events::LogLoaded& event)
{
    if (closing_)
        return;
    loading_ = false;
    throbber_->setRunning(plot_->isBusy());
    if (!event.success) {
        error(translate("Failed to load log file: ") + event.error);
        return;
    }
    if (event.layer)
        layer_ = event.layer;
    // The channels have to be filled in first, since the rebuild reads them from the options. Both
    // wait for this event because the names are looked up in the loaded log.
    fillChannelsFromLogMap();
    rebuildPlot();
}

void LogMapBuilderDialog::handleEvent(const lumo::events::ChannelChanged&)
{
    rebuildPlot();
}

void LogMapBuilderDialog::handleEvent(const lumo::events::SelectionTime&)
{
    rebuildPlot();
}

// Takes over from the log map those channels that the loaded log really has. A name it lacks
// leaves the field as it was, so a channel chosen earlier survives loading another log.
void LogMapBuilderDialog::fillChannelsFromLogMap()
{
    vellora::LogMap* logMap = logMap_.get();
    lumo::Layer* layer = selectedLayer();
    if (!logMap || !layer)
        return;
    lumo::LogFile* file = layer->logFile();
    vellora::Ecu* ecu = view_ && view_->objectModel() ? view_->objectModel()->getEcu() : nullptr;
    // The name of an object when the log has a channel of that name.
    const auto inLog = [&](vellora::MetaObject* object) -> String {
        if (!object)
            return String();
        const String name = object->name();
        return !name.empty() && file->channelByName(name) ? name : String();
    };
    // Goes from the axis to the object that feeds it, as it is the source's name, not the axis's,
    // that can match a log channel.
    const auto axisChannel = [&](int n) -> vellora::MetaObject* {
        vellora::MetaObject* axis = logMap->axis(n, ecu);
        return axis ? axis->axisSource(0, ecu) : nullptr;
    };
    bool taken = false;
    const auto take = [&](lumo::ChannelName& field, const String& name) {
        if (name.empty())
            return;
        field = name;
        taken = true;
    };
    // Axis 0 of the log map feeds the X channel, or the Y channel when the axes are swapped; axis
    // 1 takes the other one. build() has to swap in the same way, or samples would land on the
    // wrong breakpoints.
    take(swapAxes_ ? options_->yChannel : options_->xChannel, inLog(axisChannel(0)));
    take(swapAxes_ ? options_->xChannel : options_->yChannel, inLog(axisChannel(1)));
    take(options_->valueChannel, inLog(logMap->loggedParameter()));
    lumo::LogMapFilterOptions& first = options_->filters[0];
    // Unlike the three channels above, a filter is filled in only while it has no channel, so a
    // filter the user has set keeps its channel and limits. The limits are taken over only
    // together with the channel.
    if (first.filterChannel.empty()) {
        const String name = inLog(logMap->secondaryParameter());
        if (!name.empty()) {
            take(first.filterChannel, name);
            first.filterMin = logMap->secondaryMinimum();
            first.filterMax = logMap->secondaryMaximum();
        }
    }
    lumo::LogMapFilterOptions& second = options_->filters[1];
    if (second.filterChannel.empty()) {
        const String name = inLog(logMap->tertiaryParameter());
        if (!name.empty()) {
            take(second.filterChannel, name);
            second.filterMin = logMap->tertiaryMinimum();
            second.filterMax = logMap->tertiaryMaximum();
        }
    }
    if (taken) {
        // The options were changed behind the property model, so the model and the form have to be
        // told to read them again. The flag keeps this from starting a rebuild for each signal.
        fillingDefaults_ = true;
        properties_->emitReset();
        form_->rebuild();
        fillingDefaults_ = false;
    }
}

void LogMapBuilderDialog::rebuildPlot()
{
    // Without a loaded log only the range label is brought up to date.
    if (closing_ || !selectedLayer()) {
        refreshRangeLabel();
        return;
    }
    // The plot gets a clamped copy of its own, so later edits in the form do not reach it until
    // the next rebuild, and the values the user typed stay untouched.
    plot_->setLogMapOptions(
        std::make_shared<lumo::LogMapBuilderOptions>(lumo::clampedBuilderOptions(*options_)));
    plot_->setXChannel(options_->xChannel);
    plot_->setYChannel(options_->yChannel);
    plot_->setValueChannel(options_->valueChannel);
    // Worked out on each rebuild, so the markers follow a change of display scaling: 3 at 100
    // percent, 4.5 at 150.
    plot_->setMarkerSize(double(gw::dpiPercent(this)) * 3.0 / 100.0);
    const auto [start, end] = selectedRange();
    lumo::DataRangeSettings range;
    range.mode = 128;
    // The plot is given the same range that build() uses, so the preview and the written cells
    // rest on the same stretch of the log.
    range.fixedRange = lumo::TRange<lumo::TimeValue>(start, end);
    plot_->setDataRange(range);
    gw::SmartGradient gradient;
    if (gradient.parse("Preferences/MapGrid") && gradient.isSet())
        plot_->setPointGradient(gradient.value());
    throbber_->setRunning(loading_ || plot_->isBusy() || plot_->requestPending());
    // The channels the builder reads.
    std::vector<lumo::ChannelName> names;
    // X, Y and value come first and the filters after them, which is also the order of the lanes.
    // Empty fields are left out, while a channel used twice gets two lanes.
    for (const lumo::ChannelName* name :
         {&options_->xChannel, &options_->yChannel, &options_->valueChannel})
        if (!name->empty())
            names.push_back(*name);
    for (const lumo::LogMapFilterOptions& filter : options_->filters)
        if (!filter.filterChannel.empty())
            names.push_back(filter.filterChannel);
    // Selection changes come through here too. Laying out the lanes only when the list differs
    // keeps the log view from being reset each time the user selects a range.
    if (names != channels_) {
        channels_ = names;
        if (LogViewDialog* logView = logViewDialog_)
            logView->setChannels(channels_);
        showLanes(logView_->view(), channels_);
    }
    refreshRangeLabel();
}

std::pair<std::int64_t, std::int64_t> LogMapBuilderDialog::selectedRange() const
{
    return rangeOf(*context_, selectedLayer());
}

String LogMapBuilderDialog::rangeText() const
{
    const auto [start, end] = selectedRange();
    return spanText(start, end);
}

void LogMapBuilderDialog::refreshRangeLabel()
{
    range_->SetLabel(rangeText());
}

void LogMapBuilderDialog::viewLog()
{
    // The window is made on first use and reused while it exists. It gets the channel list on each
    // call, because rebuildPlot() passes changes only to a window that is already there.
    if (!logViewDialog_)
        logViewDialog_ = new LogViewDialog(this, context_.get());
    logViewDialog_->setChannels(channels_);
    logViewDialog_->Show();
    logViewDialog_->Raise();
}

// Checks the log, the log channel and both axes first, then runs the builder and writes its
// result. The calibration is not touched until the run has succeeded, so an error up to that point
// leaves the cells as they were.
bool LogMapBuilderDialog::build()
{
    lumo::Layer* layer = selectedLayer();
    if (!layer) {
        error(translate("No log file selected"));
        return false;
    }
    vellora::LogMap* logMap = logMap_.get();
    IMetaObjectModel* model = view_ ? view_->objectModel() : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    vellora::Parameter* logChannel = logMap ? logMap->loggedParameter() : nullptr;
    if (!logChannel) {
        error(translate("LogMap has no log channel"));
        return false;
    }
    // X and Y here are the builder's axes. With swapped axes the builder's X runs along the log
    // map's axis 1, matching the channels set by fillChannelsFromLogMap().
    vellora::MetaObject* xAxis = logMap->axis(swapAxes_ ? 1 : 0, ecu);
    vellora::MetaObject* yAxis = logMap->axis(swapAxes_ ? 0 : 1, ecu);
    if (!xAxis || !yAxis) {
        error(translate("LogMap has invalid axes"));
        return false;
    }
    const auto breakpoints = [&](vellora::MetaObject* axis) {
        std::vector<double> points;
        // A negative site count is treated as none, which gives an empty list of breakpoints.
        const int count = std::max(axis->siteCount(ecu), 0);
        for (int i = 0; i < count; ++i)
            points.push_back(axis->getReal(i, ecu).toDouble());
        return points;
    };
    lumo::LogMapBuilder builder;
    builder.setUp(*options_, *layer->logFile()->dataSource());
    builder.setBreakpoints(breakpoints(xAxis), breakpoints(yAxis));
    const auto [start, end] = selectedRange();
    try {
        wxBusyCursor busy;
        // An end that does not lie after the start cannot bound the run, so the builder then reads
        // on without an end.
        builder.run(start, end > start ? end : lumo::LogMapAccumulator::kNoEnd);
    } catch (const std::exception& e) {
        error(messageOf(e));
        return false;
    }
    if (!ecu)
        return false;
    // Every site, visited or not, in one batch of the calibration.
    ecu->retain();
    for (std::size_t y = 0; y < builder.yCount(); ++y)
        for (std::size_t x = 0; x < builder.xCount(); ++x) {
            // Values and weights are stored row by row. With 16 X sites, site x = 3, y = 2 is at 2
            // * 16 + 3 = 35.
            const std::size_t at = y * builder.xCount() + x;
            const double value = builder.values()[at];
            // The builder works in real units while the cell holds the raw value of the log
            // channel. A value that has no raw form is written as 0.
            const vellora::Var raw = logChannel->rawFromReal(vellora::Var::ofDouble(value), ecu);
            const float cellValue = raw.isDefined() ? float(raw.toDouble()) : 0.0f;
            const double w = builder.weights()[at];
            // A weight that is NaN, infinite, zero or negative is stored as 0. The upper bound
            // matters because converting a double beyond the float range is undefined.
            const float weight = std::isfinite(w) && w > 0.0
                                     ? float(std::min(w, double(std::numeric_limits<float>::max())))
                                     : 0.0f;
            // Turns builder coordinates back into those of the log map: with swapped axes, builder
            // site x = 3, y = 2 is written to cell (2, 3).
            const int cx = int(swapAxes_ ? y : x), cy = int(swapAxes_ ? x : y);
            ecu->setLogMapCell(*logMap, cx, cy, cellValue, weight, 3);
        }
    ecu->release();
    if (view_)
        view_->Refresh();
    return true;
}

bool openLogMapBuilder(MetaModelView& view)
{
    // The lowest bit of the orientation decides the axis order: 1 and 3 open the builder with
    // swapped axes, 0 and 2 without.
    return LogMapBuilderDialog::open(view, (view.orientation() & 1) != 0) != nullptr;
}

} // namespace korr
