// Channel descriptions of PC logs: built from ECU objects, converting raw
// samples as the objects do, and their XML form.
#include "analysis/logs/QloChannelInfo.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/xml/Dom.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/EcuRaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace qlochannelinfotest {

using lumo::QloChannelInfo;
using lumo::QloChannelOutput;
using vellora::Var;
namespace VarType = vellora::VarType;

// The width and signedness repeat what the type number already implies, because the test passes
// them on separately through setAddress and kSigned. A new row must agree with itself on the
// three.
struct DataTypeCase
{
    std::uint32_t number; // the definition's data type number
    std::uint32_t bytes;
    bool isSigned;
};

// The unsigned sample type of a channel of `bytes` bytes.
std::uint32_t sampleType(std::uint32_t bytes)
{
    // Widths other than 1 and 2 fall through to UInt32, which fits the table since 4 is the only
    // other width there. An 8-byte row would need a case of its own.
    return bytes == 1 ? VarType::UInt8 : bytes == 2 ? VarType::UInt16 : VarType::UInt32;
}

// Sends the same raw word down two paths, the object's decodeRaw and realFromRaw and the output's
// toValue, and expects the same double. The object serves as the reference, so no expected values
// are written down here.
TEST(QloChannelOutput, ConvertsLikeTheEcuObjectOverMasksAndShifts)
{
    const DataTypeCase types[] = {
        {11, 1, false}, {10, 1, true}, {7, 2, false}, {9, 2, true}, {3, 4, false}, {5, 4, true},
    };
    // Zero means that no mask applies. The others cover low, middle and full fields as well as
    // masks with gaps, such as 0x81 and 0xF000000F.
    const std::uint64_t masks[] = {0,      0x0F,   0xF0,   0x81,       0x00FF,     0x0FF0,
                                   0x8001, 0xFFFF, 0x7FFF, 0x00FFFF00, 0xF000000F, 0xFFFFFFFF};
    // Both directions matter, as a positive shift moves the mask down and a negative one moves it
    // up. 8 and 12 reach past the width of a one-byte type.
    const int shifts[] = {-12, -8, -5, -1, 0, 1, 3, 4, 8, 12};
    struct Scaling
    {
        double m, c;
        bool reciprocal;
    };
    const Scaling scalings[] = {
        {1.0, 0.0, false}, {0.25, -3.5, false}, {-3.0, 7.0, false}, {100.0, 1.5, true}};

    vellora::Vdf vdf;
    // The fixed seed gives the same words on each run, so a raw value printed by a failure can be
    // reproduced.
    std::mt19937_64 random(45);
    int compared = 0;
    for (const DataTypeCase& type : types)
        for (std::uint64_t mask : masks) {
            // Ones over the type's width, for example 0xFFFF for 2 bytes. Shifting a 64-bit one by
            // 64 is undefined in C++, hence the separate branch for 8 bytes.
            const std::uint64_t typeBits =
                type.bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * type.bytes)) - 1;
            // A mask with bits outside the type is skipped. One-byte types keep 5 of the 12 masks,
            // two-byte types 9 and four-byte types 12.
            if (mask & ~typeBits)
                continue;
            for (int shift : shifts)
                for (const Scaling& scaling : scalings) {
                    vellora::Parameter* object = vdf.createParameter();
                    object->setDataType(type.number);
                    object->setAddress(0x100, type.bytes);
                    object->setFlag(vellora::EcuObject::kSigned, type.isSigned);
                    object->setMask(mask);
                    object->setBitShift(std::int16_t(shift));
                    object->setScale(Var::ofDouble(scaling.m));
                    object->setOffset(Var::ofDouble(scaling.c));
                    object->setReciprocal(scaling.reciprocal);
                    object->setFloatingPoint(true);
                    const QloChannelOutput output = QloChannelOutput::fromEcuObject(*object);

                    // The edges of the range come first: for 2 bytes 0, 0xFFFF, 0x7FFF, 0x8000 and
                    // 1. Read as signed, the middle three are -1, 32767 and -32768, where a wrong
                    // sign extension shows.
                    std::vector<std::uint64_t> words = {0, typeBits, typeBits >> 1,
                                                        (typeBits >> 1) + 1, 1};
                    for (int i = 0; i < 24; ++i)
                        words.push_back(random() & typeBits);
                    for (std::uint64_t word : words) {
                        // The word is laid out low byte first, so 0x1234 becomes 34 12. EcuRaw
                        // gets just the type's width, and the remaining bytes stay zero.
                        std::uint8_t bytes[8] = {};
                        for (unsigned i = 0; i < type.bytes; ++i)
                            bytes[i] = std::uint8_t(word >> (8 * i));
                        const Var real = object->realFromRaw(
                            object->decodeRaw(vellora::EcuRaw(bytes, type.bytes)));
                        // The sample is passed as an unsigned, zero-extended number even for
                        // signed types. The sign therefore has to come from the output's own
                        // isSigned and mask, not from the type of the Var.
                        const double value = output.toValue(Var(word, sampleType(type.bytes)));
                        // With no number to compare against, the word is left out of the count. An
                        // undefined result under one of the linear scalings is a failure.
                        if (real.isUndefined()) {
                            // The object's pole of a reciprocal scaling.
                            EXPECT_TRUE(scaling.reciprocal);
                            continue;
                        }
                        // The comparison is exact, without a tolerance, so toValue has to reach
                        // the very same double as the object. A NaN would fail as well, since it
                        // equals nothing. ASSERT ends the test at the first mismatch instead of
                        // reporting thousands.
                        ASSERT_EQ(value, real.toDouble())
                            << "type " << type.number << " mask " << mask << " shift " << shift
                            << " m " << scaling.m << " raw " << word;
                        ++compared;
                    }
                }
        }
    // Guards against a run that skips nearly everything and passes. The loops visit 52 type and
    // mask pairs, 10 shifts, 4 scalings and 29 words, 60320 in total, of which the three linear
    // scalings alone account for 45240.
    EXPECT_GT(compared, 10000);
}

