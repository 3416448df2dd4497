/*
 * The constructor takes a reference on the ECU and then opens a macro on its history; the
 * destructor undoes both in reverse order.
 */
#include "app/editors/EditGroup.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/transactions/Ecu.h"

namespace korr {

EditGroup::EditGroup(IMetaObjectModel* model, const String& name)
    : EditGroup(model ? model->getEcu() : nullptr, name)
{}

EditGroup::EditGroup(vellora::Ecu* ecu, const String& name)
{
    if (!ecu)
        return;
    ecu_ = ecu;
    ecu->retain();
    history_ = ecu->commandHistory();
    if (history_ && !history_->isMacroOpen()) {
        history_->beginMacro(name);
        macro_ = true;
    }
}

EditGroup::~EditGroup()
{
    // A group that joined an open macro must not end it.
    if (macro_ && history_)
        history_->endMacro();
    if (vellora::Ecu* ecu = ecu_.get())
        ecu->release();
}

} // namespace korr
