#pragma once
// SimState: the request state of the simulated ECU (EcuSimulation::State),
// which decides what a pass of its state loop does: decode and answer the
// next request, or go on with the block transfer a special request started.
// The numbers are the ones the state loop has always used; any other value
// gives one error reply and returns the loop to Idle.
enum class SimState : int
{
    Idle = 0,
    ReceiveCalibration = 1,
    ReceiveFirmware = 2,
    SendCalibration = 3,
    SendRawLog = 4,
    SendBootloader = 5,
    SendFirmware = 6,
};
