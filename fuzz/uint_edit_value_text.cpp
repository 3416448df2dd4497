// Arbitrary bytes as the text typed into an unsigned integer edit (and, read
// as a double, a dragged position and a new value). Nothing crashes; a text
// is taken only when it is all decimal digits that fit 32 bits, and then the
// value is that number and its text reads back the same; other texts change
// nothing; steps stay within the range.
#include "app/object_views/UIntEditValue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    korr::RCPtr<korr::UIntEditValue> value(new korr::UIntEditValue(3, 1000));
    value->setValue(7);
    const korr::String text = korr::String::fromUtf8(bytes);
    value->setText(text);
    const std::string typed = text.trimmed().toStdString();
    bool digits = !typed.empty();
    for (const char c : typed)
        digits = digits && c >= '0' && c <= '9';
    if (!digits)
        require(value->rawValue() == 7);
    else if (value->rawValue() != 7)
        require(std::stoull(typed) == value->rawValue());
    require(korr::String(std::to_string(value->rawValue())) == value->text());

    if (size >= 8) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        value->setPosition(d);
        value->setValue(d);
        value->step(static_cast<int>(data[0]) - 128);
        require(value->rawValue() >= 3 && value->rawValue() <= 1000);
    }
    return 0;
}
