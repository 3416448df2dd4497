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

void EnablerFormula::onChanges(const std::vector<ChangeDetail>&)
{
    evaluate();
}

bool EnablerFormula::evaluate()
{
    // The empty expression enables its item without asking the owner.
    return true;
}

} // namespace vellora
