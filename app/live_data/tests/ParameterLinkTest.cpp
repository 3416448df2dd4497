#include "app/live_data/ParameterLink.h"

#include "core/models/model/Model.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using txcore::ParameterLink;
using vellora::DataListenerCallback;
using vellora::DataListenerRecord;

namespace {

class Holder : public txcore::IParameterLinkHolder
{
public:
    vellora::Ecu* linkEcu() const override { return ecu; }
    vellora::Vdf* linkDefinition() const override { return definition; }
    vellora::ICalibration* linkCalibration() const override { return nullptr; }

    vellora::Ecu* ecu = nullptr;
    vellora::Vdf* definition = nullptr;
};

// Counts the registry's changes: every add and every remove.
class Changes : public vellora::DataListenerObserver
{
public:
    void attachDataListeners(vellora::DataListenerRegistry*) override {}
    void dataListenersChanged() override { ++count; }
    int count = 0;
};

struct Receiver
{
    void onData(const DataListenerRecord&, std::uint32_t, std::uint32_t) {}
    void onOther(const DataListenerRecord&, std::uint32_t, std::uint32_t) {}
};

// An ECU with a loaded definition of two parameters, the holder that hands
// both over, and a link bound to it.
struct Bench
{
    Bench()
    {
        for (auto [name, address] : {std::pair{"RPM", 0x100u}, {"MAP", 0x200u}}) {
            vellora::Parameter* p = vdf->createParameter();
            p->setName(korr::String(name));
            p->setAddress(address, 2);
            p->setDataType(7);
        }
        ecu.setDefinition(vdf.get());
        holder.ecu = &ecu;
        holder.definition = vdf.get();
        ecu.commsApi().addObserver(&changes);
    }
    ~Bench() { ecu.commsApi().removeObserver(&changes); }

    bool covered(std::uint32_t address) const
    {
        return ecu.commsApi().dataListeners().isCovered(address, 2, 0);
    }

    std::shared_ptr<vellora::Vdf> vdf = std::make_shared<vellora::Vdf>();
    vellora::Ecu ecu{nullptr};
    Holder holder;
    Changes changes;
    Receiver receiver;
    DataListenerCallback onData = DataListenerCallback::of<Receiver, &Receiver::onData>(&receiver);
    DataListenerCallback onOther =
        DataListenerCallback::of<Receiver, &Receiver::onOther>(&receiver);
};

} // namespace

TEST(ParameterLink, FindsItsParameterByNameInTheHoldersDefinition)
{
    Bench b;
    ParameterLink link;
    link.setReference(L"RPM");
    EXPECT_FALSE(link.resolve()); // no holder: nothing found, unresolved
    EXPECT_FALSE(link.isResolved());
    EXPECT_TRUE(link.setHolder(&b.holder));
    ASSERT_NE(link.parameter(), nullptr);
    EXPECT_EQ(link.parameter()->name(), korr::String(L"RPM"));
    EXPECT_FALSE(link.resolve()); // found again: unchanged

    // A definition without it: gone, though the search was made.
    vellora::Vdf other;
    b.holder.definition = &other;
    EXPECT_TRUE(link.resolve());
    EXPECT_EQ(link.parameter(), nullptr);
    EXPECT_TRUE(link.isResolved());

    // An empty name finds nothing and gives no text.
    b.holder.definition = b.vdf.get();
    ParameterLink unnamed;
    EXPECT_FALSE(unnamed.setHolder(&b.holder));
    EXPECT_EQ(unnamed.parameter(), nullptr);
    EXPECT_TRUE(unnamed.isResolved());
    EXPECT_EQ(unnamed.valueText(vellora::Var::ofInt32(5)), korr::String());
}

TEST(ParameterLink, AssignAndSetParameterFollowTheHolder)
{
    Bench b;
    ParameterLink link;
    link.setHolder(&b.holder);
    vellora::Parameter* map = b.vdf->findParameter(L"MAP");
    EXPECT_TRUE(link.setParameter(map));
    EXPECT_EQ(link.reference()[0], korr::String(L"MAP"));
    EXPECT_EQ(link.parameter(), map);

    ParameterLink copy;
    EXPECT_FALSE(copy.assign(link)); // no holder: the copy finds nothing
    EXPECT_EQ(copy.reference()[0], korr::String(L"MAP"));
    EXPECT_EQ(copy.parameter(), nullptr);
    copy.setHolder(&b.holder);
    EXPECT_EQ(copy.parameter(), map);

    // None: the reference empties.
    EXPECT_TRUE(link.setParameter(nullptr));
    EXPECT_EQ(link.reference()[0], korr::String());
    EXPECT_FALSE(link.isResolved());
}

