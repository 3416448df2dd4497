// The serial data logger's setup read from any file image: what the reader
// refuses raises korr::Exception; a setup it gives holds no more sources,
// parameters a source or name characters than its bounds allow; its
// parameters give a text for any raw value (a scaling or table from the
// file that gives no finite number included).
#include "app/telemetry_logger/LoggerSetup.h"
#include "app/telemetry_logger/Source.h"

#include "core/foundation/base/Exception.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::shared_ptr<const korr::sdlm::Setup> setup;
    try {
        setup = korr::sdlm::loadSetup(Zephrin5::Location::memory(data, size));
    } catch (const korr::Exception&) {
        return 0;
    }
    if (!setup || setup->sources.size() > korr::sdlm::kMaxSources)
        std::abort();
    for (const auto& source : setup->sources) {
        if (!source || source->params.size() > korr::sdlm::kMaxParamsPerSource ||
            source->name.size() > korr::sdlm::kMaxNameLength)
            std::abort();
        for (const auto& param : source->params)
            if (!param || param->name.size() > korr::sdlm::kMaxNameLength)
                std::abort();
        korr::sdlm::Source live(source);
        vellora::DataListenerRecord record;
        record.data = data;
        record.size = std::uint32_t(size < source->size ? size : source->size);
        if (record.size == 0)
            continue;
        live.onData(record, 0, 0);
        for (const auto& param : live.params())
            (void)param->text();
    }
    return 0;
}
