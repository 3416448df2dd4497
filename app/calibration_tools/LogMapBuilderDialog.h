#pragma once
// LogMapBuilderDialog: fills a log map from a PC log instead of live data.
// The user picks a log file ("Select Log..."), checks on the XY plot which
// samples fall on the map (the points are the samples the builder takes,
// over the range selected in the log view), and "Apply" bins that part of
// the log onto the log map's sites (lumo::LogMapBuilder) and writes every
// site's value (raw, through the log map's log channel) and weight into the
// log map's cells, state calculated, also the sites the log never visited.
//
// On a log's arrival the options take the log map's channels where the log
// has a channel of that name: X and Y the channels of the log map's first
// and second axis (exchanged when the view shows the map with its axes
// exchanged), the value its log channel; filters 1 and 2, while they name
// no channel, the secondary and tertiary channels with their ranges.
//
// LogViewDialog is its companion: a plain log view of the same log showing
// the channels the builder uses, with the span of its selected range.
//
// One builder serves a view (open shows and raises it). It keeps its
// geometry under "LogMapBuilderDialog/geometry" and its splitter under
// "LogMapBuilderDialog/splitter". Main thread only.
#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFileEvents.h"
#include "app/analysis_views/LogMapBuilderOptions.h"
#include "app/analysis_views/ViewEvents.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/timer.h>
#include <wx/weakref.h>

class wxButton;

namespace vellora {
class LogMap;
}

namespace lumo {
class LogContextImpl;
class LogViewPanel;
class XYPlotPanel;
} // namespace lumo

namespace korr {

class MetaModelView;
class PropertyModel;

namespace gui::wx {
class FileBrowseLabel;
class Label;
class PropertyForm;
class SplitterLayout;
class Throbber;
class Button;
} // namespace gui::wx

class LogMapBuilderDialog;

struct LogFileChoiceTag;
// Stands in for the builder's file dialog (a test's or a script's choice):
// the chosen path, empty for none. Without one the file dialog asks.
using LogFileChoiceHook = GlobalHook<LogFileChoiceTag, String(const LogMapBuilderDialog&)>;

class LogViewDialog : public gui::wx::Dialog, public EventHandler<lumo::events::SelectionTime>
{
public:
    LogViewDialog(LogMapBuilderDialog* builder, lumo::LogContextImpl* context);
    ~LogViewDialog() override;

    // Nothing when unchanged; else the view's lanes anew, one per channel.
    void setChannels(const std::vector<lumo::ChannelName>& channels);
    const std::vector<lumo::ChannelName>& channels() const { return channels_; }
    lumo::LogViewPanel* logView() const { return logView_; }
    gui::wx::Label* rangeLabel() const { return range_; }

    void handleEvent(const lumo::events::SelectionTime& event) override;
    // Lets go of the log context (before it goes).
    void detach();

private:
    GuardedPtr<lumo::LogContextImpl> context_;
    lumo::LogViewPanel* logView_ = nullptr;
    gui::wx::Label* range_ = nullptr;
    std::vector<lumo::ChannelName> channels_;
};

class LogMapBuilderDialog : public gui::wx::Dialog,
                            public EventHandler<lumo::events::LogLoaded>,
                            public EventHandler<lumo::events::ChannelChanged>,
                            public EventHandler<lumo::events::SelectionTime>
{
public:
    // Shows and raises the view's builder, made when it has none; null when
    // the view's object is no log map. `swapAxes`: the view shows the log
    // map with its axes exchanged.
    static LogMapBuilderDialog* open(MetaModelView& view, bool swapAxes);
    static LogMapBuilderDialog* dialogOf(const MetaModelView* view);

    LogMapBuilderDialog(MetaModelView* view, vellora::LogMap* logMap);
    ~LogMapBuilderDialog() override;

    void setSwapAxes(bool on) { swapAxes_ = on; }
    bool swapAxes() const { return swapAxes_; }

    // Loads a log file into the dialog's log context (under a busy
    // cursor); the log-loaded event completes it.
    void loadLog(const String& path);
    // Asks for a log file (the picker), then loads it.
    void chooseLog();
    // Bins the selected part of the log onto the log map and writes its
    // cells; false, with the error shown, when it could not.
    bool build();
    // Shows (creating it first) the log view dialog.
    void viewLog();
    // The plot, the channel list and the log view's lanes anew.
    void rebuildPlot();

    // The selected stretch of the log (ns): the log view's selection, else
    // the whole log.
    std::pair<std::int64_t, std::int64_t> selectedRange() const;
    // "ΔT " and the span of the selected range in seconds.
    String rangeText() const;

    lumo::LogContextImpl& logContext() const { return *context_; }
    lumo::Layer* selectedLayer() const;
    const std::shared_ptr<lumo::LogMapBuilderOptions>& options() const { return options_; }
    const std::vector<lumo::ChannelName>& channels() const { return channels_; }
    lumo::XYPlotPanel* plot() const { return plot_; }
    lumo::LogViewPanel* logView() const { return logView_; }
    LogViewDialog* logViewDialog() const { return logViewDialog_; }
    gui::wx::FileBrowseLabel* filePicker() const { return file_; }
    gui::wx::Label* rangeLabel() const { return range_; }
    gui::wx::PropertyForm* form() const { return form_; }
    wxButton* applyButton() const { return apply_; }
    gui::wx::Button* viewLogButton() const { return viewLogButton_; }

    // Where the error messages go (an error message box unless set).
    std::function<void(const String&)> showError;

    void handleEvent(const lumo::events::LogLoaded& event) override;
    void handleEvent(const lumo::events::ChannelChanged& event) override;
    void handleEvent(const lumo::events::SelectionTime& event) override;

private:
    void error(const String& text);
    void fillChannelsFromLogMap();
    void refreshRangeLabel();

    MetaModelView* view_ = nullptr;
    GuardedPtr<vellora::LogMap> logMap_;
    bool swapAxes_ = false;
    bool closing_ = false;
    bool fillingDefaults_ = false;
    std::unique_ptr<lumo::LogContextImpl> context_;
    std::shared_ptr<lumo::LogMapBuilderOptions> options_;
    std::shared_ptr<PropertyModel> properties_;
    std::vector<lumo::ChannelName> channels_;
    gui::wx::FileBrowseLabel* file_ = nullptr;
    gui::wx::Throbber* throbber_ = nullptr;
    gui::wx::Button* viewLogButton_ = nullptr;
    lumo::LogViewPanel* logView_ = nullptr;
    gui::wx::Label* range_ = nullptr;
    lumo::XYPlotPanel* plot_ = nullptr;
    gui::wx::PropertyForm* form_ = nullptr;
    wxButton* apply_ = nullptr;
    gui::wx::SplitterLayout* splitter_ = nullptr;
    wxWeakRef<LogViewDialog> logViewDialog_;
    SettingsPropertyList settings_;
    bool loading_ = false;
    lumo::LayerPtr layer_;
    wxTimer busyTimer_;
    SignalConnectionTemporary viewConnection_;
};

// Opens the view's log map builder (the opener of the log-map builder tool).
bool openLogMapBuilder(MetaModelView& view);

} // namespace korr
