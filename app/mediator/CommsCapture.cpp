#include "app/mediator/CommsCapture.h"

#include "core/runtime/capture/CommsCapture.h"
#include "core/runtime/files/TempFiles.h"

namespace txcore {

namespace {

korr::String defaultName()
{
    // The application's own temporary names start so as well.
    return korr::newTempFileName(korr::String("txv"));
}

} // namespace

CommsCapture& CommsCapture::instance()
{
    static CommsCapture capture;
    return capture;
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
    // The capture is made again in its place: the run's temporary folder it
    // lies in is made again first when something removed it meanwhile (a
    // cleaner of the system's temporary files, an earlier application of the
    // same process at its end).
    (void)korr::tempFolder();
    file_->clear();
}

} // namespace txcore
