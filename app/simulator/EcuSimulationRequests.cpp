// Request handling of the simulated ECU. (Placeholder bodies until the
// request handling lands.)
#include "app/simulator/EcuSimulation.h"

const std::uint8_t EcuSimulation::kIspEnableValue = 0x01;

// Any request gets the error reply and a true result, whatever it holds; dispatchSpecial(),
// answerLogCodes() and handleBlob() are not consulted.
bool EcuSimulation::handleRequest(SimRequest&)
{
    errorReply();
    return true;
}
bool EcuSimulation::dispatchSpecial(SimRequest&)
{
    return false;
}
bool EcuSimulation::answerLogCodes(SimRequest&, unsigned)
{
    return false;
}
bool EcuSimulation::handleBlob(SimRequest&)
{
    return false;
}
// Goes straight to kIdle without writing to the memory image.
void EcuSimulation::receiveCalibration()
{
    setState(kIdle);
}
void EcuSimulation::receiveFirmware()
{
    setState(kIdle);
}
void EcuSimulation::sendCalibration()
{
    setState(kIdle);
}
void EcuSimulation::sendRawLog()
{
    setState(kIdle);
}
void EcuSimulation::sendBootloader()
{
    setState(kIdle);
}
void EcuSimulation::sendFirmware()
{
    setState(kIdle);
}
void EcuSimulation::sendFile(const korr::String&)
{
    setState(kIdle);
}
// An empty block list ends in kIdle just as a full one does.
void EcuSimulation::sendBlocks(const std::vector<std::uint8_t>&)
{
    setState(kIdle);
}
