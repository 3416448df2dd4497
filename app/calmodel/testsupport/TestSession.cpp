#include "app/calmodel/testsupport/TestSession.h"

#include "ecu/transactions/Ecu.h"

namespace korr::calmodel_test {

vellora::Vdf* TestSession::vdf() const
{
    if (definition)
        return definition;
    return holder ? holder->vdf() : nullptr;
}

} // namespace korr::calmodel_test
