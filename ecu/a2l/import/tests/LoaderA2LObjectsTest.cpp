// The import of measurements, characteristics, axes, axis points, functions
// and groups: object kinds, fields, refusals with their texts and order, and
// the element-count bound.
#include "core/units/UnitSystem.h"
#include "ecu/a2l/BuiltInEnum.h"
#include "ecu/a2l/File.h"
#include "ecu/a2l/import/A2lAddress.h"
#include "ecu/a2l/import/LoaderA2L.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loader_objects_tests {

// Keeps the reports in the order they arrive. The tests compare that order as well as the texts.
class Collecting : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override { reports.push_back(report); }
    std::vector<A2L::Report> reports;
};

// The layouts are chosen by name in the cases below. rw gives unsigned 2-byte values by rows, col
// signed 4-byte values by columns. alt and shift are there to be refused. ax has axis points but
// no function values, so it suits AXIS_PTS and is refused for a characteristic. lin means physical
// = 0.5 * raw + 10, in metres, with two decimals.
const char* const kCommon =
    "/begin MOD_COMMON \"\" BYTE_ORDER MSB_LAST /end MOD_COMMON\n"
    "/begin RECORD_LAYOUT rw FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT\n"
    "/begin RECORD_LAYOUT col FNC_VALUES 1 SLONG COLUMN_DIR DIRECT /end RECORD_LAYOUT\n"
    "/begin RECORD_LAYOUT alt FNC_VALUES 1 UWORD ALTERNATE_WITH_X DIRECT /end RECORD_LAYOUT\n"
    "/begin RECORD_LAYOUT shift FNC_VALUES 1 UWORD ROW_DIR DIRECT SHIFT_OP_X 2 UBYTE "
    "/end RECORD_LAYOUT\n"
    "/begin RECORD_LAYOUT ax AXIS_PTS_X 1 FLOAT32_IEEE INDEX_INCR DIRECT /end RECORD_LAYOUT\n"
    "/begin COMPU_METHOD lin \"\" LINEAR \"%6.2\" \"distance:m\" COEFFS_LINEAR 0.5 10 "
    "/end COMPU_METHOD\n";

// One module with the common part and `body`, imported.
struct Imported
{
    // The loader gets a plain pointer to this member, which is constructed before the body of the
    // constructor runs the import.
    Collecting reporter;
    std::shared_ptr<vellora::Vdf> vdf;

    // The text is parsed into the file that the loader owns, and the status of that parse is
    // handed on to load. The loader itself ends with the constructor; what the tests look at
    // afterwards is vdf and the reports.
    explicit Imported(const std::string& body)
    {
        const std::string text = std::string("/begin PROJECT p \"\"\n/begin MODULE m \"\"\n") +
                                 kCommon + body + "\n/end MODULE\n/end PROJECT\n";
        vellora::LoaderA2L::Options options;
        options.reporter = &reporter;
        options.units = korr::units::UnitSystem::createDefault();
        vellora::LoaderA2L loader(options);
        const int status = loader.file().load("t.a2l", text.data(), text.size());
        vdf = loader.load("t.a2l", status, std::string(40, '0'));
    }
    // "code text" per message.
    std::string messages() const
    {
        // Positions are left out, so the expected texts do not depend on where an object stands.
        // Tests that care about lines read reporter.reports.
        std::string out;
        for (const A2L::Report& r : reporter.reports)
            out += std::to_string(r.code) + " " + r.text + "\n";
        return out;
    }
    vellora::Parameter* parameter(const char* name) { return vdf->findParameter(name); }
    vellora::Table* table(const char* name) { return vdf->findTable(name); }
    vellora::Map* map(const char* name) { return vdf->findMap(name); }
    vellora::Option* option(const char* name) { return vdf->findOption(name); }
};

// The extra text goes behind the address, where the optional keywords belong. Every measurement
// made here has the address 0x1000, the limits 0 to 100 and the long identifier "long <name>".
std::string measurement(const char* name, const char* type, const char* extra)
{
    return std::string("/begin MEASUREMENT ") + name + " \"long " + name + "\" " + type +
           " NO_COMPU_METHOD 0 0 0 100 ECU_ADDRESS 0x1000 " + extra + " /end MEASUREMENT\n";
}

