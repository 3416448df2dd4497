// Arbitrary bytes as a HID report descriptor, as a device hands it over. The
// parser either refuses it or gives report lengths within the kernel's limit.
#include "platform/hid/ReportDescriptor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::platform::hid;
    ReportLengths lengths;
    if (parseReportDescriptor(data, size, lengths)) {
        for (std::uint32_t length : {lengths.input, lengths.output, lengths.feature})
            if (length > kMaxReportBytes + 1)
                std::abort();
    }
    return 0;
}