// An output has no shift of its own: fromEcuObject moves the mask by the shift and puts the
// matching power of two into the scaling. Both directions are worked through with small numbers.
TEST(QloChannelOutput, ShiftFoldsIntoMaskAndScaling)
{
    vellora::Vdf vdf;
    vellora::Parameter* object = vdf.createParameter();
    object->setDataType(7);
    object->setAddress(0x100, 2);
    object->setMask(0xF0);
    object->setBitShift(4);
    QloChannelOutput output = QloChannelOutput::fromEcuObject(*object);
    // 0xF0 moved down by 4 gives 0x0F. The factor 16 that makes up for it sits in the scaling, so
    // a masked 3 becomes 48.
    EXPECT_EQ(output.bitmask, 0x0Fu);
    EXPECT_EQ(output.combinedScaling.evaluate(Var::ofUInt32(3)).toDouble(), 48.0);
    // toValue applies the mask before the scaling: 0xFFF3 & 0x0F is 3, and 3 times 16 is 48.
    // evaluate above skips the mask and takes the bare 3.
    EXPECT_EQ(output.toValue(Var::ofUInt32(0xFFF3)), 48.0);

    object->setMask(0x0FF0);
    object->setBitShift(-4);
    output = QloChannelOutput::fromEcuObject(*object);
    // A negative shift moves the mask up: 0x0FF0 becomes 0xFF00, and the scaling now divides by
    // 16.
    EXPECT_EQ(output.bitmask, 0xFF00u);
    // 0xAB12 & 0xFF00 leaves 0xAB00, and a sixteenth of that is 0xAB0, or 2736.
    EXPECT_EQ(output.toValue(Var::ofUInt32(0xAB12)), double(0xAB0 / 1));
}

