#include "platform/resources/EmbeddedData.h"

#include <map>
#include <mutex>
#include <string>

namespace korr::platform {
namespace {

struct Store
{
    std::mutex lock;
    std::map<std::string, const EmbeddedData*, std::less<>> blocks;
};

// Built on first use, so registrations from static initialisers of any
// translation unit find it ready.
Store& store()
{
    static Store instance;
    return instance;
}

} // namespace

bool registerEmbeddedData(const EmbeddedData* blocks, std::size_t count)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    for (std::size_t i = 0; i < count; ++i)
        s.blocks[blocks[i].name] = &blocks[i];
    return true;
}

const EmbeddedData* findEmbeddedData(std::string_view name)
{
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.blocks.find(name);
    return it == s.blocks.end() ? nullptr : it->second;
}

} // namespace korr::platform
