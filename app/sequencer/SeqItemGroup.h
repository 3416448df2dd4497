#pragma once
// The Group step: a container of child steps. Its own action does nothing;
// the controller runs its children inside the group's run and passes the
// group after its last child. A group without children has nothing to wait
// for and passes at once.
#include "app/sequencer/SeqItem.h"

namespace txcore {

class SeqItemGroup : public SeqItem
{
public:
    explicit SeqItemGroup(SequencerModel* model);

protected:
    void run() override;
    void cancel() override {}
};

} // namespace txcore
