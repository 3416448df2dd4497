#pragma once
// The Wait step: passes when its one-shot timer fires, after its duration in
// milliseconds (the model's timer service). A cancel releases the timer
// first, so it never passes the step afterwards.
#include "app/sequencer/SeqItem.h"
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>

namespace korr {
class TimerSingleShot;
}

namespace txcore {

class SeqItemWait : public SeqItem
{
public:
    explicit SeqItemWait(SequencerModel* model);
    ~SeqItemWait() override;

    unsigned duration() const { return duration_; }
    // Also sets the default description "Wait for <ms>ms".
    void setDuration(unsigned ms);
    bool isTimerPending() const;

    void defineProperties(korr::PropertyModel& model) override;

protected:
    void run() override;
    void cancel() override;

private:
    void release();
    void onTimer();

    unsigned duration_ = 0;
    korr::RefCountedGuardedPtr<korr::TimerSingleShot> timer_;
};

} // namespace txcore