TEST(ParameterLink, ListeningRegistersOnceAndOnlyAgainOnAChange)
{
    Bench b;
    ParameterLink link;
    link.setReference(L"RPM");
    link.setHolder(&b.holder);
    link.listen(b.onData);
    EXPECT_TRUE(b.covered(0x100));
    EXPECT_EQ(b.changes.count, 1);
    link.listen(b.onData); // same callback, same range: stays
    EXPECT_EQ(b.changes.count, 1);

    // Another callback: once removed, once added.
    link.listen(b.onOther);
    EXPECT_EQ(b.changes.count, 3);
    // The same callback at a rate: the rate and mode are new.
    link.listen(b.onOther, 5);
    EXPECT_EQ(b.changes.count, 5);
    EXPECT_EQ(link.listener().requestClass, 5u);
    EXPECT_EQ(link.listener().serial, ParameterLink::kListenMode);
    link.listen(b.onOther, 5);
    EXPECT_EQ(b.changes.count, 5);

    // Another parameter: its range.
    link.setReference(L"MAP");
    link.resolve();
    link.listen(b.onOther);
    EXPECT_FALSE(b.covered(0x100));
    EXPECT_TRUE(b.covered(0x200));

    // The parameter gone: the registration ends.
    link.setReference(L"nothing");
    link.resolve();
    link.listen(b.onOther);
    EXPECT_FALSE(b.covered(0x200));
    EXPECT_FALSE(link.isListening());
}

TEST(ParameterLink, ARateSetWithoutDefinitionServesTheNextListen)
{
    Bench b;
    ParameterLink link;
    link.setReference(L"RPM");
    link.setHolder(&b.holder);
    b.ecu.setDefinition(nullptr);
    link.setRate(7);
    link.listen(b.onData); // no definition loaded: nothing
    EXPECT_EQ(b.changes.count, 0);
    b.ecu.setDefinition(b.vdf.get());
    link.listen(b.onData, 7);
    EXPECT_EQ(b.changes.count, 1);
    EXPECT_EQ(link.rate(), 7u);

    // A live registration moves to a new rate.
    link.setRate(2);
    EXPECT_EQ(b.changes.count, 3);
    std::vector<vellora::DataReadRequest> requests;
    vellora::DataRequestListBuilder constraints;
    constraints.sizeLimit = 64;
    b.ecu.commsApi().dataListeners().buildRequests(requests, constraints);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestClass, 2u);
    link.setRate(2);
    EXPECT_EQ(b.changes.count, 3);
}

TEST(ParameterLink, ALinkEndsItsRegistrationAndOutlivesItsHolder)
{
    Bench b;
    {
        ParameterLink link;
        link.setReference(L"RPM");
        link.setHolder(&b.holder);
        link.listen(b.onData);
        EXPECT_TRUE(b.covered(0x100));
    }
    EXPECT_FALSE(b.covered(0x100));

    ParameterLink link;
    link.setReference(L"RPM");
    {
        Holder gone;
        gone.ecu = &b.ecu;
        gone.definition = b.vdf.get();
        link.setHolder(&gone);
        EXPECT_EQ(link.holderEcu(), &b.ecu);
    }
    EXPECT_EQ(link.holderEcu(), nullptr);
    EXPECT_EQ(link.valueText(vellora::Var::ofInt32(5)), korr::String());
    EXPECT_TRUE(link.value().isUndefined());
    ASSERT_NE(link.parameterModel(), nullptr);
    EXPECT_EQ(link.parameterModel(), ParameterLink().parameterModel());
}

TEST(ParameterLink, ALinkOutlivesTheEcuItListensTo)
{
    Bench b;
    auto ecu = std::make_unique<vellora::Ecu>(nullptr);
    ecu->setDefinition(b.vdf.get());
    b.holder.ecu = ecu.get();
    ParameterLink link;
    link.setReference(L"RPM");
    link.setHolder(&b.holder);
    link.listen(b.onData);
    ASSERT_TRUE(ecu->commsApi().dataListeners().isCovered(0x100, 2, 0));
    ecu.reset();
    b.holder.ecu = nullptr;
    // Unbound: nothing registers, the rate is only kept, and ending the
    // registration and the link touch no ECU.
    link.listen(b.onData, 4);
    link.setRate(6);
    EXPECT_EQ(link.rate(), 6u);
    EXPECT_EQ(link.holderEcu(), nullptr);
    link.stopListening();
    EXPECT_FALSE(link.isListening());
    // A new holder's ECU serves the next listen.
    b.holder.ecu = &b.ecu;
    link.setHolder(&b.holder);
    link.listen(b.onData);
    EXPECT_TRUE(b.covered(0x100));
}
