#pragma once
// Programming the site the engine runs on: a key-mode step asks to change a
// table or map by a number of raw steps or by an amount in engineering
// units, and the change lands on the cell at the current operating point.
//
// The transaction ("Programming Site Change") reads the live raw values of
// the object's two axis channels from the ECU (a value the ECU's image
// holds, that is one inside a calibration region, is taken from the image),
// then the object's own memory when the image does not hold it, finds the
// operating point on each axis, and writes the changed value into that
// cell through the object and the ECU as calibration holder, which records
// the undoable write and sends the bytes on line.
//
// It refuses, completing with 17 and a message at level 3, when the point
// on an axis is farther than a quarter of a site from the nearest one or
// cannot be found at all (an axis without a live channel value); an object
// without a second axis (a table) counts as on site 0 of it. A locked site
// is reported at level 3 and left alone (completion 0). Without an object
// or off line, or when the object has gone during the reads, it completes
// with 0x10000000; a read that cannot be queued completes with 15, a
// failed read with its code.
//
// Main thread only, like every transaction.
#include "app/calmodel/IMetaObjectModel.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>

namespace vellora {
class EcuObject;
class ICalibration;
class IEcuMediator;
class MetaObject;
} // namespace vellora

namespace korr {

class IMetaObjectModel;
class ISession;

class EcuProgramEcuObjectChange : public vellora::EcuTransaction
{
public:
    // The completion of a transaction without object or off line.
    static constexpr vellora::EcuError kNotOnline = 0x10000000;
    // The completion when the operating point is not close enough to a site.
    static constexpr vellora::EcuError kNotOnSite = 17;

    // What a kind of site programming reports.
    struct Texts
    {
        const char* notCloseX;
        const char* notCloseY;
        const char* locked;
        // The completion after a locked site.
        vellora::EcuError lockedCode;
    };

    // `model` is the session's model of the object (or null); `steps`: the
    // delta is a number of raw steps, else an amount in engineering units.
    EcuProgramEcuObjectChange(vellora::MetaObject* object, IMetaObjectModel* model, bool steps,
                              double delta);
    ~EcuProgramEcuObjectChange() override;

    bool run() override;

protected:
    EcuProgramEcuObjectChange(const String& title, const Texts& texts, vellora::MetaObject* object,
                              IMetaObjectModel* model);
    // Changes the object's site, found on the operating point and not
    // locked; `current` is its raw value. The completion code.
    virtual vellora::EcuError changeSite(vellora::MetaObject& object,
                                         const vellora::SiteIndex& site,
                                         const vellora::Var& current,
                                         vellora::ICalibration* holder);

private:
    // Reads the input channel of axis `axis` (0, then 1), then goes on.
    void readChannel(int axis);
    void readObject();
    void programSite();
    // A read of the object's memory through the ECU; `done` gets the bytes.
    template <class Done>
    bool readFromEcu(vellora::EcuObject& object, Done&& done);
    // Whether the ECU's image holds the object's memory.
    bool imageHolds(const vellora::MetaObject& object) const;

    // The object and its channels may go with their definition while a
    // read is under way: held through guarded pointers.
    GuardedPtr<vellora::MetaObject> object_;
    GuardedPtr<IMetaObjectModel> model_;
    const Texts texts_;
    double delta_ = 0.0;
    bool steps_ = false;
    // The live raw values of the two axis channels; zero until read.
    std::array<vellora::Var, 2> channelRaw_;
    std::array<GuardedPtr<vellora::MetaObject>, 2> channels_{};
};

// The key-mode entry: runs the transaction at once on the mediator, for the
// session's model of the object. Without a mediator "Invalid ECU.", without
// a session "Invalid Session" is reported (through the exception reporter)
// and nothing runs. Answers whether the transaction was handed over.
bool programSiteChange(vellora::IEcuMediator* mediator, ISession* session,
                       vellora::MetaObject* object, bool steps, double delta);

} // namespace korr
