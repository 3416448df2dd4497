#pragma once
// lumo::LogContextImpl: the log context of a log view hosted outside the
// analysis windows (the log playback panel, the log view dialog). It owns
// the log file model, the ranges, the palette and, from its first request,
// the channels model, and is the event hub of its views: every event of the
// log file model and of the ranges passes through it to each registered
// listener that handles that event type, in registration order. A listener
// registered twice is told once; one removed while an event is being
// delivered hears nothing more of it.
//
// The first log loaded into the context gets a whole-log layer when the
// layer list is empty and sets the view to its whole time range; later logs
// leave the view alone. Every successful load restarts the conversions of
// the selection, so that each layer's slot is correlated again.
//
// The palette dialog and the channel properties are windows of the
// analysis windows' libraries: showPaletteDialog and showChannelProperties
// call the hooks those install (nothing without one).
//
// Main thread only.
#include "analysis/logdata/LogContext.h"
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/LogFileModel.h"
#include "analysis/logdata/Palette.h"
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/Ranges.h"
#include "app/analysis_views/ViewEvents.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"
#include "platform/hooks/GlobalHook.h"

#include <array>
#include <memory>

namespace lumo {

class LogContextImpl;

struct PaletteDialogHookTag;
// Opens (or raises) the palette dialog of a context.
using PaletteDialogHook = korr::GlobalHook<PaletteDialogHookTag, void(LogContextImpl&)>;
struct ChannelPropertiesHookTag;
// Opens the properties of a channel name of a context.
using ChannelPropertiesHook =
    korr::GlobalHook<ChannelPropertiesHookTag, void(LogContextImpl&, const ChannelName&)>;

// The events a context passes on unchanged (LogLoaded it handles first).
// clang-format off
#define LUMO_CONTEXT_FORWARDED_EVENTS(X)                                                        \
    X(LogClosed) X(DistanceScaleChanged) X(CursorChanged) X(CursorData) X(CursorDataAll)        \
    X(LapDataChanged) X(ChannelChanged) X(ChannelsChanged) X(PeakDataChanged)                   \
    X(BaseUnitsChanged) X(LimitsChanged) X(OffsetsChanged) X(LogFileRenamed) X(TrackChanged)    \
    X(LayersChanged) X(LayerConfigChanged) X(PlotModeChanged) X(ChannelSelected)                \
    X(SelectionTime) X(SelectionDistance) X(SelectionCorrelated) X(ViewTime) X(ViewDistance)    \
    X(ViewCorrelated) X(LayerSelectionCorrelatedAll)
#define LUMO_CONTEXT_HANDLER_BASE(E) , public korr::EventHandler<events::E>
// clang-format on

class LogContextImpl : public korr::GuardedObject,
                       public LogContext,
                       public korr::EventHandler<events::LogLoaded>
                       LUMO_CONTEXT_FORWARDED_EVENTS(LUMO_CONTEXT_HANDLER_BASE)
{
public:
    // The palette takes its built-in colours for the theme given.
    explicit LogContextImpl(AnalysisServicesPtr services, bool darkTheme = false,
                            std::shared_ptr<const korr::units::UnitsModel> units = nullptr);
    LogContextImpl(const LogContextImpl&) = delete;
    LogContextImpl& operator=(const LogContextImpl&) = delete;
    ~LogContextImpl() override;

    // ---- LogContext ----
    void addEventHandler(korr::GuardedObject* handler) override { addListener(handler); }
    void removeEventHandler(const korr::GuardedObject* handler) override
    {
        removeListener(handler);
    }
    LogFileModel& logFileModel() const override { return *model_; }

    // ---- The view half ----
    void addListener(korr::GuardedObject* listener) { events_.addListener(listener); }
    void removeListener(const korr::GuardedObject* listener) { events_.removeListener(listener); }
    Ranges& ranges() { return *ranges_; }
    // Made on the first call, bound to this context.
    ChannelsModel& channelsModel();
    Palette& palette() { return *palette_; }
    // Three view options, each 1 at first.
    std::array<int, 3>& options() { return options_; }
    void showPaletteDialog();
    void showChannelProperties(const ChannelName& name);
    // Emitted first thing in the destructor: windows over the context's
    // channels close.
    korr::Signal<> destroying;

    // ---- Events: each passes to the listeners ----
    void handleEvent(const events::LogLoaded& event) override;
#define LUMO_CONTEXT_HANDLER_DECL(E) void handleEvent(const events::E& event) override;
    LUMO_CONTEXT_FORWARDED_EVENTS(LUMO_CONTEXT_HANDLER_DECL)
#undef LUMO_CONTEXT_HANDLER_DECL

private:
    korr::EventSender events_;
    std::unique_ptr<LogFileModel> model_;
    std::unique_ptr<Ranges> ranges_;
    std::unique_ptr<Palette> palette_;
    std::unique_ptr<ChannelsModel> channels_;
    std::array<int, 3> options_{1, 1, 1};
};

} // namespace lumo
