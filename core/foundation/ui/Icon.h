#pragma once
// An icon: a shared source of its bitmaps and the icon's resource name.
//
// This part needs no GUI library, so values that carry icons (korr::Variant)
// can hold one in the core libraries; the drawing side of icons and their
// sources belongs to the GUI toolkit.
#include "core/foundation/base/String.h"

#include <memory>
#include <utility>

namespace korr::ui {

// Gives the bitmaps of icons (resources, SVG paths, ...); shared by every icon
// that shows it.
class IconSource
{
public:
    virtual ~IconSource() = default;
};

class Icon
{
public:
    Icon() = default;
    Icon(std::shared_ptr<IconSource> source, String name)
        : source_(std::move(source)), name_(std::move(name))
    {}

    const std::shared_ptr<IconSource>& source() const { return source_; }
    const String& name() const { return name_; }
    // An icon without a source shows nothing.
    bool isEmpty() const { return !source_; }

private:
    std::shared_ptr<IconSource> source_;
    String name_;
};

} // namespace korr::ui
