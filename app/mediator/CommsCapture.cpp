#include "app/mediator/CommsCapture.h"

#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/files/TempFiles.h"

#include <mutex>
#include <utility>

namespace txcore {

namespace {

std::mutex& sourceLock()
{
    static std::mutex lock;
    return lock;
}

CommsCapture::NameSource& nameSource()
{
    static CommsCapture::NameSource source;
    return source;
}

korr::String defaultName()
{
    // The application's own temporary names start so as well.
    return korr::newTempFileName(korr::String("txv"));
}

} // namespace

CommsCapture& CommsCapture::instance()
{
    static CommsCapture capture([] {
        NameSource source;
        {
            std::lock_guard<std::mutex> guard(sourceLock());
            source = nameSource();
        }
        return source ? source() : defaultName();
    });
    return capture;
}

void CommsCapture::setNameSource(NameSource source)
{
    std::lock_guard<std::mutex> guard(sourceLock());
    nameSource() = std::move(source);
}

CommsCapture::CommsCapture(const NameSource& makeName)
    : path_(makeName ? makeName() : defaultName())
{
    korr::qcap::OpenParams params;
    params.mode = korr::qcap::ModeWriteCapture;
    params.path = path_;
    params.maxSize = 0;
    file_ = std::make_shared<korr::qcap::File>(params);
    logger_ = std::make_shared<korr::qcap::Logger>(file_);
}

CommsCapture::~CommsCapture()
{
    logger_.reset();
    file_.reset();
}

void CommsCapture::clear()
{
    file_->clear();
}

} // namespace txcore
