#include "app/sequencer/SeqItemWait.h"

#include "app/sequencer/SequencerModel.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/TimerService.h"

namespace txcore {

using korr::String;

SeqItemWait::SeqItemWait(SequencerModel* model) : SeqItem(model)
{
    setDuration(1000);
}

SeqItemWait::~SeqItemWait()
{
    release();
}

void SeqItemWait::setDuration(unsigned ms)
{
    duration_ = ms;
    setDefaultDescription(String(korr::translate("Wait for %0ms")).arg(ms).str());
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

bool SeqItemWait::isTimerPending() const
{
    return timer_.isValid();
}

void SeqItemWait::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), korr::translate("Parameters"));
    korr::UnsignedIntPolicy policy;
    policy.setDefault(1000);
    auto ms = korr::makeProperty(
        policy,
        korr::describeProperty("millisec", korr::translate("Duration [ms]"),
                               korr::translate("Wait duration, in milliseconds.")),
        [this] { return duration_; }, [this](unsigned v) { setDuration(v); });
    model.addProperty(ms.get(), params);
}

void SeqItemWait::release()
{
    if (korr::TimerSingleShot* shot = timer_.get())
        shot->fired.disconnect(this);
    timer_.reset();
}

void SeqItemWait::run()
{
    release();
    SequencerModel* m = model();
    if (!m) {
        pass();
        return;
    }
    timer_ = m->timers().scheduleAfter(duration_);
    timer_->fired.connect(this, &SeqItemWait::onTimer);
}

void SeqItemWait::onTimer()
{
    timer_.reset();
    pass();
}

void SeqItemWait::cancel()
{
    release();
    fail(korr::translate("Canceled."));
}

} // namespace txcore
