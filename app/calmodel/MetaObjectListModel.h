#pragma once
// A list of calibration objects over a vector of object pointers (not
// owned), made for a definition (guarded). The session's model manager keeps
// one, titled "User", that holds exactly its user objects, and edits its
// vector itself (objects()), announcing the rows it changes. Main thread
// only.
#include "app/calmodel/AbstractMetaObjectListModel.h"

#include <vector>

namespace vellora {
class Vdf;
}

namespace korr {

class MetaObjectListModel : public AbstractMetaObjectListModel
{
public:
    explicit MetaObjectListModel(vellora::Vdf* definition = nullptr);
    ~MetaObjectListModel() override;

    // The first object whose name equals the text, else null.
    vellora::MetaObject* findByName(const String& name) const;
    vellora::Vdf* definition() const { return definition_.get(); }

    vellora::MetaObject* objectAt(int index) const override;
    int objectCount() const override { return int(objects_.size()); }
    int indexOfName(const String& name) const override;
    int indexOf(const vellora::MetaObject* object) const override;

    const std::vector<vellora::MetaObject*>& objects() const { return objects_; }
    // The vector to edit; the row tables are rebuilt on next use.
    std::vector<vellora::MetaObject*>& editObjects()
    {
        invalidateRows();
        return objects_;
    }

private:
    std::vector<vellora::MetaObject*> objects_;
    GuardedPtr<vellora::Vdf> definition_;
};

} // namespace korr
