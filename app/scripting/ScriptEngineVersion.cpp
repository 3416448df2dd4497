#include "app/scripting/ScriptEngineVersion.h"

#include <v8.h>

namespace txcore {

korr::String scriptEngineVersion()
{
    return korr::String::fromUtf8(v8::V8::GetVersion());
}

} // namespace txcore
