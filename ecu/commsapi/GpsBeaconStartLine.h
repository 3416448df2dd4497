#pragma once
// vellora::GpsBeaconStartLine: the start and finish line an Ethernet ECU
// watches for with its GPS, all in radians. A request of kind 38 carries it
// as its data: the five doubles in this order, in the machine's byte order
// (40 bytes). Plain value type.
#include <cstdint>
#include <cstring>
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
        std::memcpy(out, values, kBytes);
    }
    static GpsBeaconStartLine fromBytes(const std::uint8_t* bytes)
    {
        double v[5];
        std::memcpy(v, bytes, kBytes);
        return GpsBeaconStartLine{v[0], v[1], v[2], v[3], v[4]};
    }
};

} // namespace vellora
