/*
 * Ties a setup to a running capture: setSetup() builds the sources and hooks them to the
 * dispatcher, start() puts a Comms on a reader thread, and its framesReady signal leads to
 * onFramesReady(), which passes the queued frames on. The reader shares only the capture, the
 * running flag and the error text with the main thread. It does not touch the Logger itself, so
 * sources and listeners need no lock.
 */
#include "app/telemetry_logger/Logger.h"

#include "analysis/logs/QloChannelInfo.h"
#include "core/foundation/base/Exception.h"

#include <stdexcept>

namespace korr::sdlm {

Logger::Logger()
    : dispatcher_(std::make_shared<Dispatcher>()),
      running_(std::make_shared<std::atomic<bool>>(false)), error_(std::make_shared<String>()),
      errorMutex_(std::make_shared<std::mutex>())
{
    handler_.setSource(dispatcher_);
}

Logger::~Logger()
{
    ready_.disconnect();
    join();
    // The listeners hold raw Source pointers and the dispatcher is shared with handler_, so they
    // are removed before the sources go.
    dispatcher_->clear();
}

void Logger::join()
{
    if (comms_)
        comms_->requestStop();
    // A reader that ended by itself is still joinable, and destroying or reassigning such a
    // std::thread would terminate the program.
    if (reader_.joinable())
        reader_.join();
}

txcore::PCLogChannelKey Logger::rangeOf(const SourceSetup& source, std::uint32_t n)
{
    if (source.id < 0)
        return {n, 1, 0};
    return {std::uint32_t(source.id), source.size, 0};
}

String Logger::streamDescription(const SourceSetup& source, std::uint32_t address)
{
    lumo::QloChannelInfo info;
    info.sourceName = source.name;
    info.size = source.size;
    info.address = address;
    for (const std::shared_ptr<const ParamSetup>& p : source.params) {
        lumo::QloChannelOutput out;
        out.name = p->name;
        out.units = p->units;
        out.size = source.size;
        out.bitmask = p->bitmask;
        out.scaling = p->scaling;
        out.adjustedScaling = p->referenceConversion;
        out.combinedScaling = p->scaling;
        out.scalar = !p->referenceConversion.isIdentity();
        out.isSigned = p->isSigned;
        out.endianSwap = p->bigEndian;
        out.minimum = p->minimum;
        out.maximum = p->maximum;
        out.functionTable = p->functionTable;
        info.outputs.push_back(std::move(out));
    }
    return info.toXml();
}

void Logger::addStreams()
{
    std::uint32_t n = 1;
    for (const std::shared_ptr<Source>& source : sources_) {
        // n counts sources with an id too: ids -1, 8 and -1, the second of size 2, give {1, 1},
        // {8, 2} and {3, 1}.
        const txcore::PCLogChannelKey range = rangeOf(source->setup(), n++);
        handler_.addChannel(range, 0, 0, streamDescription(source->setup(), range.address));
    }
}

void Logger::setSetup(std::shared_ptr<const Setup> setup)
{
    if (handler_.isRunning())
        handler_.requestStop();
    stop();
    setup_ = std::move(setup);
    // The listeners' raw pointers must go before sources_ lets go of the objects. The reader may
    // still be ending here, as stop() does not wait, but Comms works on its own copies of the port
    // and stream settings.
    dispatcher_->clear();
    handler_.unsubscribeAll();
    sources_.clear();
    params_.clear();
    if (!setup_)
        return;
    for (const std::shared_ptr<const SourceSetup>& s : setup_->sources) {
        sources_.push_back(std::make_shared<Source>(s));
        const auto& params = sources_.back()->params();
        params_.insert(params_.end(), params.begin(), params.end());
    }
    addStreams();
    // Counts from 1 in the same order as addStreams(), so a listener and its stream get the same
    // range.
    std::uint32_t n = 1;
    for (const std::shared_ptr<Source>& source : sources_) {
        const txcore::PCLogChannelKey range = rangeOf(source->setup(), n++);
        vellora::DataListener listener;
        listener.callback =
            vellora::DataListenerCallback::of<Source, &Source::onData>(source.get());
        listener.address = range.address;
        listener.size = range.size;
        listener.flag = 0;
        dispatcher_->subscribe(listener);
    }
}

bool Logger::startLogging(const String& path)
{
    // A finished log hands its streams back; the next one needs them again.
    if (handler_.listeners().empty())
        addStreams();
    return handler_.start(path);
}

void Logger::start()
{
    // Comes before the checks, so even a start() that throws has ended the previous capture.
    join();
    if (!setup_)
        throw Exception(translate("Error: sdlm::Logger Setup not set."));
    if (!factory_)
        throw Exception(translate("Error: sdlm::Logger Port not set."));
    ready_.disconnect();
    comms_ = std::make_shared<Comms>(factory_, *setup_);
    ready_ = comms_->framesReady.connect(this, [this] { onFramesReady(); });
    {
        const std::lock_guard<std::mutex> lock(*errorMutex_);
        error_->clear();
    }
    frames_ = 0;
    // Set before the thread exists, or a reader that fails at once could have its false
    // overwritten by this true.
    running_->store(true, std::memory_order_release);
    reader_ =
        std::thread([comms = comms_, running = running_, error = error_, mutex = errorMutex_] {
            try {
                comms->run();
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> lock(*mutex);
                *error = String::fromUtf8(e.what());
            }
            // Stored after the error text, so a caller that sees isRunning() turn false also finds
            // the message in lastError().
            running->store(false, std::memory_order_release);
        });
}

void Logger::stop()
{
    if (comms_)
        comms_->requestStop();
}

String Logger::lastError() const
{
    const std::lock_guard<std::mutex> lock(*errorMutex_);
    return *error_;
}

void Logger::onFramesReady()
{
    if (!comms_)
        return;
    std::list<Frame> frames = comms_->takeReady();
    for (const Frame& frame : frames)
        dispatcher_->dispatch(frame);
    // Counted before giveBack(), whose splice empties the list.
    frames_ += frames.size();
    comms_->giveBack(std::move(frames));
}

} // namespace korr::sdlm
