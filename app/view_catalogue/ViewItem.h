#pragma once
// The two entry kinds of the catalogue that make no view: ViewItem, the plain
// entry of headings and groups (the definition folder, "Tables", "Maps",
// ...), and ViewItemRoot, the invisible root that knows its catalogue
// model. Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"

namespace txcore {

class ViewItem : public AbstractViewItem
{
public:
    using AbstractViewItem::AbstractViewItem;
    ViewItemPtr clone() const override;

protected:
    ViewItem(const ViewItem& other) = default;
};

class ViewItemRoot : public AbstractViewItem
{
public:
    explicit ViewItemRoot(ViewItemModel* catalogue) : catalogue_(catalogue) {}
    // The root is never copied.
    ViewItemPtr clone() const override { return nullptr; }
    ViewItemModel* catalogue() const { return catalogue_; }

private:
    ViewItemModel* catalogue_;
};

} // namespace txcore