// The sign bit of a masked field is the highest bit of the mask, not the highest bit of the
// sample. The output is filled by hand here, without a definition, and its default scaling leaves
// the numbers unchanged.
TEST(QloChannelOutput, SignedFieldsAreSignExtendedFromTheirMask)
{
    QloChannelOutput output;
    output.size = 2;
    output.rawType = VarType::Int16;
    output.isSigned = true;
    // The field keeps its place after masking: 0xAF80 & 0x0FF0 is 0x0F80, bit 11 is set, and
    // 0x0F80 - 0x1000 is -128. Nothing moves it down to bit 0.
    output.bitmask = 0x0FF0;
    // Bits 4 to 11 hold 0xF8: -8 times 16.
    EXPECT_EQ(output.toValue(Var::ofUInt32(0xAF80)), -128.0);
    // Without a mask the sign bit is that of the 2-byte type, so 0xFFFE gives 0xFFFE - 0x10000,
    // which is -2.
    output.bitmask = 0;
    // A zero-extended sample of a signed 16-bit value.
    EXPECT_EQ(output.toValue(Var::ofUInt32(0xFFFE)), -2.0);
    // The flag and the raw type change together, which keeps the output consistent. The same bits
    // now count as 65534.
    output.isSigned = false;
    output.rawType = VarType::UInt16;
    EXPECT_EQ(output.toValue(Var::ofUInt32(0xFFFE)), 65534.0);
    // An undefined sample has to stay recognizable, so it comes out as NaN and not as zero.
    EXPECT_TRUE(std::isnan(output.toValue(Var())));
}

// A bit mask makes no sense on a floating sample, so toValue must skip it and still apply the
// scaling.
TEST(QloChannelOutput, FloatingSamplesPassUnmasked)
{
    QloChannelOutput output;
    output.rawType = VarType::Float;
    output.bitmask = 0xFF;
    // The arguments are the numerator's factor and constant, then the denominator's, so this is
    // (2x + 1) / (0x + 1). It turns 1.25 into 3.5 and -0.5 into 0.
    output.combinedScaling = vellora::RationalFunction(Var::ofDouble(2.0), Var::ofDouble(1.0),
                                                       Var::ofDouble(0.0), Var::ofDouble(1.0));
    EXPECT_EQ(output.toValue(Var::ofFloat(1.25f)), 3.5);
    EXPECT_EQ(output.toValue(Var::ofDouble(-0.5)), 0.0);
}

// An object can take a second scaling from a user scalar of the definition. The test covers when
// that scaling counts and what the chained result is.
TEST(QloChannelOutput, AdjustedScalingFollowsTheOwnScaling)
{
    vellora::Vdf vdf;
    vellora::UserScalar* user = vdf.createUserScalar();
    user->setName("volts");
    user->setM(Var::ofDouble(3.0));
    user->setC(Var::ofDouble(1.0));
    user->setFloatingPoint(true);
    vellora::Parameter* object = vdf.createParameter();
    object->setDataType(7);
    object->setAddress(0x100, 2);
    object->setScale(Var::ofDouble(2.0));
    object->setOffset(Var::ofDouble(0.5));
    // Index 0 refers to the user scalar created above, the only one in this definition.
    object->setScalingSourceIndex(0);
    object->setFloatingPoint(true);
    // Pointing at the user scalar is not enough: as long as it is not marked as scaled, the output
    // carries no adjusted scaling. Marking it below and building a new output turns the scaling
    // on.
    EXPECT_FALSE(QloChannelOutput::fromEcuObject(*object).scalar);
    user->setScaled(true);
    const QloChannelOutput output = QloChannelOutput::fromEcuObject(*object);
    ASSERT_TRUE(output.scalar);
    // 3 (2 x + 0.5) + 1
    EXPECT_EQ(output.toValue(Var::ofUInt32(10)), 62.5);
    // The own scaling gives 2 * 10 + 0.5 = 20.5, and the adjusted one 3 * 20.5 + 1 = 62.5. The
    // object has to arrive at the same number by its own path.
    EXPECT_EQ(output.toValue(Var::ofUInt32(10)), object->realFromRaw(Var::ofUInt32(10)).toDouble());
}

