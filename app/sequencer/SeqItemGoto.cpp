#include "app/sequencer/SeqItemGoto.h"

#include "app/sequencer/SeqController.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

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

void SeqItemGoto::defineProperties(korr::PropertyModel& model)
{
    SeqItem::defineProperties(model);
    korr::PropertyCategory* params =
        model.findOrAddCategory(String("params"), korr::translate("Parameters"));
    auto target = korr::makeProperty(
        korr::PropertyPolicyWithDefault<String, korr::StringPropertyPolicy>(String()),
        korr::describeProperty("goto_name", korr::translate("Goto Item Name"),
                               korr::translate("Name of the test to jump to.")),
        [this] { return gotoName_; }, [this](const String& v) { setGotoName(v); });
    model.addProperty(target.get(), params);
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
