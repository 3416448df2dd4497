// Reads untrusted bytes as the UTF-8 script of a math channel the user
// types and checks it as the math channel dialog does, with and without
// math information: every error lies inside the text, carries a message,
// and a text with errors is never reported as checked.
#include "analysis/logs/MathInfo.h"
#include "app/analysis_views/MathChannelEdit.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const korr::String script = korr::String::fromUtf8(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const auto units = static_cast<std::int32_t>(script.toUtf16().size());
    static const lumo::MathInfoPtr info(new lumo::MathInfo());
    for (const lumo::MathInfoPtr& with : {lumo::MathInfoPtr(), info}) {
        for (const lumo::MathStatus& error : lumo::checkMathScript(script, with)) {
            if (error.ok || error.message.empty())
                std::abort();
            if (error.position < 0 || error.position > units || error.length < 0)
                std::abort();
        }
    }
    return 0;
}
