#pragma once
// korr::gui::wx::IDragSource: a window that offers data for a drag of the
// toolkit's own drag tracking. It offers none unless it overrides
// dataObject.
//
// Main thread only.
class wxDataObject;

namespace korr {
class String;
}

namespace korr::gui::wx {

class IDragSource
{
public:
    virtual ~IDragSource() = default;

    // The drag ended; `notTaken` when no window took the data.
    virtual void dragDone(bool /*notTaken*/) {}
    // The data the drag carries; null for none.
    virtual wxDataObject* dataObject() { return nullptr; }

    // True when dataObject is not null and offers, for reading, the
    // clipboard format registered under `name`.
    bool hasFormat(const String& name);
    bool offersFormat(const wchar_t* name);
};

} // namespace korr::gui::wx
