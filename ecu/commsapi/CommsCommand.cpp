/*
 * Fills a command in place, either with its defaults or for one data reference; both ways drop the
 * extra value and the data, so data must be added after set.
 */
#include "ecu/commsapi/CommsCommand.h"

namespace vellora {

void CommsCommand::reset()
{
    address = 0;
    size = 1;
    page = 0;
    code = commscode::kNone;
    option = 1;
    flags = kBatchable;
    extra.reset();
    data.clear();
}

void CommsCommand::set(const EcuDataRef& ref, std::uint16_t commandCode, std::uint8_t commandOption,
                       bool batchable)
{
    address = ref.address;
    size = ref.size;
    page = ref.page;
    code = commandCode;
    option = commandOption;
    flags = batchable ? kBatchable : 0;
    extra.reset();
    data.clear();
}

} // namespace vellora
