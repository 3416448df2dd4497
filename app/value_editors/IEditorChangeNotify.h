#pragma once
// IEditorChangeNotify: how an in-place editor tells its owner (a grid) that
// editing ended, accepted or cancelled. The owner then writes or drops the
// edit, closes the editor and takes the focus back. Main thread only.

namespace korr {

class IEditorChangeNotify
{
public:
    virtual ~IEditorChangeNotify() = default;
    // False: the edit was accepted; true: cancelled.
    virtual void editorFinished(bool cancelled) = 0;
};

} // namespace korr