// endianSwap is relative: it says that the object's byte order differs from the definition's, not
// which order either has. An unset order on the object counts as no difference.
TEST(QloChannelOutput, EndianSwapAgainstTheDefinition)
{
    using vellora::EndianMode;
    struct Case
    {
        EndianMode object, definition;
        bool swap;
    };
    const Case cases[] = {
        {EndianMode::LittleEndian, EndianMode::LittleEndian, false},
        {EndianMode::LittleEndian, EndianMode::BigEndian, true},
        {EndianMode::BigEndian, EndianMode::BigEndian, false},
        {EndianMode::BigEndian, EndianMode::LittleEndian, true},
        {EndianMode::Unset, EndianMode::BigEndian, false},
    };
    for (const Case& c : cases) {
        // A new definition per case keeps the byte order of one case from reaching the next.
        vellora::Vdf vdf;
        vdf.setEndianMode(c.definition);
        vellora::Parameter* object = vdf.createParameter();
        object->setAddress(0x10, 2);
        object->setEndianMode(c.object);
        EXPECT_EQ(QloChannelOutput::fromEcuObject(*object).endianSwap, c.swap);
    }

    vellora::Vdf vdf;
    vellora::Parameter* object = vdf.createParameter();
    object->setName("RPM");
    // This mixed word order can't be expressed by a single swap flag, so fromEcuObject throws
    // instead of picking one. The object's name leads the message, which is why the object gets
    // one.
    object->setEndianMode(EndianMode::MsbFirstMswLast);
    try {
        QloChannelOutput::fromEcuObject(*object);
        // Reached when nothing was thrown. By default FAIL records the failure and returns, so the
        // handler below doesn't take it for the expected exception.
        FAIL() << "no exception";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "RPM Endian mode not supported");
    }
}

// Looks at direct children only and returns the first match in document order, or null when there
// is none. Nodes that aren't elements are passed over.
korr::DomElement* childElement(korr::DomNode* node, const char* name)
{
    // The result of asComposite is used unchecked, so the node must be one that can have children.
    for (korr::DomNode* child = node->asComposite()->firstChild(); child;
         child = child->nextSibling())
        if (korr::DomElement* element = child->asElement();
            element && element->name() == korr::String(name))
            return element;
    return nullptr;
}

// Keeps the order in which the element lists its attributes, so that a comparison with a vector
// checks positions as well as names.
std::vector<std::string> attributeNames(const korr::DomElement& element)
{
    std::vector<std::string> names;
    for (const korr::DomAttribute& attribute : element.attributes())
        names.push_back(attribute.name.toStdString());
    return names;
}

