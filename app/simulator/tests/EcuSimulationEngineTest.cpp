#include "app/simulator/EcuSimulation.h"

#include <gtest/gtest.h>

namespace {

TEST(EcuSimulationInstances, OnlyIndicesZeroAndOneExistAndStayTheSame)
{
    EXPECT_EQ(EcuSimulation::instance(2), nullptr);
    EXPECT_EQ(EcuSimulation::instance(-1), nullptr);
    EcuSimulation* serial = EcuSimulation::instance(0);
    EcuSimulation* ethernet = EcuSimulation::instance(1);
    ASSERT_NE(serial, nullptr);
    ASSERT_NE(ethernet, nullptr);
    EXPECT_NE(serial, ethernet);
    EXPECT_EQ(EcuSimulation::instance(0), serial);
    EXPECT_EQ(EcuSimulation::instance(1), ethernet);
    EXPECT_STREQ(serial->typeName(), "COM");
    EXPECT_STREQ(ethernet->typeName(), "Ethernet");
    EcuSimulation::shutdown();
    EXPECT_NE(EcuSimulation::instance(0), nullptr);
    EcuSimulation::shutdown();
}

TEST(EcuSimulationPort, FixedAnswersOfThePort)
{
    EcuSimulation simulation(0);
    EXPECT_EQ(simulation.open(), 5u);
    EXPECT_EQ(simulation.reopen(), 5u);
    EXPECT_EQ(simulation.close(), 0u);
    EXPECT_TRUE(simulation.isPresent());
    EXPECT_FALSE(simulation.isUsbDevice());
    EXPECT_TRUE(simulation.supportsBatching());
    EXPECT_FALSE(simulation.fastBlockTransfer());
    EXPECT_EQ(simulation.deviceValue(), 0);
    EXPECT_EQ(simulation.portKind(), 3);
    EXPECT_EQ(simulation.baudRate(), 38400u);
    EXPECT_EQ(simulation.timeout(), 150u);
    EXPECT_EQ(simulation.maxFrameSize(), 0u);
    simulation.setTimeout(90);
    EXPECT_EQ(simulation.timeout(), 90u);
}

} // namespace
