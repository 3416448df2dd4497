#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SeqItemCan.h"
#include "app/sequencer/SeqItemSerial.h"
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korr::CanPortID;
using korr::String;
using korr::Variant;
using txcore::CanBaudPropertyPolicy;
using txcore::SeqItemCanCmd;
using txcore::SeqItemCanOpen;
using txcore::SeqItemSerialOpen;

namespace {

// Adapters that the test says are present.
struct ListedPorts : txcore::SeqPortServices
{
    std::vector<CanPortID> ports;
    std::vector<CanPortID> canPorts() override { return ports; }
};

std::string stored(txcore::SeqItem& step)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement test(L"test", archive);
        step.serializeProperties(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text.toUtf8();
}

void load(txcore::SeqItem& step, const std::string& xml)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(String::fromUtf8(xml));
    korr::ArchiveElement test(L"test", archive);
    ASSERT_TRUE(test.entered());
    step.serializeProperties(archive);
}

korr::Property* byKey(const korr::PropertyNode& from, const char* key)
{
    for (const auto& child : from.children) {
        if (korr::Property* p = child->property.get(); p && p->id() == String(key))
            return p;
        if (korr::Property* p = byKey(*child, key))
            return p;
    }
    return nullptr;
}

korr::Property* byKey(const korr::PropertyModel& page, const char* key)
{
    return byKey(*page.root(), key);
}

template <class E>
std::vector<std::string> editorOrder()
{
    std::vector<std::string> texts;
    for (const auto& [text, value] : korr::EnumRegistry<E>::instance().sortedEntries())
        texts.push_back(text.toUtf8());
    return texts;
}

} // namespace

