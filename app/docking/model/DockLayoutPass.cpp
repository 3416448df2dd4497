#include "app/docking/model/DockLayoutPass.h"

namespace txcore {

namespace {

int gPassDepth = 0;
std::uint64_t gPassId = 0;

} // namespace

DockLayoutPass::DockLayoutPass()
{
    if (gPassDepth++ == 0)
        ++gPassId;
}

DockLayoutPass::~DockLayoutPass()
{
    --gPassDepth;
}

std::uint64_t DockLayoutPass::currentId()
{
    return gPassId;
}

} // namespace txcore
