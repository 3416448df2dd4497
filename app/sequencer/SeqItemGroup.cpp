#include "app/sequencer/SeqItemGroup.h"

#include "app/sequencer/SequencerModel.h"

namespace txcore {

SeqItemGroup::SeqItemGroup(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(korr::translate("Group"));
    setContainer(true);
}

void SeqItemGroup::run()
{
    // The controller enters the children and passes the group after them;
    // without children nothing would ever end the group's run.
    SequencerModel* m = model();
    if (!m || !m->hasChildNodes(m->indexOfItem(this)))
        pass();
}

} // namespace txcore