TEST(SeqPortCaptionTest, CaptionsIgnoreCaseAndUnknownOnesFallBack)
{
    using Base = korr::SerialPortBase;
    const korr::EnumLocalPolicy<Base::Parity> parity;
    const korr::EnumLocalPolicy<Base::DataBits> bits;
    const korr::EnumLocalPolicy<korr::CanMsgType> type;
    Base::Parity p{};
    EXPECT_TRUE(parity.fromText(String("even"), p));
    EXPECT_EQ(p, Base::ParityEven);
    parity.fromText(String("Mark"), p);
    EXPECT_EQ(p, Base::ParityNone);
    Base::DataBits b{};
    bits.fromText(String("9"), b);
    EXPECT_EQ(b, Base::DataBits8);
    bits.fromText(String("5"), b);
    EXPECT_EQ(b, Base::DataBits5);
    korr::CanMsgType t{};
    type.fromText(String("status"), t);
    EXPECT_EQ(static_cast<int>(t), 128);
    EXPECT_EQ(type.toText(korr::CanMsgRemote), String("RTR"));
    EXPECT_EQ(parity.toText(Base::ParityMark), String());
    EXPECT_TRUE(parity.isDefault(Base::ParityNone));
    EXPECT_FALSE(parity.isDefault(Base::ParityOdd));

    EXPECT_EQ(editorOrder<Base::Parity>(), (std::vector<std::string>{"Even", "None", "Odd"}));
    EXPECT_EQ(editorOrder<Base::DataBits>(), (std::vector<std::string>{"5", "6", "7", "8"}));
    EXPECT_EQ(editorOrder<Base::StopBits>(), (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(editorOrder<Base::FlowControl>(),
              (std::vector<std::string>{"Hardware", "None", "Software"}));
    EXPECT_EQ(editorOrder<korr::CanMsgType>(),
              (std::vector<std::string>{"Extended", "RTR", "Standard", "Status"}));
}

TEST(SeqPortCaptionTest, FallbackValuesAreNotStored)
{
    seqtest::Sequence s;
    SeqItemCanCmd cmd(&s.model);
    EXPECT_EQ(stored(cmd).find("can_msgtype"), std::string::npos);
    cmd.setRxType(korr::CanMsgRemote);
    const std::string xml = stored(cmd);
    EXPECT_NE(xml.find("<can_msgtype_rx value=\"RTR\""), std::string::npos) << xml;

    SeqItemCanCmd back(&s.model);
    load(back, xml);
    EXPECT_EQ(back.rxType(), korr::CanMsgRemote);
    EXPECT_EQ(back.txType(), korr::CanMsgStandard);

    SeqItemSerialOpen open(&s.model);
    load(open, "<test><properties><settings><parity value=\"even\"/><databits value=\"9\"/>"
               "</settings></properties></test>");
    EXPECT_EQ(open.parity(), korr::SerialPortBase::ParityEven);
    EXPECT_EQ(open.dataBits(), korr::SerialPortBase::DataBits8);
}

TEST(SeqPortBitRateTest, CaptionsAndTheNearestShownRate)
{
    const CanBaudPropertyPolicy policy;
    ASSERT_EQ(policy.rates().size(), 16u);
    struct Case
    {
        std::uint32_t rate;
        const char* text;
    };
    for (const Case& c : {Case{83000, "83 kBit/s"}, Case{83333, "83.333 kBit/s"}, Case{82000, ""},
                          Case{1000000, "1 MBit/s"}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(policy.toText(c.rate), String(c.text));
    }
    std::uint32_t rate = 1;
    policy.fromText(String("500 kBit/s"), rate);
    EXPECT_EQ(rate, 500000u);
    policy.fromText(String("500k"), rate);
    EXPECT_EQ(rate, 0u);

    // The page shows the nearest listed rate; the value stays until chosen.
    korr::testing::FakeEditorFactory editors;
    seqtest::Sequence s;
    SeqItemCanOpen open(&s.model);
    open.setBitRate(82000);
    korr::PropertyModel page;
    open.defineProperties(page);
    korr::Property* baud = byKey(page, "baud");
    ASSERT_NE(baud, nullptr);
    wxWindow* editor = baud->createEditorWith(nullptr);
    auto* combo = editors.control<korr::testing::FakeComboBox>(editor);
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->current, 0);
    EXPECT_EQ(combo->texts[static_cast<std::size_t>(combo->current)], String("83 kBit/s"));
    EXPECT_EQ(open.bitRate(), 82000u);

    // An unlisted rate is stored empty and reads back as 0.
    const std::string xml = stored(open);
    EXPECT_NE(xml.find("<baud value=\"\""), std::string::npos) << xml;
    SeqItemCanOpen back(&s.model);
    load(back, xml);
    EXPECT_EQ(back.bitRate(), 0u);

    combo->selected.emit(0);
    EXPECT_EQ(open.bitRate(), 5000u);
    editors.destroyEditor(editor);
}

TEST(SeqPortIdentityTest, StoredFormAndTheOlderNameForm)
{
    seqtest::Sequence s;
    ListedPorts present;
    present.ports = {{String("PCAN-USB 1"), korr::PortPCAN, 0x51},
                     {String("CAN over UDP"), korr::PortZCanUdp, 0}};
    s.env.setPortServices(&present);

    EXPECT_EQ((CanPortID{String("a"), 6, 1}), (CanPortID{String("b"), 6, 1}));
    EXPECT_FALSE((CanPortID{String("a"), 6, 1}) == (CanPortID{String("a"), 6, 2}));

    SeqItemCanOpen open(&s.model);
    open.setPort({String("Kvaser Leaf"), korr::PortKvaserCAN, 2});
    const std::string xml = stored(open);
    EXPECT_NE(xml.find("<port name=\"Kvaser Leaf\" type=\"KvaserCAN\" dev=\"2\""),
              std::string::npos)
        << xml;
    SeqItemCanOpen back(&s.model);
    load(back, xml);
    EXPECT_EQ(back.port().name, String("Kvaser Leaf"));
    EXPECT_EQ(back.port().type, korr::PortKvaserCAN);
    EXPECT_EQ(back.port().id, 2);

    struct Case
    {
        const char* properties;
        int type;
        std::int64_t dev;
    };
    const Case cases[] = {
        {"<port_name value=\"PCAN-USB 1\"/>", korr::PortPCAN, 0x51},
        {"<port_name value=\"PCAN-USB 9\"/>", korr::PortNone, -1},
        {"<port_name value=\"\"/>", korr::PortNone, -1},
        {"<port_name><port name=\"x\" type=\"NoSuchType\" dev=\"3\"/></port_name>", korr::PortNone,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        SeqItemCanOpen older(&s.model);
        older.setPort({String("before"), korr::PortVectorCAN, 7});
        load(older, std::string("<test><properties><port>") + c.properties +
                        "</port></properties></test>");
        EXPECT_EQ(older.port().type, c.type);
        EXPECT_EQ(older.port().id, c.dev);
    }

    korr::PropertyModel page;
    open.defineProperties(page);
    korr::Property* port = byKey(page, "port_name");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->valueText(), String("Kvaser Leaf"));
    try {
        port->setValueText(String("PCAN-USB 1"));
        ADD_FAILURE() << "set from text";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), String("CanPortPropertyPolicy::setStringValue Not expected"));
    }
    const Variant v = port->value();
    ASSERT_TRUE(v.isString());
    SeqItemCanOpen other(&s.model);
    korr::PropertyModel otherPage;
    other.defineProperties(otherPage);
    byKey(otherPage, "port_name")->setValue(v);
    EXPECT_EQ(other.port().type, korr::PortKvaserCAN);
    EXPECT_EQ(other.port().id, 2);
    s.env.setPortServices(nullptr);
}
