// Reads untrusted bytes as the values text of a calibration aspect item: the
// first three bytes give the sizes of up to three dimensions, the rest is
// the text. Reading stays within the dims; what reads writes back to a text
// that reads to the same values.
#include "ecu/calibration/CalibrationAspect.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    std::vector<std::uint32_t> sizes;
    for (std::size_t k = 0; k < 3; ++k)
        if (data[k] & 0x80)
            sizes.push_back(data[k] & 0x0F);
    vellora::CalibrationAspect::Item item;
    item.dims = vellora::Dimensions(sizes);
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
    item.parseValuesText(text);
    if (item.values.size() != item.dims.elementCount() || item.texts.size() != item.values.size())
        std::abort();
    vellora::CalibrationAspect::Item again;
    again.dims = item.dims;
    if (!again.parseValuesText(item.valuesText()) || again.texts != item.texts)
        std::abort();
    return 0;
}