// Fixes the exact attribute order of the written XML, then reads the text back. Adding or moving
// an attribute in the writer means changing the lists here.
TEST(QloChannelInfo, XmlAttributesInArchiveOrder)
{
    QloChannelInfo channel;
    channel.sourceName = "stream";
    channel.address = 0x1234;
    channel.size = 2;
    QloChannelOutput output;
    output.name = "Lambda";
    output.bitmask = 0xF0;
    channel.outputs.push_back(output);
    // push_back stored a copy, so the same variable can be altered for the second output without
    // touching the first.
    output.name = "Plain";
    output.bitmask = 0;
    channel.outputs.push_back(output);

    korr::Dom dom;
    ASSERT_TRUE(dom.parse(channel.toXml()).ok);
    korr::DomElement* root = dom.rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name().toStdString(), "channel");
    EXPECT_EQ(attributeNames(*root), (std::vector<std::string>{"src_name", "address", "size",
                                                               "signed", "comcode", "comcode32"}));
    korr::DomElement* first = childElement(root, "output");
    ASSERT_NE(first, nullptr);
    // The list holds even for an output left almost entirely at its defaults, so defaults are
    // written out and not dropped.
    EXPECT_EQ(attributeNames(*first),
              (std::vector<std::string>{"name", "size", "raw_type", "min_t", "min", "max_t", "max",
                                        "signed", "m", "c", "rm", "rc", "units", "endian_swap",
                                        "bitmask"}));
    // The mask is written as 16 upper-case hex digits after 0x, whatever its size. Zero is written
    // the same way and not left out.
    EXPECT_EQ(first->attribute("bitmask").toStdString(), "0x00000000000000F0");
    EXPECT_FALSE(first->hasChildren());
    // The next sibling is used as an element without a check, which relies on the writer putting
    // no text, such as an indent, between two outputs.
    EXPECT_EQ(first->nextSibling()->asElement()->attribute("bitmask").toStdString(),
              "0x0000000000000000");

    QloChannelInfo back;
    back.fromXml(channel.toXml());
    ASSERT_EQ(back.outputs.size(), 2u);
    EXPECT_EQ(back.outputs[0].bitmask, 0xF0u);
    EXPECT_EQ(back.outputs[1].bitmask, 0u);
    EXPECT_EQ(back.outputs[1].name.toStdString(), "Plain");
    EXPECT_EQ(back.address, 0x1234u);
    // Writing the channel again must give the same text, which also covers the attributes not
    // checked one by one above.
    EXPECT_EQ(back.toXml(), channel.toXml());
}

// Attributes such as min_t, rm, rc, size and the comcodes are missing from this text. Reading must
// fill in usable values instead of refusing it.
TEST(QloChannelInfo, ReadsWhatOlderWritersLeftOut)
{
    QloChannelInfo channel;
    channel.fromXml(L"<channel src_name=\"s\" address=\"16\" size=\"2\">"
                    L"<output name=\"a\" min=\"5\" max_t=\"132\" max=\"7\" m=\"2\" c=\"1\" "
                    L"bitmask=\"ff\"/></channel>");
    ASSERT_EQ(channel.outputs.size(), 1u);
    const QloChannelOutput& output = channel.outputs[0];
    // A limit without a type attribute becomes a double. The maximum does name a type, 132, and
    // comes back as an Int32, so the type is taken from the text and not from the look of the
    // number.
    EXPECT_TRUE(output.minimum.isIdentical(Var::ofDouble(5.0)));
    EXPECT_TRUE(output.maximum.isIdentical(Var::ofInt32(7)));
    // The mask is read as hexadecimal even without the 0x prefix and in lower case.
    EXPECT_EQ(output.bitmask, 0xFFu);
    EXPECT_FALSE(output.scalar);
    EXPECT_TRUE(output.adjustedScaling.isIdentity());
    // Without "scalar" the output converts with its own scaling.
    EXPECT_EQ(output.toValue(Var::ofUInt32(0x103)), 7.0);
    // Absent child elements leave null pointers and an empty list, so users of an output have to
    // check before they dereference the tables.
    EXPECT_FALSE(output.functionTable);
    EXPECT_FALSE(output.functionString);
    EXPECT_TRUE(output.bitStrings.empty());
}

