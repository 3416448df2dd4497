#pragma once
// vellora::GpsBeaconStartLine: the start and finish line an Ethernet ECU
// watches for with its GPS, all in radians. A request of kind 38 carries it
// as its data: the five doubles in this order, each as its IEEE 754 bits,
// least significant byte first (40 bytes). Plain value type.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellora {

struct GpsBeaconStartLine
{
    double startLongitude = 0;
    double startLatitude = 0;
    double endLongitude = 0;
    double endLatitude = 0;
    double heading = 0;

    static constexpr std::size_t kBytes = 5 * sizeof(double);

    void toBytes(std::uint8_t* out) const
    {
        const double values[5] = {startLongitude, startLatitude, endLongitude, endLatitude,
                                  heading};
        for (const double value : values) {
            const auto bits = std::bit_cast<std::uint64_t>(value);
            for (int i = 0; i < 8; ++i)
                *out++ = std::uint8_t(bits >> (8 * i));
        }
    }
    static GpsBeaconStartLine fromBytes(const std::uint8_t* bytes)
    {
        double v[5];
        for (double& value : v) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= std::uint64_t(*bytes++) << (8 * i);
            value = std::bit_cast<double>(bits);
        }
        return GpsBeaconStartLine{v[0], v[1], v[2], v[3], v[4]};
    }
};

} // namespace vellora
