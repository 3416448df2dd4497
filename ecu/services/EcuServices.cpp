#include "ecu/services/EcuServices.h"

namespace vellora {

const std::shared_ptr<const EcuServices>& EcuServices::defaults()
{
    static const std::shared_ptr<const EcuServices> record = std::make_shared<const EcuServices>();
    return record;
}

} // namespace vellora
