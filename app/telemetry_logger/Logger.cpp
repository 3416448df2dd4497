#include "app/telemetry_logger/Logger.h"

#include "core/foundation/base/Exception.h"

#include <stdexcept>

namespace korr::sdlm {

Logger::Logger()
    : dispatcher_(std::make_shared<Dispatcher>()),
      running_(std::make_shared<std::atomic<bool>>(false)), error_(std::make_shared<String>()),
      errorMutex_(std::make_shared<std::mutex>())
{}

Logger::~Logger()
{
    ready_.disconnect();
    join();
}

void Logger::join()
{
    if (comms_)
        comms_->requestStop();
    if (reader_.joinable())
        reader_.join();
}

void Logger::setSetup(std::shared_ptr<const Setup> setup)
{
    stop();
    setup_ = std::move(setup);
    dispatcher_->clear();
}

void Logger::start()
{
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
    running_->store(true, std::memory_order_release);
    reader_ =
        std::thread([comms = comms_, running = running_, error = error_, mutex = errorMutex_] {
            try {
                comms->run();
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> lock(*mutex);
                *error = String::fromUtf8(e.what());
            }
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
    frames_ += frames.size();
    comms_->giveBack(std::move(frames));
}

} // namespace korr::sdlm
