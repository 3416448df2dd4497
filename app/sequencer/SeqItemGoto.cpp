#include "app/sequencer/SeqItemGoto.h"

#include "app/sequencer/SeqController.h"

namespace txcore {

using korr::String;

SeqItemGoto::SeqItemGoto(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(korr::translate("Goto Test"));
}

void SeqItemGoto::setGotoName(const String& name)
{
    gotoName_ = name;
    setDefaultDescription(String(korr::translate("Goto Test: %0")).arg(name).str());
}

void SeqItemGoto::run()
{
    String error;
    SeqController* c = controller();
    if (c && c->gotoItem(gotoName_, &error))
        pass();
    else
        fail(c ? error
               : String(korr::translate("Goto: Item '%0' not found.")).arg(gotoName_).str());
}

void SeqItemGoto::cancel()
{
    fail(korr::translate("Canceled."));
}

} // namespace txcore
