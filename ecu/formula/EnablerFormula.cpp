/*
 * Keeps an enable condition compiled and evaluated against the bound ECU. Changing the text or the
 * ECU leads to recompile(), which refreshes the list of objects read and then evaluates; object
 * changes and the signals given to listenTo() lead straight to evaluate(), which passes the result
 * to the callback. The diagnostics are shared state: once they hold an error, evaluate() answers
 * "enabled" without running the formula until the next recompile clears them.
 */
#include "ecu/formula/EnablerFormula.h"

#include "core/foundation/archive/Archive.h"

#include <algorithm>
#include <exception>

namespace vellora {

EnablerFormula::EnablerFormula() = default;

EnablerFormula::~EnablerFormula()
{
    // Both kinds of connection call members of this object, so they are cut before the members go
    // away.
    stopListening();
    disconnectEcu();
}

bool EnablerFormula::setText(const korr::String& text)
{
    if (text != formula_ || !diagnostics_.ok) {
        formula_ = text;
        recompile();
    }
    return diagnostics_.ok;
}

void EnablerFormula::disconnectEcu()
{
    if (ecuConnection_) {
        ecuConnection_->disconnect();
        ecuConnection_.reset();
    }
}

void EnablerFormula::setEcu(FormulaContext* ecu)
{
    // Only a repeated non-null ECU is skipped. Null goes on, because the guarded pointer may
    // already have become null by itself while the old program is still there to be dropped.
    if (ecu && ecu_.get() == ecu)
        return;
    // The old signal is let go before the new ECU is stored, so a change in the former ECU no
    // longer triggers an evaluation.
    disconnectEcu();
    ecu_ = ecu;
    if (ecu) {
        if (ObjectChangedSignal* changed = ecu->objectChangedSignal())
            ecuConnection_ = changed->connect(this, &EnablerFormula::onObjectChanged);
    }
    recompile();
}

bool EnablerFormula::recompile()
{
    // Cleared before compiling, so after a failure no object of the previous text can trigger an
    // evaluation.
    objects_.clear();
    diagnostics_.records.clear();
    diagnostics_.ok = true;
    FormulaContext* ecu = ecu_.get();
    if (!ecu) {
        compiled_.reset();
        return true;
    }
    try {
        if (compiled_.compile(formula_, ecu, &diagnostics_)) {
            for (int i = 0; i < compiled_.referencedObjectCount(); ++i)
                objects_.push_back(compiled_.referencedObject(i));
        }
    } catch (const std::exception& e) {
        // The reporter never throws; anything else is reported like an
        // evaluation error.
        diagnostics_.report({korr::parsers::ErrorCode::Internal, {}, e.what()});
    }
    evaluate();
    return diagnostics_.ok;
}

void EnablerFormula::onObjectChanged(MetaObject* object)
{
    // The pointer is only compared, not followed; a change to an object the formula does not read
    // costs one search.
    if (object && std::find(objects_.begin(), objects_.end(), object) != objects_.end())
        evaluate();
}

void EnablerFormula::listenTo(const ChangeSignal& changes)
{
    connections_.push_back(changes.connect(this, &EnablerFormula::onChanges));
}

void EnablerFormula::stopListening()
{
    for (const korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
    connections_.clear();
}

bool EnablerFormula::isListening() const
{
    for (const korr::SignalConnectionTemporary& connection : connections_)
        if (connection.isConnected())
            return true;
    return false;
}

void EnablerFormula::onChanges(const std::vector<ChangeDetail>&)
{
    evaluate();
}

bool EnablerFormula::evaluate()
{
    if (!diagnostics_.ok)
        return true;
    bool enabled = true;
    try {
        if (compiled_.hasProgram())
            enabled = compiled_.evaluate() != 0; // NaN compares unequal: enabled
    } catch (const korr::Exception& e) {
        diagnostics_.report({korr::parsers::ErrorCode::ExecutionError, {}, e.message().toUtf8()});
        enabled = true;
    } catch (const std::exception& e) {
        diagnostics_.report({korr::parsers::ErrorCode::ExecutionError, {}, e.what()});
        enabled = true;
    }
    if (callback_)
        callback_(enabled);
    return enabled;
}

void EnablerFormula::serialize(korr::Archive& archive)
{
    if (!archive.isText()) {
        // The binary form writes the text even when it is empty, since it has no element whose
        // absence could say so.
        korr::String text = formula_;
        korr::transfer(archive, text);
        if (archive.loading())
            setText(text);
        return;
    }
    if (!archive.loading() && formula_.empty())
        return;
    korr::ArchiveElement element(L"enable_if", archive);
    if (!element)
        return;
    korr::ArchiveElement script(L"script", archive);
    if (!script)
        return;
    korr::String text = formula_;
    if (archive.beginCData()) {
        korr::transfer(archive, text);
        archive.endCData();
    }
    if (archive.loading())
        setText(text);
}

} // namespace vellora
