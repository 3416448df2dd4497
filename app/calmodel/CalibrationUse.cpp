/*
 * Retains the ECU and opens a history macro in the constructor, then undoes both in reverse order
 * in the destructor.
 */
#include "app/calmodel/CalibrationUse.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/transactions/Ecu.h"

namespace korr {

CalibrationUse::CalibrationUse(vellora::Ecu* ecu, const String& name)
{
    if (!ecu)
        return;
    ecu_ = ecu;
    ecu->retain();
    history_ = ecu->commandHistory();
    // macro_ records that this guard opened the macro; the destructor must not end one that was
    // already open.
    if (history_ && !history_->isMacroOpen()) {
        history_->beginMacro(name);
        macro_ = true;
    }
}

CalibrationUse::CalibrationUse(IMetaObjectModel* model, const String& name)
    : CalibrationUse(model ? model->getEcu() : nullptr, name)
{}

CalibrationUse::~CalibrationUse()
{
    if (macro_ && history_)
        history_->endMacro();
    if (vellora::Ecu* ecu = ecu_.get())
        ecu->release();
}

} // namespace korr
