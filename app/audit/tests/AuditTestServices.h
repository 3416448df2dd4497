#pragma once
// The services of the audit tests: the node kinds registered as start-up
// registers them.
#include "app/audit/AuditServices.h"

namespace audittest {

inline txcore::AuditServices& services()
{
    static txcore::AuditServices shared = [] {
        txcore::AuditServices s;
        txcore::registerAuditNodeKinds(s.kinds);
        return s;
    }();
    return shared;
}

} // namespace audittest
