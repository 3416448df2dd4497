#pragma once
// The raw sample conversion of a sensor written out step by step, one
// sample at a time, every setting tested for every sample: the plain form
// that the sensor's specialised block loops (LogSensorInfoMixin::
// convertBlock) must equal bit for bit. The tests compare the two over every
// sample kind, byte order, byte selection, mask, lookup table and scaling
// form; the benchmark measures the loops beside it.
namespace lumo {
class LogSensorInfoMixin;
class SampleBlock;
} // namespace lumo

namespace lumo::test {

void convertBlockStepByStep(const LogSensorInfoMixin& sensor, SampleBlock& block);

} // namespace lumo::test
