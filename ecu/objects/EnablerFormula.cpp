#include "ecu/objects/EnablerFormula.h"

namespace vellora {

EnablerFormula::EnablerFormula() = default;

EnablerFormula::~EnablerFormula()
{
    stopListening();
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
    // Only the empty expression exists yet: it enables its item without
    // calling the owner back.
    return true;
}

} // namespace vellora