// Fills the optional parts that the test above leaves out, and checks that they survive writing
// and reading.
TEST(QloChannelInfo, RoundTripWithEveryPart)
{
    QloChannelInfo channel;
    channel.sourceName = "Data Stream";
    channel.address = 0x4000;
    channel.size = 4;
    channel.isSigned = true;
    channel.comcode = 0x2000;
    channel.comcode32 = 0x02004000;
    QloChannelOutput output;
    output.name = "Gear";
    output.size = 1;
    output.rawType = VarType::Int8;
    output.isSigned = true;
    output.units = "deg C";
    output.minimum = Var::ofInt32(-40);
    output.maximum = Var::ofFloat(150.5f);
    output.endianSwap = true;
    // Bits at both ends of the 64 are set, so a path through 32 bits or through a double, with its
    // 53 bits of precision, would change the value.
    output.bitmask = 0xFFFF'0000'0000'0001;
    output.scaling = vellora::RationalFunction(Var::ofDouble(0.5), Var::ofDouble(-1.0),
                                               Var::ofDouble(0.0), Var::ofDouble(1.0));
    output.scalar = true;
    output.adjustedScaling = vellora::RationalFunction(Var::ofDouble(2.0), Var::ofDouble(0.0),
                                                       Var::ofDouble(0.0), Var::ofDouble(1.0));
    // The combined scaling is what toValue applies, so code that sets the two scalings by hand has
    // to compose them too. The own scaling goes first and the adjusted one is applied to its
    // result.
    output.combinedScaling = output.adjustedScaling.compose(output.scaling);
    output.functionTable = std::make_shared<vellora::FunctionTable>();
    output.functionTable->append(Var::ofInt32(0), Var::ofDouble(1.5));
    output.functionTable->append(Var::ofInt32(10), Var::ofDouble(3.5));
    output.functionString = vellora::FunctionStringPtr(new vellora::FunctionString);
    output.functionString->setEntriesInOrder({{Var::ofInt32(1), Var(), "First"}});
    output.functionString->setDefaultText("?");
    output.bitStrings = {"low", "high"};
    channel.outputs.push_back(output);

    const korr::String text = channel.toXml();
    QloChannelInfo back;
    back.fromXml(text);
    ASSERT_EQ(back.outputs.size(), 1u);
    const QloChannelOutput& read = back.outputs[0];
    EXPECT_EQ(back.sourceName.toStdString(), "Data Stream");
    EXPECT_TRUE(back.isSigned);
    EXPECT_EQ(back.comcode, 0x2000u);
    EXPECT_EQ(back.comcode32, 0x02004000u);
    EXPECT_EQ(read.units.toStdString(), "deg C");
    EXPECT_TRUE(read.minimum.isIdentical(Var::ofInt32(-40)));
    EXPECT_TRUE(read.maximum.isIdentical(Var::ofFloat(150.5f)));
    EXPECT_TRUE(read.endianSwap);
    EXPECT_EQ(read.bitmask, 0xFFFF'0000'0000'0001u);
    EXPECT_TRUE(read.scalar);
    // 0.5 * 4 - 1 is 1, and twice that is 2. Composed the other way round the result would be 3,
    // so this also pins the order after reading.
    EXPECT_EQ(read.combinedScaling.evaluate(Var::ofInt32(4)).toDouble(), 2.0);
    ASSERT_TRUE(read.functionTable);
    EXPECT_EQ(read.functionTable->size(), 2u);
    ASSERT_TRUE(read.functionString);
    EXPECT_EQ(read.functionString->defaultText().toStdString(), "?");
    ASSERT_EQ(read.bitStrings.size(), 2u);
    EXPECT_EQ(read.bitStrings[1].toStdString(), "high");
    // Equal text means that nothing which is written gets lost or altered on reading, including
    // parts with no check of their own above.
    EXPECT_EQ(back.toXml(), text);

    korr::Dom dom;
    ASSERT_TRUE(dom.parse(text).ok);
    korr::DomElement* element = childElement(dom.rootElement(), "output");
    std::vector<std::string> children;
    for (korr::DomNode* child = element->firstChild(); child; child = child->nextSibling())
        if (child->asElement())
            children.push_back(child->asElement()->name().toStdString());
    // The order of the child elements is part of the format checked here, not just their presence.
    EXPECT_EQ(children, (std::vector<std::string>{"scalar", "function_table", "function_string",
                                                  "bit_strings"}));
    // The scalar element carries two sets of four coefficients, the second marked by the suffix
    // _adjusted.
    EXPECT_EQ(attributeNames(*childElement(element, "scalar")),
              (std::vector<std::string>{"m", "c", "rm", "rc", "m_adjusted", "c_adjusted",
                                        "rm_adjusted", "rc_adjusted"}));
}

// fromXml must work all or nothing: a failure in the middle of the text may not leave a half-read
// channel behind.
TEST(QloChannelInfo, BadTextLeavesTheChannel)
{
    QloChannelInfo channel;
    channel.sourceName = "kept";
    // One text is malformed XML, the others parse but hold a bad value: a digit that isn't
    // hexadecimal, a prefix without digits, and a minimum that isn't a number.
    const wchar_t* const texts[] = {
        L"<channel",
        L"<channel><output bitmask=\"0xZZ\"/></channel>",
        L"<channel><output bitmask=\"0x\"/></channel>",
        L"<channel><output min_t=\"7\" min=\"x\"/></channel>",
    };
    for (const wchar_t* text : texts) {
        EXPECT_THROW(channel.fromXml(text), korr::ArchiveCorruptedException) << korr::String(text);
        // None of the texts has a src_name, so a reader that cleared the channel before parsing
        // would lose the name. The channel is reused over the loop, which also shows that one
        // failure doesn't affect the next.
        EXPECT_EQ(channel.sourceName.toStdString(), "kept");
    }
}

// The outputs of a channel are the definition's objects at the stream's address, in order of
// creation. An object at another address is created between the two matching ones to check both
// the filter and the order.
TEST(QloChannelInfo, FromDataStreamTakesTheObjectsAtItsAddress)
{
    vellora::Vdf vdf;
    vellora::Enumeration* gears = vdf.createEnumeration();
    gears->setName("gears");
    vellora::Parameter* low = vdf.createParameter();
    low->setName("Low");
    low->setDataType(11);
    low->setAddress(0x200, 1);
    low->setMask(0x0F);
    // Refers to the first enumeration of the definition. It has no entries, yet the output is
    // still expected to get a function string from it.
    low->setEnumerationIndex(0);
    vellora::Parameter* elsewhere = vdf.createParameter();
    elsewhere->setName("Elsewhere");
    elsewhere->setAddress(0x300, 1);
    vellora::Parameter* high = vdf.createParameter();
    high->setName("High");
    high->setDataType(11);
    high->setAddress(0x200, 1);
    high->setMask(0xF0);
    auto table = std::make_shared<vellora::FunctionTable>();
    high->setFunctionTable(table);
    vellora::DataStream* stream = vdf.createDataStream();
    stream->setName("Data Stream");
    // The stream is 2 bytes long and the parameters 1 byte each, so an object belongs to the
    // stream by its address and need not have the same size.
    stream->setAddress(0x200, 2);

    const QloChannelInfo channel = QloChannelInfo::fromDataStream(*stream);
    EXPECT_EQ(channel.sourceName.toStdString(), "Data Stream");
    EXPECT_EQ(channel.address, 0x200u);
    EXPECT_EQ(channel.size, 2u);
    // The expected codes are built from the same address and size as the stream, and the size is
    // set before either form is taken.
    vellora::EcuComCode code(0x200, 0);
    code.setSize(2);
    EXPECT_EQ(channel.comcode, code.encode16());
    EXPECT_EQ(channel.comcode32, code.value());
    ASSERT_EQ(channel.outputs.size(), 2u);
    EXPECT_EQ(channel.outputs[0].name.toStdString(), "Low");
    EXPECT_TRUE(channel.outputs[0].functionString);
    EXPECT_FALSE(channel.outputs[0].functionTable);
    EXPECT_EQ(channel.outputs[1].name.toStdString(), "High");
    // The output shares the object's table instead of copying it, so a later change to the table
    // shows in both.
    EXPECT_EQ(channel.outputs[1].functionTable, table);
    EXPECT_TRUE(channel.outputs[1].scaling.isIdentity());

    // An address without objects is not an error and gives a channel with no outputs.
    stream->setAddress(0x500, 2);
    EXPECT_TRUE(QloChannelInfo::fromDataStream(*stream).outputs.empty());
}

} // namespace qlochannelinfotest
