#pragma once
// korr::WindowFactory: window classes by name. A library registers a class
// under its name with a creation function that takes the parent window (from
// a registration function start-up calls, never a static initialiser); the
// panels that host such windows create them by name. Names compare exactly.
// A second registration of a name replaces the first. Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <map>
#include <vector>

class wxWindow;

namespace korr {

class WindowFactory
{
public:
    using Creator = std::function<wxWindow*(wxWindow* parent)>;

    static WindowFactory& instance();

    void registerClass(const String& name, Creator creator);
    bool isRegistered(const String& name) const;
    // A new window of the class under the parent; null for an unknown name.
    wxWindow* create(const String& name, wxWindow* parent) const;
    std::vector<String> names() const;

private:
    std::map<String, Creator> creators_;
};

} // namespace korr