TEST(A2lImportMeasurements, KindsFromMatrixDimAndArraySize)
{
    struct Case
    {
        const char* extra;
        char kind; // 'P' parameter, 'T' table, 'M' map, '-' none
        // Expected number of points on the first and second axis; 0 means that the axis is not
        // checked.
        int points0;
        int points1;
        const char* messages;
    };
    // Dimensions of 1 do not count, so 1 8 1 is a table of 8 points, yet ARRAY_SIZE 1 still gives
    // a table, not a parameter. 1 1 1 holds one element and contradicts ARRAY_SIZE 5. 65535 by
    // 65535 is 4294836225 elements, far above the bound of 16777216.
    const Case cases[] = {
        {"", 'P', 0, 0, ""},
        {"MATRIX_DIM 1 8 1", 'T', 8, 0, ""},
        {"ARRAY_SIZE 4", 'T', 4, 0, ""},
        {"ARRAY_SIZE 1", 'T', 1, 0, ""},
        {"MATRIX_DIM 4 3", 'M', 4, 3, ""},
        {"MATRIX_DIM 2 3 4", '-', 0, 0, "4004 x: MEASUREMENTs with > 2 dimensions\n"},
        {"MATRIX_DIM 1 1 1 ARRAY_SIZE 5", '-', 0, 0,
         "4004 Matrix size does not match object dimensions\n"},
        // Far beyond any ECU: refused rather than sized.
        {"MATRIX_DIM 65535 65535", '-', 0, 0, "4004 x: Too many elements (more than 16777216)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Imported t(measurement("x", "UBYTE", c.extra));
        EXPECT_EQ(t.messages(), c.messages);
        vellora::ComType* object = nullptr;
        switch (c.kind) {
        case 'P':
            object = t.parameter("x");
            break;
        case 'T':
            object = t.table("x");
            break;
        case 'M':
            object = t.map("x");
            break;
        // A refused measurement must leave nothing behind, not even an object without a name. The
        // continue goes on with the next case, because the checks after the switch need an object.
        default:
            EXPECT_EQ(t.vdf->findValueObject("x"), nullptr);
            EXPECT_EQ(t.vdf->valueObjectCount(), 0);
            continue;
        }
        ASSERT_NE(object, nullptr);
        if (c.points0) {
            EXPECT_EQ(object->axis(0)->siteCount(), c.points0);
        }
        if (c.points1) {
            EXPECT_EQ(object->axis(1)->siteCount(), c.points1);
        }
    }
}

TEST(A2lImportMeasurements, FieldsOfAMeasurement)
{
    // f and s between them carry the optional fields, lin adds a conversion with a unit, and v, i
    // and n are each refused for a different reason: virtual, indirect, and without an address.
    Imported t(
        measurement("f", "FLOAT32_IEEE",
                    "ECU_ADDRESS_EXTENSION 2 DISPLAY_IDENTIFIER f_disp "
                    "SYMBOL_LINK \"sym\" 0 MODEL_LINK \"model/f\" FORMAT \"%8.3\" "
                    "/begin FUNCTION_LIST fa fb /end FUNCTION_LIST") +
        measurement("s", "SLONG",
                    "READ_WRITE DISCRETE BYTE_ORDER MSB_FIRST BIT_MASK 0xFF00 "
                    "/begin BIT_OPERATION LEFT_SHIFT 1 RIGHT_SHIFT 4 /end BIT_OPERATION "
                    "SYMBOL_LINK \"sym2\" 16 MAX_REFRESH 1 10 ERROR_MASK 0x1 "
                    "REF_MEMORY_SEGMENT seg") +
        "/begin MEASUREMENT lin \"\" UWORD lin 0 0 20 60 ECU_ADDRESS 0x2000 PHYS_UNIT \"km\" "
        "/begin IF_DATA KORR BASE HEX /end IF_DATA /end MEASUREMENT\n" +
        "/begin MEASUREMENT v \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0 "
        "/begin VIRTUAL a b /end VIRTUAL /end MEASUREMENT\n" +
        "/begin MEASUREMENT i \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0 "
        "ADDRESS_TYPE PBYTE /end MEASUREMENT\n" +
        "/begin MEASUREMENT n \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT\n");
    // Objects report in the order of the file, but the ignored keywords of one object follow the
    // importer's own order: s has MAX_REFRESH first in its text and last here.
    EXPECT_EQ(t.messages(),
              "4004 s: Ignored ERROR_MASK\n"
              "4004 s: Ignored REF_MEMORY_SEGMENT\n"
              "4004 s: Ignored MAX_REFRESH\n"
              "4004 Virtual Measurement v not supported\n"
              "4004 i: Indirect Addressing not supported\n"
              "4004 n: Could not determine object address/size, expected at least ECU_ADDRESS\n");

    vellora::Parameter* f = t.parameter("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->address().address, 0x1000u);
    EXPECT_EQ(f->address().size, 4u);
    EXPECT_EQ(f->address().page, 2u);
    // A float is marked as floating, not as signed, although it can hold negative values.
    EXPECT_TRUE(f->flags() & vellora::EcuObject::kFloatingRaw);
    EXPECT_FALSE(f->flags() & vellora::EcuObject::kSigned);
    // Without READ_WRITE a measurement is read-only; s below has the keyword and is not.
    EXPECT_TRUE(f->isReadOnly());
    EXPECT_TRUE(f->flags() & vellora::EcuObject::kMeasurement);
    EXPECT_EQ(f->longIdentifier(), "long f");
    EXPECT_EQ(f->displayIdentifier(), "f_disp");
    EXPECT_EQ(f->attribute("_v"), "sym");
    // A symbol offset of 0 sets no attribute, whereas the 16 of s is stored as text.
    EXPECT_FALSE(f->hasAttribute("_voff"));
    EXPECT_EQ(f->attribute("_mlnk"), "model/f");
    // The length 8 less the 3 decimals gives five "#", followed by ".999".
    EXPECT_EQ(f->displayFormat(), "#####.999");
    // Function categories first, then the fixed one.
    ASSERT_EQ(f->categories().size(), 3u);
    // fa and fb are not declared as functions anywhere in this module; naming them in a
    // FUNCTION_LIST is enough to create their categories.
    EXPECT_EQ(t.vdf->categoryAt(f->categories()[0])->name(), "fa");
    EXPECT_EQ(t.vdf->categoryAt(f->categories()[2])->name(), "A2L.Measurements");

    vellora::Parameter* s = t.parameter("s");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags() & vellora::EcuObject::kSigned);
    EXPECT_FALSE(s->isReadOnly());
    EXPECT_TRUE(s->flags() & vellora::EcuObject::kDiscrete);
    // Left shifts count up and right shifts down: 1 - 4 = -3.
    EXPECT_EQ(s->bitShift(), -3);
    EXPECT_EQ(s->attribute("_voff"), "16");

    // Limits through the conversion: raw = (physical - 10) / 0.5.
    vellora::Parameter* lin = t.parameter("lin");
    ASSERT_NE(lin, nullptr);
    // (20 - 10) / 0.5 = 20 and (60 - 10) / 0.5 = 100.
    EXPECT_DOUBLE_EQ(lin->rawMinimum().value.toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(lin->rawMaximum().value.toDouble(), 100.0);
    // PHYS_UNIT replaces the metre of the conversion, while the quantity still comes from its
    // "distance:m".
    EXPECT_EQ(lin->unitRef(), korr::units::UnitRef("km", "distance"));
    // IF_DATA KORR BASE HEX: raw hexadecimal digits, no format.
    EXPECT_EQ(lin->displayBase(), vellora::ComType::DisplayBase::Hexadecimal);
    EXPECT_FALSE(lin->physicalDisplay());
    EXPECT_EQ(lin->displayFormat(), "");
    // The scalar is found through the unit: km selects the one for kilometres among the default
    // units. Without options.units in Imported there would be no such units to choose from.
    ASSERT_GE(lin->scalingSourceIndex(), 0);
    EXPECT_EQ(t.vdf->userScalarAt(lin->scalingSourceIndex())->name(),
              "Distance [Kilometres] Scalar");
}

// N and M are plain measurements that can serve as inputs. arr has three elements and becomes a
// table, so it cannot. ap already has N as its input, which matters to the curves that share it.
const char* const kAxisPts =
    "/begin MEASUREMENT N \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x100 /end MEASUREMENT\n"
    "/begin MEASUREMENT M \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x102 /end MEASUREMENT\n"
    "/begin MEASUREMENT arr \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x104 ARRAY_SIZE 3 "
    "/end MEASUREMENT\n"
    "/begin AXIS_PTS ap \"\" 0x3000 N ax 0 NO_COMPU_METHOD 8 0 100 /end AXIS_PTS\n";

// A curve with one axis, written on a single line, which a test below relies on when it compares
// line numbers. axisDescr starts with the axis type, followed by input quantity, conversion,
// maximum point count and limits, then the optional keywords.
std::string curve(const char* name, const char* axisDescr, const char* layout = "rw")
{
    return std::string("/begin CHARACTERISTIC ") + name + " \"\" CURVE 0x4000 " + layout +
           " 0 NO_COMPU_METHOD 0 100 /begin AXIS_DESCR " + axisDescr +
           " /end AXIS_DESCR /end CHARACTERISTIC\n";
}

TEST(A2lImportAxes, AxisDescriptions)
{
    // Accepted and refused axes are mixed in one module, so the test also shows that a refused
    // curve does not stop those after it.
    Imported t(std::string(kAxisPts) +
               curve("c1", "COM_AXIS N NO_COMPU_METHOD 8 0 100 AXIS_PTS_REF ap FORMAT \"%4.1\"") +
               curve("c2", "COM_AXIS M NO_COMPU_METHOD 8 0 100 AXIS_PTS_REF ap") +
               curve("dist", "FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 5 0 40 "
                             "FIX_AXIS_PAR_DIST 0 10 5") +
               curve("list", "FIX_AXIS N NO_COMPU_METHOD 4 0 8 "
                             "/begin FIX_AXIS_PAR_LIST 1 2 4 8 /end FIX_AXIS_PAR_LIST") +
               curve("std", "STD_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8") +
               curve("nopar", "FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8") +
               curve("fixpar", "FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 "
                               "FIX_AXIS_PAR 0 1 4") +
               curve("noref", "COM_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8") +
               curve("tomeas", "COM_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 AXIS_PTS_REF N") +
               curve("self", "CURVE_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 CURVE_AXIS_REF "
                             "self") +
               curve("oncurve", "CURVE_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 "
                                "CURVE_AXIS_REF c1") +
               curve("badin", "FIX_AXIS nothing NO_COMPU_METHOD 5 0 40 FIX_AXIS_PAR_DIST 0 1 5") +
               curve("arrin", "FIX_AXIS arr NO_COMPU_METHOD 5 0 40 FIX_AXIS_PAR_DIST 0 1 5") +
               "/begin CHARACTERISTIC mp \"\" MAP 0x5000 rw 0 NO_COMPU_METHOD 0 1 "
               "/begin AXIS_DESCR STD_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 /end AXIS_DESCR "
               "/begin AXIS_DESCR STD_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 /end AXIS_DESCR "
               "/end CHARACTERISTIC\n");
    // One entry per faulty curve, in the order above. A measurement does not answer an
    // AXIS_PTS_REF, so tomeas gives "2005 N", and a curve cannot be its own axis. mp has two
    // STD_AXIS descriptions but reports one: the first refused axis ends the object.
    EXPECT_EQ(t.messages(),
              "3010 Breakpoint table already has an input \"N\" that differs from Input Quantity "
              "\"M\"\n"
              "4004 STD_AXIS\n"
              "4004 FIX_AXIS parameters not specified (FIX_AXIS_PAR_?)\n"
              "4004 FIX_AXIS_PAR\n"
              "4004 COM_AXIS without AXIS_PTS_REF\n"
              "2005 N\n"
              "2005 self\n"
              "2005 Input Quantity: nothing\n"
              "3010 Referenced Input Quantity arr was not mapped to a measurement\n"
              "4004 STD_AXIS\n");

    vellora::Table* ap = t.table("ap");
    ASSERT_NE(ap, nullptr);
    EXPECT_EQ(ap->maxPointCount(), 8);
    // The size is that of one FLOAT32 element, not of the eight points together.
    EXPECT_EQ(ap->address().size, 4u);
    // c2 asked for M, but the first input stays; the conflict is reported and c2 is still
    // imported.
    EXPECT_EQ(t.vdf->parameterAt(ap->breakpointInput())->name(), "N");
    for (const char* name : {"c1", "c2"}) {
        vellora::Table* c = t.table(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->xAxis().kind(), vellora::Axis::kReference);
        EXPECT_EQ(c->xAxis().sourceIndex(), ap->vdfIndex());
    }
    // The length 4 less 1 decimal gives three "#", then ".9".
    EXPECT_EQ(t.table("c1")->xAxis().displayFormat(), "###.9");

    // FIX_AXIS_PAR_DIST 0 10 5 is start, step and count, so the points are 0, 10, 20, 30 and 40.
    // They are kept as start and step, not as a list of values.
    vellora::Axis& dist = t.table("dist")->xAxis();
    EXPECT_EQ(dist.kind(), vellora::Axis::kNumbered);
    EXPECT_EQ(dist.siteCount(), 5);
    EXPECT_EQ(dist.start(), 0.0);
    EXPECT_EQ(dist.step(), 10.0);
    // -1 stands for an axis without an input.
    EXPECT_EQ(dist.channelIndex(), -1);

    vellora::Axis& list = t.table("list")->xAxis();
    EXPECT_EQ(list.kind(), vellora::Axis::kList);
    EXPECT_EQ(list.values(), (std::vector<double>{1, 2, 4, 8}));
    EXPECT_EQ(list.getRaw(3, nullptr).toDouble(), 8.0);
    EXPECT_EQ(t.vdf->parameterAt(list.channelIndex())->name(), "N");

    // The axis refers to the curve c1 itself, not to the axis points ap that c1 uses.
    vellora::Table* onCurve = t.table("oncurve");
    ASSERT_NE(onCurve, nullptr);
    EXPECT_EQ(onCurve->xAxis().sourceIndex(), t.table("c1")->vdfIndex());
    // Refused axes remove their objects; the input errors keep them.
    for (const char* name : {"std", "nopar", "fixpar", "noref", "tomeas", "self", "mp"})
        EXPECT_EQ(t.vdf->findValueObject(name), nullptr) << name;
    // An input that is undeclared or not a single measurement costs the axis its input but not the
    // curve its place.
    ASSERT_NE(t.table("badin"), nullptr);
    EXPECT_EQ(t.table("badin")->xAxis().channelIndex(), -1);
    ASSERT_NE(t.table("arrin"), nullptr);
}

// A reference to an object that the module declares but whose import was
// refused says so, once per referring object and name; it is not reported
// as undeclared.
TEST(A2lImportAxes, ReferencesToRefusedObjectsSaySo)
{
    // Each of the first three objects is declared but refused: noaddr has no address, badap has a
    // layout without axis points, and badcurve uses the layout with a shift. The others refer to
    // them as input, axis table or curve axis.
    Imported t(
        "/begin MEASUREMENT noaddr \"\" UWORD NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT\n"
        "/begin AXIS_PTS badap \"\" 0x3000 NO_INPUT_QUANTITY rw 0 NO_COMPU_METHOD 8 0 1 "
        "/end AXIS_PTS\n" +
        curve("badcurve",
              "FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 FIX_AXIS_PAR_DIST 0 1 4", "shift") +
        curve("in1", "FIX_AXIS noaddr NO_COMPU_METHOD 5 0 40 FIX_AXIS_PAR_DIST 0 1 5") +
        curve("in2", "FIX_AXIS noaddr NO_COMPU_METHOD 5 0 40 FIX_AXIS_PAR_DIST 0 1 5") +
        curve("com", "COM_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 8 0 100 AXIS_PTS_REF badap") +
        curve("oncurve", "CURVE_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 "
                         "CURVE_AXIS_REF badcurve") +
        "/begin CHARACTERISTIC mp \"\" MAP 0x5000 rw 0 NO_COMPU_METHOD 0 1 "
        "/begin AXIS_DESCR FIX_AXIS noaddr NO_COMPU_METHOD 4 0 8 FIX_AXIS_PAR_DIST 0 1 4 "
        "/end AXIS_DESCR /begin AXIS_DESCR FIX_AXIS noaddr NO_COMPU_METHOD 2 0 8 "
        "FIX_AXIS_PAR_DIST 0 1 2 /end AXIS_DESCR /end CHARACTERISTIC\n");
    // in1 and in2 both name noaddr and each get a message, while mp names it on both axes and gets
    // one.
    EXPECT_EQ(t.messages(),
              "4004 noaddr: Could not determine object address/size, expected at least "
              "ECU_ADDRESS\n"
              "4004 badap: AXIS_PTS without AXIS_PTS_X in its record layout.\n"
              "4004 badcurve: Associated RECORD_LAYOUT is not supported.\n"
              "3010 in1 refers to MEASUREMENT noaddr, which was not imported\n"
              "3010 in2 refers to MEASUREMENT noaddr, which was not imported\n"
              "3010 com refers to AXIS_PTS badap, which was not imported\n"
              "3010 oncurve refers to CHARACTERISTIC badcurve, which was not imported\n"
              "3010 mp refers to MEASUREMENT noaddr, which was not imported\n");
    ASSERT_EQ(t.reporter.reports.size(), 8u);
    // At the reference, as the undeclared case is.
    EXPECT_EQ(t.reporter.reports[3].line, t.reporter.reports[2].line + 1);
    // An input that was not imported leaves the curve without input; an
    // axis table or curve that was not imported removes the referrer.
    ASSERT_NE(t.table("in1"), nullptr);
    EXPECT_EQ(t.table("in1")->xAxis().channelIndex(), -1);
    ASSERT_NE(t.map("mp"), nullptr);
    for (const char* name : {"com", "oncurve"})
        EXPECT_EQ(t.vdf->findValueObject(name), nullptr) << name;
}

// Objects of the kinds the import does not map are reported one by one by
// name; type definitions come in only through the INSTANCEs that name them.
TEST(A2lImportModule, ObjectsOfKindsNotImportedAreReportedEach)
{
    struct Case
    {
        const char* body;
        const char* messages;
    };
    // Each kind has its own text. VARIANT_CODING has no name, so its message has none. A type
    // definition alone is silent; two INSTANCEs of one type give two messages.
    const Case cases[] = {
        {"/begin BLOB b1 \"\" 0x900 64 /end BLOB", "4004 b1: BLOB not supported\n"},
        {"/begin FRAME f1 \"\" 3 10 FRAME_MEASUREMENT x /end FRAME",
         "4004 f1: FRAME not supported\n"},
        {"/begin TYPEDEF_STRUCTURE T \"\" 4 /end TYPEDEF_STRUCTURE\n"
         "/begin INSTANCE i1 \"\" T 0x100 /end INSTANCE\n"
         "/begin INSTANCE i2 \"\" T 0x104 /end INSTANCE",
         "4004 i1: INSTANCE of T not supported\n4004 i2: INSTANCE of T not supported\n"},
        {"/begin TRANSFORMER tr \"1.0\" \"a.dll\" \"b.dll\" 100 ON_CHANGE "
         "NO_INVERSE_TRANSFORMER /end TRANSFORMER",
         "4004 tr: TRANSFORMER not supported\n"},
        {"/begin USER_RIGHTS cal READ_ONLY /end USER_RIGHTS",
         "4004 cal: USER_RIGHTS not supported\n"},
        {"/begin VARIANT_CODING VAR_SEPARATOR \".\" /end VARIANT_CODING",
         "4004 VARIANT_CODING not supported\n"},
        {"/begin TYPEDEF_MEASUREMENT T.U16 \"\" UWORD NO_COMPU_METHOD 1 0 0 65535 "
         "/end TYPEDEF_MEASUREMENT",
         ""},
        // After the objects that are imported, kind by kind.
        {"/begin USER_RIGHTS cal /end USER_RIGHTS\n/begin BLOB b1 \"\" 0x900 64 /end BLOB\n"
         "/begin MEASUREMENT v \"\" UWORD NO_COMPU_METHOD 0 0 0 1 /begin VIRTUAL a /end VIRTUAL "
         "/end MEASUREMENT",
         "4004 Virtual Measurement v not supported\n4004 b1: BLOB not supported\n"
         "4004 cal: USER_RIGHTS not supported\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Imported t(c.body);
        // The whole text is compared, so a message too many fails just as a missing one does. For
        // the type definition this means that nothing at all is reported.
        EXPECT_EQ(t.messages(), c.messages);
        // Each at its object.
        for (const A2L::Report& r : t.reporter.reports)
            EXPECT_GT(r.line, 0);
    }
}

TEST(A2lImportAxes, AxisPointsRefusalsAndFields)
{
    // The common axis objects come first, because the axis points below take N as their input.
    // Each of the first four has one thing wrong; full is accepted and carries the keywords that
    // are reported but do not prevent the import.
    Imported t(std::string(kAxisPts) +
               "/begin AXIS_PTS nolayout \"\" 0x3000 N nope 0 NO_COMPU_METHOD 8 0 1 /end AXIS_PTS\n"
               "/begin AXIS_PTS nox \"\" 0x3000 N rw 0 NO_COMPU_METHOD 8 0 1 /end AXIS_PTS\n"
               "/begin AXIS_PTS diff \"\" 0x3000 N ax 0 NO_COMPU_METHOD 8 0 1 DEPOSIT DIFFERENCE "
               "/end AXIS_PTS\n"
               "/begin AXIS_PTS noaddr \"\" 0xFFFFFFFF N ax 0 NO_COMPU_METHOD 8 0 1 /end AXIS_PTS\n"
               "/begin AXIS_PTS full \"\" 0x3100 N ax 0.5 lin 8 0 1 READ_ONLY "
               "CALIBRATION_ACCESS OFFLINE_CALIBRATION STEP_SIZE 1 MONOTONY MON_INCREASE "
               "/begin IF_DATA KORR BASE HEX /end IF_DATA GUARD_RAILS /end AXIS_PTS\n");
    // An unknown layout gives two messages, one for the name and one for the object. The address
    // 0xFFFFFFFF counts as none. MaxDiff appears because the value before the conversion name of
    // full is 0.5 and not 0.
    EXPECT_EQ(t.messages(), "2005 nope\n"
                            "4004 nolayout: Could not find associated RECORD_LAYOUT\n"
                            "4004 nox: AXIS_PTS without AXIS_PTS_X in its record layout.\n"
                            "4004 DEPOSIT mode other than ABSOLUTE is not supported\n"
                            "4004 noaddr: Could not determine object address/size\n"
                            "4004 OFFLINE_CALIBRATION\n"
                            "4004 full: Ignored GUARD_RAILS\n"
                            "4004 full: Ignored IF_DATA\n"
                            "4004 full: Ignored MONOTONY\n"
                            "4004 full: Ignored STEP_SIZE\n"
                            "4004 MaxDiff\n");
    vellora::Table* full = t.table("full");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isReadOnly());
    // The factor of the conversion lin.
    EXPECT_DOUBLE_EQ(full->scale().toDouble(), 0.5);
    // From the "%6.2" of the conversion: 6 - 2 gives four "#", then two decimals. The KORR base in
    // IF_DATA has no effect on axis points, where it is reported as ignored.
    EXPECT_EQ(full->displayFormat(), "####.99");
    // The fixed category comes last, behind those from functions.
    EXPECT_EQ(t.vdf->categoryAt(full->categories().back())->name(), "A2L.AxisPoints");
}

TEST(A2lImportAxes, FixedAxisListsCountSixteenBits)
{
    // 0 to 65535 makes 65536 values, one more than the bound. It is the length of the list that is
    // checked, not the maximum of 4 points given in the axis description.
    std::string values;
    for (int i = 0; i < 0x10000; ++i)
        values += std::to_string(i) + " ";
    // The pointer from c_str belongs to a temporary string that lives until the end of this
    // declaration; curve copies the text into its result before that.
    Imported t(curve("big", ("FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 8 "
                             "/begin FIX_AXIS_PAR_LIST " +
                             values + "/end FIX_AXIS_PAR_LIST")
                                .c_str()));
    EXPECT_EQ(t.messages(), "4004 big: Too many elements (more than 65535)\n");
    EXPECT_EQ(t.vdf->findValueObject("big"), nullptr);
}

// layout names one of the layouts in kCommon or, to provoke an error, none of them. Every
// characteristic made here has the address 0x6000, no conversion and the limits 0 to 100.
std::string characteristic(const char* name, const char* type, const char* layout,
                           const char* extra)
{
    return std::string("/begin CHARACTERISTIC ") + name + " \"\" " + type + " 0x6000 " + layout +
           " 0 NO_COMPU_METHOD 0 100 " + extra + " /end CHARACTERISTIC\n";
}

TEST(A2lImportDataTypes, EachDataTypeGivesItsCode)
{
    // The size in the low bits, signed 0x80, floating point 0x40; no type
    // (a word the file's class does not list) gives 0.
    const std::pair<const char*, std::uint8_t> codes[] = {
        {"UBYTE", 0x01},        {"SBYTE", 0x81},        {"UWORD", 0x02},        {"SWORD", 0x82},
        {"ULONG", 0x04},        {"SLONG", 0x84},        {"A_UINT64", 0x08},     {"A_INT64", 0x88},
        {"FLOAT16_IEEE", 0x42}, {"FLOAT32_IEEE", 0x44}, {"FLOAT64_IEEE", 0x48},
    };
    A2L::File file;
    A2L::DataType type(&file);
    for (const auto& [keyword, code] : codes) {
        // The code is worked out from the numeric value of the type, so the keyword is looked up
        // first. The check below keeps a word that was not found from passing as a type.
        type.value = type.lookup(keyword);
        ASSERT_NE(type.value, 0u) << keyword;
        // SWORD, for instance, is 0x80 + 2 = 0x82 and FLOAT64_IEEE is 0x40 + 8 = 0x48. The
        // floating-point codes do not carry the sign bit.
        EXPECT_EQ(vellora::a2lDataTypeCode(type), code) << keyword;
    }
    for (const std::uint32_t value : {0u, 12u, 1000u}) {
        type.value = value;
        EXPECT_EQ(vellora::a2lDataTypeCode(type), 0) << value;
    }
}

TEST(A2lImportCharacteristics, KindsAndRefusals)
{
    struct Case
    {
        const char* type;
        const char* layout;
        const char* extra;
        char kind; // 'O' option, 'S' string, 'T' table, 'M' map, '-' none
        // The points on the first axis of a table or map, or the length of a string; 0 for an
        // option or a refused object. size1 is used by maps.
        int size0;
        int size1;
        const char* messages;
    };
    // A string takes the product of its dimensions as its length: 4 * 2 * 1 = 8. 256 * 256 = 65536
    // is one too many. Five times 65535 is close to 2^80, which would wrap around in 64 bits and
    // could pass as a small number if it were not checked. A CURVE without an axis description is
    // refused without a message.
    const Case cases[] = {
        {"VALUE", "rw", "", 'O', 0, 0, ""},
        {"VAL_BLK", "rw", "MATRIX_DIM 4 1 1", 'T', 4, 0, ""},
        {"VAL_BLK", "rw", "MATRIX_DIM 4 3 1", 'M', 4, 3, ""},
        {"VAL_BLK", "rw", "NUMBER 6", 'T', 6, 0, ""},
        {"VAL_BLK", "rw", "MATRIX_DIM 2 2 2", '-', 0, 0,
         "4004 k: VAL_BLK CHARACTERISTIC - only dimensions of 1 or 2 are supported\n"},
        {"VAL_BLK", "rw", "MATRIX_DIM 60000 60000", '-', 0, 0,
         "4004 k: Too many elements (more than 16777216)\n"},
        {"CUBOID", "rw", "", '-', 0, 0, "4004 k: CUBOID CHARACTERISTIC not implemented\n"},
        {"ASCII", "rw", "NUMBER 16", 'S', 16, 0, ""},
        {"ASCII", "rw", "MATRIX_DIM 4 2 1", 'S', 8, 0, ""},
        // Products are checked for overflow; strings count 16 bits.
        {"ASCII", "rw", "MATRIX_DIM 65535 65535 65535 65535 65535", '-', 0, 0,
         "4004 k: Too many elements (more than 65535)\n"},
        {"ASCII", "rw", "MATRIX_DIM 256 256", '-', 0, 0,
         "4004 k: Too many elements (more than 65535)\n"},
        {"CURVE", "rw", "", '-', 0, 0, ""},
        {"VALUE", "shift", "", '-', 0, 0, "4004 k: Associated RECORD_LAYOUT is not supported.\n"},
        {"VALUE", "ax", "", '-', 0, 0,
         "4004 k: CHARACTERISTIC without FNC_VALUES in its record layout.\n"},
        {"VALUE", "nope", "", '-', 0, 0,
         "2005 nope\n4004 k: Could not find associated RECORD_LAYOUT\n"},
        {"VALUE", "alt", "", '-', 0, 0, "4004 k: ALTERNATE_WITH_X Index mode not supported.\n"},
        {"VALUE", "rw", "/begin VIRTUAL_CHARACTERISTIC \"X1\" a /end VIRTUAL_CHARACTERISTIC", '-',
         0, 0, "4004 Virtual Characteristic k not supported\n"},
        {"VALUE", "rw",
         "MAX_REFRESH 1 1 STEP_SIZE 1 GUARD_RAILS ENCODING UTF8 REF_MEMORY_SEGMENT s", 'O', 0, 0,
         "4004 k: Ignored REF_MEMORY_SEGMENT\n4004 k: Ignored MAX_REFRESH\n"
         "4004 k: Ignored GUARD_RAILS\n4004 k: Ignored ENCODING\n4004 k: Ignored STEP_SIZE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.layout + " " + c.extra);
        Imported t(characteristic("k", c.type, c.layout, c.extra));
        EXPECT_EQ(t.messages(), c.messages);
        switch (c.kind) {
        case 'O':
            ASSERT_NE(t.option("k"), nullptr);
            break;
        // The braces are needed because s is initialized here; without them the labels below would
        // jump past its initialization, which does not compile.
        case 'S': {
            auto* s = dynamic_cast<vellora::EcuString*>(
                t.vdf->find(vellora::VdfObjectId::EcuString, "k"));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->length(), c.size0);
            break;
        }
        case 'T':
            ASSERT_NE(t.table("k"), nullptr);
            EXPECT_EQ(t.table("k")->xAxis().siteCount(), c.size0);
            break;
        case 'M':
            ASSERT_NE(t.map("k"), nullptr);
            EXPECT_EQ(t.map("k")->axisObject(0).siteCount(), c.size0);
            EXPECT_EQ(t.map("k")->axisObject(1).siteCount(), c.size1);
            break;
        default:
            // Looks among all items rather than in one kind, so a refused characteristic cannot
            // hide as another kind of object.
            EXPECT_EQ(t.vdf->findItem("k"), nullptr);
        }
    }
}

TEST(A2lImportCharacteristics, FieldsOfACharacteristic)
{
    // u and cal differ in CALIBRATION_ACCESS, s has no READ_ONLY of its own, lv has both a
    // conversion and a format in IF_DATA, and tc has a layout that runs by columns.
    Imported t(characteristic("u", "VALUE", "rw", "READ_ONLY") +
               characteristic("s", "VALUE", "col",
                              "CALIBRATION_ACCESS NOT_IN_MCD_SYSTEM EXTENDED_LIMITS -10 200 "
                              "BIT_MASK 0xF0") +
               characteristic("cal", "VALUE", "rw", "READ_ONLY CALIBRATION_ACCESS CALIBRATION") +
               "/begin CHARACTERISTIC lv \"\" VALUE 0x7000 rw 0.5 lin 20 60 "
               "/begin IF_DATA KORR FORMAT \"0.000\" /end IF_DATA /end CHARACTERISTIC\n" +
               "/begin CHARACTERISTIC tc \"\" VAL_BLK 0x7100 col 0 NO_COMPU_METHOD 0 1 "
               "MATRIX_DIM 3 /end CHARACTERISTIC\n");
    // From lv alone, whose MaxDiff is 0.5; the others give 0. The message does not prevent the
    // import.
    EXPECT_EQ(t.messages(), "4004 MaxDiff\n");
    vellora::Option* u = t.option("u");
    ASSERT_NE(u, nullptr);
    // Two bytes, from the UWORD of the layout rw; a characteristic takes its data type from the
    // layout.
    EXPECT_EQ(u->address().size, 2u);
    EXPECT_FALSE(u->flags() & vellora::EcuObject::kSigned);
    EXPECT_TRUE(u->isReadOnly());
    EXPECT_FALSE(u->flags() & vellora::EcuObject::kMeasurement);
    vellora::Option* s = t.option("s");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags() & vellora::EcuObject::kSigned);
    // NOT_IN_MCD_SYSTEM makes the object read-only as well as hidden, without a READ_ONLY keyword.
    EXPECT_TRUE(s->isReadOnly());
    EXPECT_TRUE(s->flags() & vellora::EcuObject::kHidden);
    // There is no conversion, so the extended limit is the raw value itself.
    EXPECT_DOUBLE_EQ(s->extendedRawMinimum().value.toDouble(), -10.0);
    // An explicit CALIBRATION outranks READ_ONLY on the same object.
    EXPECT_FALSE(t.option("cal")->isReadOnly());
    vellora::Option* lv = t.option("lv");
    ASSERT_NE(lv, nullptr);
    // The limits convert after the conversion is known.
    EXPECT_DOUBLE_EQ(lv->rawMinimum().value.toDouble(), 20.0);
    // The format in IF_DATA goes before that of the conversion, which would have given "####.99".
    EXPECT_EQ(lv->displayFormat(), "0.000");
    EXPECT_TRUE(t.table("tc")->columnDirection());
}

TEST(A2lImportFunctions, CategoriesAndAnnotations)
{
    // S is claimed by F1, F2 and the group G; L1 and L2 claim each other; one function is called
    // A2L like a category the import makes itself. G also lists an object that was refused and a
    // name that does not exist.
    Imported t(
        std::string("/begin FUNCTION F1 \"first\" "
                    "/begin ANNOTATION ANNOTATION_LABEL \"L & <b>\" ANNOTATION_ORIGIN \"o\" "
                    "/begin ANNOTATION_TEXT \"line  one\" \" edge \" /end ANNOTATION_TEXT "
                    "/end ANNOTATION "
                    "/begin SUB_FUNCTION S /end SUB_FUNCTION /end FUNCTION\n"
                    "/begin FUNCTION F2 \"\" /begin SUB_FUNCTION S /end SUB_FUNCTION "
                    "/end FUNCTION\n"
                    "/begin FUNCTION A2L \"\" /end FUNCTION\n"
                    "/begin FUNCTION L1 \"\" /begin SUB_FUNCTION L2 /end SUB_FUNCTION "
                    "/end FUNCTION\n"
                    "/begin FUNCTION L2 \"\" /begin SUB_FUNCTION L1 /end SUB_FUNCTION "
                    "/end FUNCTION\n"
                    "/begin GROUP G \"Group G\" /begin FUNCTION_LIST S F1 /end FUNCTION_LIST "
                    "/begin SUB_GROUP F2 /end SUB_GROUP "
                    "/begin REF_CHARACTERISTIC bad k /end REF_CHARACTERISTIC "
                    "/begin REF_MEASUREMENT N none /end REF_MEASUREMENT /end GROUP\n") +
        characteristic("k", "VALUE", "rw", "/begin FUNCTION_LIST undeclared /end FUNCTION_LIST") +
        characteristic("bad", "CUBOID", "rw", "") +
        "/begin MEASUREMENT N \"\" UWORD NO_COMPU_METHOD 0 0 0 1 ECU_ADDRESS 0x100 "
        "/end MEASUREMENT\n");
    // The first parent stays and later claims are refused: F2 gives the first message about S, the
    // group the second. L1 is already above L2, so L2 may not take it as a child. The group's
    // references to bad and none add no message.
    EXPECT_EQ(t.messages(),
              "4004 bad: CUBOID CHARACTERISTIC not implemented\n"
              "4004 Function: S: Categories currently may not have multiple parent categories\n"
              "4004 L1: Categories may not be their own parent categories\n"
              "4004 S: Categories currently may not have multiple parent categories\n");
    vellora::Vdf& vdf = *t.vdf;
    const auto category = [&](const char* name) { return vdf.findCategory(name); };
    ASSERT_NE(category("F1"), nullptr);
    // Label, origin and each text string become a heading, an italic part and a paragraph, with
    // markup characters escaped. HTML would collapse or drop extra spaces, so the second of two in
    // a row and those at the edges become "&nbsp;".
    EXPECT_EQ(category("F1")->description(),
              "<h1>L &amp; &lt;b&gt;</h1><i>o</i><p>line &nbsp;one</p><p>&nbsp;edge&nbsp;</p>");
    EXPECT_EQ(category("F1")->longIdentifier(), "first");
    // A function is titled by its name, with the long identifier kept apart; the group below takes
    // its long identifier as title.
    EXPECT_EQ(category("F1")->title(), "F1");
    EXPECT_EQ(category("S")->parent(), category("F1"));
    EXPECT_EQ(category("F1")->parent(), category("G"));
    // F2 is a function but is named under SUB_GROUP; the name alone decides which category is
    // placed below G.
    EXPECT_EQ(category("F2")->parent(), category("G"));
    EXPECT_EQ(category("L2")->parent(), category("L1"));
    // Stays without a parent because the claim that would have closed the circle was refused.
    EXPECT_EQ(category("L1")->parent(), nullptr);
    EXPECT_EQ(category("G")->title(), "Group G");
    EXPECT_EQ(category("G")->description(), "");
    // Created just from the FUNCTION_LIST of k, with the name serving as title.
    ASSERT_NE(category("undeclared"), nullptr);
    EXPECT_EQ(category("undeclared")->title(), "undeclared");
    EXPECT_EQ(category("undeclared")->parent(), nullptr);
    int a2lCategories = 0;
    for (int i = 0; i < vdf.categoryCount(); ++i)
        a2lCategories += vdf.categoryAt(i)->name() == "A2L";
    // The declared function does not merge with the import's own category of the same name; both
    // exist side by side.
    EXPECT_EQ(a2lCategories, 2);

    const auto categoryNames = [&](const vellora::VdfItem& item) {
        std::string out;
        for (std::int32_t index : item.categories())
            out += vdf.categoryAt(index)->name().toUtf8() + ";";
        return out;
    };
    // Functions come first, then the fixed category, then the group, which is applied after the
    // objects exist. k belongs to G although bad, listed before it, was not imported.
    EXPECT_EQ(categoryNames(*t.option("k")), "undeclared;A2L.Characteristics;G;");
    EXPECT_EQ(categoryNames(*t.parameter("N")), "A2L.Measurements;G;");
}

} // namespace loader_objects_tests
