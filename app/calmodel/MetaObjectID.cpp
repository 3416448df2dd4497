#include "app/calmodel/MetaObjectID.h"

#include <cwctype>

namespace korr::meta_object_id_detail {

bool sameTextIgnoringCase(const String& a, const String& b)
{
    if (a.length() != b.length())
        return false;
    for (std::size_t i = 0; i < a.length(); ++i)
        if (std::towlower(wint_t(a.wc_str()[i])) != std::towlower(wint_t(b.wc_str()[i])))
            return false;
    return true;
}

} // namespace korr::meta_object_id_detail

namespace korr {
namespace {
MetaObjectIdEditorOpener installedOpener = nullptr;
}

void setMetaObjectIdEditorOpener(MetaObjectIdEditorOpener opener)
{
    installedOpener = opener;
}

MetaObjectIdEditorOpener metaObjectIdEditorOpener()
{
    return installedOpener;
}

} // namespace korr
