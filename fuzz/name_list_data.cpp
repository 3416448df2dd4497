// Arbitrary bytes as name-list clipboard or drop data in each of its
// formats: the first byte picks the format (private, text, Unicode text,
// another), the rest is the data. Reading never crashes, hangs or allocates
// beyond the input; the names read survive a copy through the private
// format unchanged.
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/NameListClipboardData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/debug.h>
#include <wx/init.h>

namespace {

using fuzzwx::require;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1u << 20)
        return 0;
    using korr::gui::wx::NameListClipboardData;
    NameListClipboardData names;
    wxDataFormat format;
    switch (data[0] % 4) {
    case 0:
        format = names.privateFormat();
        break;
    case 1:
        format = wxDataFormat(wxDF_TEXT);
        break;
    case 2:
        format = wxDataFormat(wxDF_UNICODETEXT);
        break;
    default:
        format = wxDataFormat(wxDF_BITMAP);
        break;
    }
    require(names.SetData(format, size - 1, data + 1));
    // Every name took at least the bytes of its length in the input.
    require(names.names().size() <= size);

    NameListClipboardData copy(names.names());
    std::string bytes(copy.GetDataSize(copy.privateFormat()), '\0');
    require(copy.GetDataHere(copy.privateFormat(), bytes.data()));
    NameListClipboardData back;
    require(back.SetData(back.privateFormat(), bytes.size(), bytes.data()));
    require(back.names() == names.names());
    return 0;
}
