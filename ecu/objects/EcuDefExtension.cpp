#include "ecu/objects/EcuDefExtension.h"

namespace vellora {

EcuDefExtension::EcuDefExtension() = default;
EcuDefExtension::~EcuDefExtension() = default;

std::shared_ptr<EcuDefExtension> EcuDefExtension::create()
{
    return std::shared_ptr<EcuDefExtension>(new EcuDefExtension());
}

} // namespace vellora
