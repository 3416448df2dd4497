#pragma once
// The Goto step: names the step the sequence continues with. It passes when
// exactly one step carries the name (the controller jumps when it advances
// from it) and fails with the controller's message otherwise. The name is
// used as entered, without macro expansion.
#include "app/sequencer/SeqItem.h"

namespace txcore {

class SeqItemGoto : public SeqItem
{
public:
    explicit SeqItemGoto(SequencerModel* model);

    // The common properties, then "Parameters" with "Goto Item Name".
    void defineProperties(korr::PropertyModel& model) override;

    const korr::String& gotoName() const { return gotoName_; }
    // Also sets the default description "Goto Test: <name>".
    void setGotoName(const korr::String& name);

protected:
    void run() override;
    void cancel() override;

private:
    korr::String gotoName_;
};

} // namespace txcore
