/*
 * Ties a log file model, its ranges, a palette and a channels model into one hub for views. The
 * context listens to the model and the ranges itself; what they send arrives in a handleEvent and
 * leaves through events_. LogLoaded alone is acted on before it is passed on.
 */
#include "app/analysis_views/LogContextImpl.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileModelImpl.h"

namespace lumo {

// The ranges are built on the model's layers, so model_ must stay declared, and thereby
// initialised, ahead of ranges_.
LogContextImpl::LogContextImpl(AnalysisServicesPtr services, bool darkTheme,
                               std::shared_ptr<const korr::units::UnitsModel> units)
    : model_(std::make_unique<LogFileModel>(std::move(services), std::move(units))),
      ranges_(std::make_unique<Ranges>(model_->impl().layers())),
      palette_(std::make_unique<Palette>(darkTheme))
{
    // A context's palette starts with one layer.
    palette_->setLayerCount(1);
    model_->addListener(this);
    ranges_->events().addListener(this);
}

LogContextImpl::~LogContextImpl()
{
    // Emitted while every part is still alive. The channels model was given the palette and this
    // context, and the ranges the model's layers, so both go before what they were built on.
    destroying.emit();
    channels_.reset();
    ranges_.reset();
    model_->removeListener(this);
    model_.reset();
    palette_.reset();
}

ChannelsModel& LogContextImpl::channelsModel()
{
    if (!channels_)
        channels_ = std::make_unique<ChannelsModel>(this, palette_.get());
    return *channels_;
}

void LogContextImpl::showPaletteDialog()
{
    if (const auto& open = PaletteDialogHook::get())
        open(*this);
}

void LogContextImpl::showChannelProperties(const ChannelName& name)
{
    if (const auto& open = ChannelPropertiesHook::get())
        open(*this, name);
}

void LogContextImpl::handleEvent(const events::LogLoaded& event)
{
    if (event.success)
        ranges_->setSelection(ranges_->selection(0).request);
    Layers& list = layers();
    // A failed load, or one without a log, skips the layer and the view but is still sent on.
    LogFile* file = event.log.get();
    if (file && event.success) {
        if (list.count() == 0)
            list.appendLayer(file, Layer::kAllLaps);
        // The first log of the context shows whole; later ones leave the view.
        if (model_->logFileCount() == 1 && list.mainLogFile() == file)
            ranges_->setView(RangeVariant(TRange<TimeValue>{0, file->duration()}));
    }
    // Sent last, so a listener told of the load finds the layer and the view already set.
    events_.send(event);
}

#define LUMO_CONTEXT_HANDLER_DEF(E)                                                                \
    void LogContextImpl::handleEvent(const events::E& event)                                       \
    {                                                                                              \
        events_.send(event);                                                                       \
    }
LUMO_CONTEXT_FORWARDED_EVENTS(LUMO_CONTEXT_HANDLER_DEF)
#undef LUMO_CONTEXT_HANDLER_DEF

} // namespace lumo
