#include "core/runtime/system/RegistrySubKeys.h"

#include "platform/errors/WinError.h"
#include "platform/registry/Registry.h"

namespace korr {

RegistrySubKeyIterator RegistrySubKeyIterator::first(registry::Handle handle)
{
    RegistrySubKeyIterator it(handle);
    std::uint32_t count = 0;
    std::uint32_t longest = 0;
    if (handle == 0 ||
        platform::regQueryInfoKey(handle, &count, &longest) != platform::ERROR_SUCCESS ||
        count == 0)
        return it;
    it.buffer_.resize(std::size_t(longest) + 1);
    it.index_ = 0;
    it.read();
    return it;
}

RegistrySubKeyIterator& RegistrySubKeyIterator::operator++()
{
    if (index_ != kEnded) {
        ++index_;
        read();
    }
    return *this;
}

void RegistrySubKeyIterator::read()
{
    auto length = static_cast<std::uint32_t>(buffer_.size());
    if (platform::regEnumKey(handle_, index_, buffer_.data(), &length) != platform::ERROR_SUCCESS) {
        end();
        return;
    }
    name_ = String(std::wstring(buffer_.data(), length));
}

void RegistrySubKeyIterator::end()
{
    index_ = kEnded;
    name_ = String();
    buffer_.clear();
}

} // namespace korr
