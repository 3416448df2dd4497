/*
 * Copies a plain entry, its children included, through the copy constructor.
 */
#include "app/view_catalogue/ViewItem.h"

namespace txcore {

ViewItemPtr ViewItem::clone() const
{
    return ViewItemPtr(new ViewItem(*this));
}

} // namespace txcore
