// Set-up of the simulated ECU from a definition and access to its memory
// image. (Placeholder bodies until the memory image lands.)
#include "app/simulator/EcuSimulation.h"

#include <algorithm>

std::shared_ptr<EcuSimCal> EcuSimulation::makeMemoryImage()
{
    return nullptr;
}

void EcuSimulation::setup(const korr::String& portKindName, vellora::Vdf* definition)
{
    portKindName_ = portKindName;
    definition_ = definition;
}

void EcuSimulation::setHeader(const std::array<std::uint8_t, kIdentityHeaderSize>& header)
{
    header_ = header;
}

void EcuSimulation::setSerialNumber(std::uint32_t low, std::uint32_t high)
{
    serialNumber_ = (std::uint64_t(high) << 32) | low;
}

void EcuSimulation::loadCalibration(const korr::String&) {}
void EcuSimulation::saveCalibration(const korr::String&) {}
bool EcuSimulation::takeMemoryChanged()
{
    return false;
}

void EcuSimulation::readMemory(std::uint32_t, std::uint16_t, std::uint8_t* out, std::size_t size)
{
    std::fill(out, out + size, std::uint8_t(0));
}

void EcuSimulation::writeMemory(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t) {}

void EcuSimulation::writeMemoryMasked(std::uint32_t, std::uint16_t, std::uint32_t, std::uint64_t,
                                      std::uint64_t)
{}

void EcuSimulation::clearMemory() {}
void EcuSimulation::updateRegionChecksums() {}
