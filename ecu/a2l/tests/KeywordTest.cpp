// Reading and writing keyword classes: children in any order, repeats,
// strangers that end a block, runs of values, counts kept as read, enumerated
// values, and the layout of nodes made in memory.
#include "A2lTestSupport.h"

#include "ecu/a2l/File.h"

#include <gtest/gtest.h>

namespace keyword_tests {

using a2ltest::CollectingReporter;

// Reads keyword text into nodes and compares three results: the report codes, the node fields, and
// the text written back, which is expected to equal the input even after reported errors. The
// struct below wraps a body in a PROJECT and a MODULE and loads it in its constructor, so a test
// can look at file, result and reporter right after construction. Other tests make nodes in
// memory, write them through a cursor or File::write, and compare the text or load it again.
struct ModuleText
{
    A2L::File file;
    CollectingReporter reporter;
    int result = 0;
    std::string text;

    explicit ModuleText(const std::string& body)
    {
        text = "/begin PROJECT p \"\"\n/begin MODULE m \"\"\n" + body +
               "\n/end MODULE\n/end PROJECT\n";
        // The reporter has to be in place before load(). With the default one the first error is
        // raised as a ReporterError, and the constructor would end before the nodes could be
        // compared.
        file.document().setReporter(&reporter);
        result = file.load("k.a2l", text.data(), text.size());
    }
    // Goes to the first module without a check, so the body must leave the wrapper's PROJECT and
    // MODULE in the tree. The errors provoked below do not remove them.
    A2L::MODULE& module() { return file.PROJECT->MODULE[0]; }
    std::string codes() const
    {
        std::string out;
        for (const auto& r : reporter.reports)
            out += (out.empty() ? "" : " ") + std::to_string(r.code);
        return out;
    }
};

// Leaves its block open: the caller adds the children and the "/end CHARACTERISTIC".
const char* const kCharacteristic = "/begin CHARACTERISTIC k \"\" VALUE 0x1000 rl 0 cm 0 255\n";

// Two ANNOTATION blocks stand on either side of BIT_MASK. They have to land in one list in reading
// order, while the written text keeps BIT_MASK between them: a node that was read is written in
// the order of its text, not of its slots.
TEST(A2lKeywords, ChildrenInAnyOrderReadIntoTheirSlots)
{
    ModuleText t(std::string(kCharacteristic) +
                 "  /begin ANNOTATION ANNOTATION_LABEL \"first\" /end ANNOTATION\n"
                 "  BIT_MASK 0xFFFFFFFFFF\n"
                 "  /begin ANNOTATION ANNOTATION_LABEL \"second\" /end ANNOTATION\n"
                 "  ECU_ADDRESS_EXTENSION -2 READ_ONLY\n"
                 "/end CHARACTERISTIC");
    ASSERT_EQ(t.result, 0) << t.codes();
    const A2L::CHARACTERISTIC& k = t.module().CHARACTERISTIC[0];
    EXPECT_EQ(k.Name.value(), "k");
    EXPECT_EQ(k.Type.value, 8u);
    EXPECT_EQ(k.Address.value, 0x1000u);
    EXPECT_EQ(k.UpperLimit.value, 255.0);
    ASSERT_EQ(k.ANNOTATION.size(), 2u);
    EXPECT_EQ(k.ANNOTATION[0].ANNOTATION_LABEL->Label.value(), "first");
    EXPECT_EQ(k.ANNOTATION[1].ANNOTATION_LABEL->Label.value(), "second");
    // Masks are 64 bits wide.
    EXPECT_EQ(k.BIT_MASK->Mask.value, 0xFFFFFFFFFFull);
    EXPECT_EQ(k.ECU_ADDRESS_EXTENSION->Extension.value, -2);
    // A keyword without values is a flag: its slot tests true once the word was read and false
    // when it is absent.
    EXPECT_TRUE(k.READ_ONLY);
    EXPECT_FALSE(k.DISCRETE);
    EXPECT_EQ(t.file.write(), t.text);
}

// A slot for a single child reports a repeat as 3009, and the repeat's values reach no field. The
// repeat is still read to its end, so the rest of the block gives no further codes. The cases are
// a plain keyword, one nested a level deeper and a child written as a block.
TEST(A2lKeywords, ARepeatedOnceOnlyChildKeepsTheFirst)
{
    ModuleText k(std::string(kCharacteristic) + "BIT_MASK 1 BIT_MASK 2 /end CHARACTERISTIC");
    EXPECT_EQ(k.codes(), "3009");
    EXPECT_EQ(k.result, 3009);
    EXPECT_EQ(k.module().CHARACTERISTIC[0].BIT_MASK->Mask.value, 1u);
    // BIT_MASK 2 is in no node, yet it has to come back: a repeat is dropped from the tree but not
    // from the text.
    EXPECT_EQ(k.file.write(), k.text);
    ModuleText axis(std::string(kCharacteristic) +
                    "/begin AXIS_DESCR STD_AXIS n cm 4 0 1 FIX_AXIS_PAR 0 1 4 FIX_AXIS_PAR 5 1 4 "
                    "/end AXIS_DESCR /end CHARACTERISTIC");
    EXPECT_EQ(axis.codes(), "3009");
    EXPECT_EQ(axis.module().CHARACTERISTIC[0].AXIS_DESCR[0].FIX_AXIS_PAR->Offset.value, 0.0);
    ModuleText group("/begin GROUP g \"\" /begin SUB_GROUP a /end SUB_GROUP /begin SUB_GROUP b "
                     "/end SUB_GROUP /end GROUP");
    EXPECT_EQ(group.codes(), "3009");
    EXPECT_EQ(group.module().GROUP[0].SUB_GROUP->Identifier[0].value(), "a");
    // Lists keep every occurrence.
    ModuleText rights("/begin USER_RIGHTS u /begin REF_GROUP a /end REF_GROUP "
                      "/begin REF_GROUP b c /end REF_GROUP /end USER_RIGHTS");
    EXPECT_EQ(rights.codes(), "");
    ASSERT_EQ(rights.module().USER_RIGHTS[0].REF_GROUP.size(), 2u);
    EXPECT_EQ(rights.module().USER_RIGHTS[0].REF_GROUP[1].Identifier.size(), 2u);
}

TEST(A2lKeywords, AStrangerEndsEveryBlockThatDoesNotKnowIt)
{
    // Outside "/begin": each level reports the missing "/end" and the name.
    ModuleText word(std::string(kCharacteristic) + "BIT_MASKK 1\n/end CHARACTERISTIC");
    EXPECT_EQ(word.codes(), "1001 3005 1001 3005 1001 3005");
    EXPECT_EQ(word.result, 1001);
    const A2L::Message& first = word.reporter.reports[0];
    EXPECT_EQ(first.text, "Expected end, got symbol: ident");
    EXPECT_EQ(first.line, 4);
    EXPECT_EQ(word.reporter.reports[1].text, "CHARACTERISTIC");
    EXPECT_EQ(word.reporter.reports[3].text, "MODULE");
    EXPECT_EQ(word.reporter.reports[5].text, "PROJECT");
    // What was read stays, and the text is written back as it was.
    EXPECT_EQ(word.module().CHARACTERISTIC.size(), 1u);
    EXPECT_EQ(word.file.write(), word.text);

    // Opening a block: a second 1001 instead of 3005.
    ModuleText block(std::string(kCharacteristic) + "/begin ANOTATION /end ANOTATION\n"
                                                    "/end CHARACTERISTIC");
    EXPECT_EQ(block.codes(), "1001 1001 1001 1001 1001 1001");
    EXPECT_EQ(block.file.write(), block.text);

    // A keyword outside "/begin" written as a block reads nothing and stops.
    ModuleText wrongForm(std::string(kCharacteristic) + "/begin BIT_MASK 1 /end BIT_MASK\n"
                                                        "/end CHARACTERISTIC");
    EXPECT_EQ(wrongForm.result, 1001);
    EXPECT_EQ(wrongForm.file.write(), wrongForm.text);

    // With the throwing reporter the first error ends the load.
    A2L::File thrown;
    EXPECT_THROW(thrown.load("t.a2l", word.text.data(), word.text.size()), A2L::ReporterError);
}

// MODULE is parsed straight from a token list, without the wrapper. The text stops after "BIT_MASK
// 3" with CHARACTERISTIC and MODULE both open, yet one report has to come out, unlike the pair per
// level that an unknown word gives.
TEST(A2lKeywords, InputEndingInsideChildrenReportsOnceFromTheModule)
{
    A2L::File file;
    CollectingReporter reporter;
    file.document().setReporter(&reporter);
    a2ltest::tokenize(file.document(),
                      std::string("/begin MODULE m \"\"\n") + kCharacteristic + "BIT_MASK 3");
    A2L::TokenCursor cursor(file.document());
    A2L::MODULE module(&file);
    module.parse(cursor);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].code, 1001);
    EXPECT_EQ(reporter.reports[0].text, "Expected ident, got symbol: end");
    ASSERT_EQ(module.CHARACTERISTIC.size(), 1u);
    EXPECT_EQ(module.CHARACTERISTIC[0].BIT_MASK->Mask.value, 3u);
}

// A run ends at the first token that cannot continue it. In "MATRIX_DIM 2 3 4 5 NUMBER 4" the word
// NUMBER ends it after four numbers and is then read as the next child; in "MATRIX_DIM NUMBER 4"
// it does so before the first number, which leaves an empty list and no report.
TEST(A2lKeywords, RunsOfValuesAndStatedCounts)
{
    ModuleText t(std::string(kCharacteristic) +
                 "MATRIX_DIM 2 3 4 5 NUMBER 4 /end CHARACTERISTIC\n" + kCharacteristic +
                 "MATRIX_DIM NUMBER 4 /end CHARACTERISTIC\n" +
                 "/begin COMPU_TAB t3 \"\" TAB_INTP 3 1 10 2 20 3 30 4 40 5 50 /end COMPU_TAB\n"
                 "/begin COMPU_TAB t5 \"\" TAB_NOINTP 5 1 10 2 20 DEFAULT_VALUE_NUMERIC 0 "
                 "/end COMPU_TAB\n"
                 "/begin COMPU_VTAB v \"\" TAB_VERB 2 0 \"a\" 1 \"b\" 2 \"c\" /end COMPU_VTAB\n"
                 "/begin COMPU_VTAB none \"\" TAB_VERB 2 DEFAULT_VALUE \"?\" /end COMPU_VTAB\n"
                 "/begin COMPU_VTAB_RANGE r \"\" 1 0 9.5 \"low\" /end COMPU_VTAB_RANGE\n"
                 "/begin FRAME f \"\" 1 10 FRAME_MEASUREMENT a b c\n"
                 "  /begin IF_DATA XCP /end IF_DATA /end FRAME");
    EXPECT_EQ(t.codes(), "");
    const A2L::MODULE& m = t.module();
    ASSERT_EQ(m.CHARACTERISTIC.size(), 2u);
    ASSERT_EQ(m.CHARACTERISTIC[0].MATRIX_DIM->Dimension.size(), 4u);
    EXPECT_EQ(m.CHARACTERISTIC[0].MATRIX_DIM->Dimension[3].value, 5);
    EXPECT_EQ(m.CHARACTERISTIC[0].NUMBER->Number.value, 4);
    EXPECT_TRUE(m.CHARACTERISTIC[1].MATRIX_DIM->Dimension.empty());
    EXPECT_TRUE(m.CHARACTERISTIC[1].NUMBER);

    // Counts are kept as read and bound nothing.
    EXPECT_EQ(m.COMPU_TAB[0].NumberValuePairs.value, 3);
    ASSERT_EQ(m.COMPU_TAB[0].Pair.size(), 5u);
    EXPECT_EQ(m.COMPU_TAB[0].Pair[4].OutVal.value, 50.0);
    EXPECT_EQ(m.COMPU_TAB[1].NumberValuePairs.value, 5);
    EXPECT_EQ(m.COMPU_TAB[1].Pair.size(), 2u);
    EXPECT_TRUE(m.COMPU_TAB[1].DEFAULT_VALUE_NUMERIC);
    EXPECT_EQ(m.COMPU_VTAB[0].Pair.size(), 3u);
    EXPECT_EQ(m.COMPU_VTAB[0].Pair[2].OutVal.value(), "c");
    EXPECT_TRUE(m.COMPU_VTAB[1].Pair.empty());
    EXPECT_EQ(m.COMPU_VTAB[1].DEFAULT_VALUE->DisplayString.value(), "?");
    EXPECT_EQ(m.COMPU_VTAB_RANGE[0].Triple[0].InValMax.value, 9.5);
    EXPECT_EQ(m.COMPU_VTAB_RANGE[0].Triple[0].typeWord(), 0xFFFF3003u);
    // The run of identifiers ends at the "/begin" of the next child.
    EXPECT_EQ(m.FRAME[0].FRAME_MEASUREMENT->Identifier.size(), 3u);
    EXPECT_EQ(m.FRAME[0].IF_DATA.size(), 1u);
    EXPECT_EQ(t.file.write(), t.text);
}

// A bad number stays local to its field. 70000 does not fit Resolution: 4003 is reported, the
// field is 0, and reading goes on, so Accuracy and the limits are right. In UNIT six exponents
// stand where one more is expected, so the "/end" is reported as 1001 and the exponents already
// read remain.
TEST(A2lKeywords, NumbersOutOfRangeAndMissingOnes)
{
    ModuleText t("/begin MEASUREMENT m \"\" UWORD cm 70000 0.5 0 1 /end MEASUREMENT\n"
                 "/begin UNIT u \"\" \"m\" EXTENDED_SI SI_EXPONENTS 1 0 0 0 0 0 /end UNIT");
    EXPECT_EQ(t.codes(), "4003 1001");
    const A2L::MEASUREMENT& m = t.module().MEASUREMENT[0];
    EXPECT_EQ(m.Resolution.value, 0);
    EXPECT_EQ(m.Accuracy.value, 0.5);
    EXPECT_EQ(m.UpperLimit.value, 1.0);
    EXPECT_EQ(t.reporter.reports[1].text, "Expected number, got symbol: end");
    EXPECT_EQ(t.module().UNIT[0].SI_EXPONENTS->Length.value, 1);
    // The text keeps 70000 although the field holds 0.
    EXPECT_EQ(t.file.write(), t.text);
}

// Values and child keywords are both identifiers, so a run of names has to stop at a word the
// block knows as a child. The values of Car end at VAR_MEASUREMENT, which gives three and not a
// fourth.
TEST(A2lKeywords, VariantCoding)
{
    ModuleText t("/begin VARIANT_CODING\n"
                 "  VAR_SEPARATOR \".\" VAR_NAMING NUMERIC\n"
                 "  /begin VAR_CRITERION Car \"\" Limo Sedan Van VAR_MEASUREMENT CarType\n"
                 "    VAR_SELECTION_CHARACTERISTIC CarSel\n"
                 "  /end VAR_CRITERION\n"
                 "  /begin VAR_FORBIDDEN_COMB Car Limo Gear /end VAR_FORBIDDEN_COMB\n"
                 "  /begin VAR_CHARACTERISTIC k Car Gear /begin VAR_ADDRESS 0x10 0x20 /end "
                 "VAR_ADDRESS /end VAR_CHARACTERISTIC\n"
                 "/end VARIANT_CODING\n"
                 "/begin GROUP g \"\" /begin REF_MEASUREMENT /end REF_MEASUREMENT /end GROUP\n"
                 "/begin FUNCTION f \"\" /begin OUT_MEASUREMENT nowhere /end OUT_MEASUREMENT\n"
                 "/end FUNCTION");
    // The odd criterion misses its value at the "/end".
    EXPECT_EQ(t.codes(), "1001");
    EXPECT_EQ(t.reporter.reports[0].text, "Expected ident, got symbol: end");
    const A2L::VARIANT_CODING& v = *t.module().VARIANT_CODING;
    const A2L::VAR_CRITERION& c = v.VAR_CRITERION[0];
    ASSERT_EQ(c.Value.size(), 3u);
    EXPECT_EQ(c.Value[2].value(), "Van");
    EXPECT_EQ(c.VAR_MEASUREMENT->Name.value(), "CarType");
    EXPECT_EQ(c.VAR_SELECTION_CHARACTERISTIC->Name.value(), "CarSel");
    // "Car Limo Gear" is one pair and a half. The second entry stays in the list with its name and
    // an empty CriterionValue, and code that walks the list has to expect that.
    ASSERT_EQ(v.VAR_FORBIDDEN_COMB[0].Criterion.size(), 2u);
    EXPECT_EQ(v.VAR_FORBIDDEN_COMB[0].Criterion[1].CriterionName.value(), "Gear");
    EXPECT_TRUE(v.VAR_FORBIDDEN_COMB[0].Criterion[1].CriterionValue.empty());
    EXPECT_EQ(v.VAR_CHARACTERISTIC[0].CriterionName.size(), 2u);
    EXPECT_EQ(v.VAR_CHARACTERISTIC[0].VAR_ADDRESS->Address[1].value, 0x20u);
    EXPECT_EQ(v.VAR_NAMING->Tag.value, 1u);
    EXPECT_TRUE(t.module().GROUP[0].REF_MEASUREMENT->Identifier.empty());
    // Names are stored, not resolved.
    const A2L::FUNCTION& f = t.module().FUNCTION[0];
    EXPECT_EQ(f.OUT_MEASUREMENT->Identifier[0].value(), "nowhere");
    EXPECT_EQ(t.file.write(), t.text);

    // A criterion made in memory writes its values before its children and
    // reads back the same.
    A2L::File made;
    A2L::MODULE* m = made.PROJECT.create()->MODULE.create();
    made.PROJECT->Name.set("p");
    m->Name.set("m");
    A2L::VAR_CRITERION* crit = m->VARIANT_CODING.create()->VAR_CRITERION.create();
    crit->Name.set("Car");
    // The child is made before the values. Written in that order, Limo would come after
    // "VAR_MEASUREMENT CarType" and be read as an unknown word, so the values have to go first.
    crit->VAR_MEASUREMENT.create()->Name.set("CarType");
    for (const char* value : {"Limo", "Sedan", "Van"})
        crit->Value.create()->set(value);
    const std::string written = made.write();
    A2L::File again;
    ASSERT_EQ(again.load("v.a2l", written.data(), written.size()), 0);
    const A2L::VAR_CRITERION& read = again.PROJECT->MODULE[0].VARIANT_CODING->VAR_CRITERION[0];
    EXPECT_EQ(read.Value.size(), 3u);
    EXPECT_EQ(read.VAR_MEASUREMENT->Name.value(), "CarType");
    EXPECT_EQ(again.write(), written);
}

// FNC_VALUES occurs twice in a single slot, hence the one 3009; RESERVED also occurs twice but is
// a list and keeps both.
TEST(A2lKeywords, RecordLayoutSlots)
{
    ModuleText t("/begin RECORD_LAYOUT rl NO_AXIS_PTS_X 2 UBYTE AXIS_PTS_X 3 UWORD INDEX_INCR "
                 "DIRECT RESERVED 1 BYTE FNC_VALUES 4 FLOAT32_IEEE COLUMN_DIR DIRECT RESERVED 5 "
                 "WORD FNC_VALUES 6 UBYTE ROW_DIR DIRECT /end RECORD_LAYOUT");
    EXPECT_EQ(t.codes(), "3009");
    const A2L::RECORD_LAYOUT& rl = t.module().RECORD_LAYOUT[0];
    EXPECT_EQ(rl.NO_AXIS_PTS_X->Datatype.value, 1u);
    EXPECT_EQ(rl.AXIS_PTS_X->Position.value, 3);
    ASSERT_EQ(rl.RESERVED.size(), 2u);
    EXPECT_EQ(rl.RESERVED[1].DataSize.value, 2u);
    EXPECT_EQ(rl.FNC_VALUES->Position.value, 4);
    EXPECT_EQ(rl.FNC_VALUES->Datatype.value, 10u);
    // COLUMN_DIR is 4 here but 2 in the IndexMode of LAYOUT, checked in EnumeratedValues. The
    // number belongs to the word list of its class, so it cannot be carried from one enumerated
    // class to another.
    EXPECT_EQ(rl.FNC_VALUES->IndexMode.value, 4u);
    EXPECT_EQ(t.file.write(), t.text);

    // A new layout writes its children in slot order, whatever the order
    // they were made in.
    A2L::File file;
    A2L::RECORD_LAYOUT layout(&file);
    layout.Name.set("made");
    layout.STATIC_RECORD_LAYOUT.create();
    A2L::NO_AXIS_PTS_X* count = layout.NO_AXIS_PTS_X.create();
    count->Position.value = 1;
    count->Datatype.value = 3;
    A2L::AXIS_PTS_X* axis = layout.AXIS_PTS_X.create();
    axis->Position.value = 2;
    axis->Datatype.value = 3;
    axis->IndexIncr.value = 1;
    axis->Addressing.value = 5;
    A2L::FNC_VALUES* values = layout.FNC_VALUES.create();
    values->Position.value = 3;
    values->Datatype.value = 10;
    values->IndexMode.value = 4;
    values->AddressType.value = 5;
    A2L::TokenCursor cursor(file.document());
    layout.write(cursor);
    // Line breaks depend on the class too: FNC_VALUES keeps its first value on the keyword's line,
    // AXIS_PTS_X puts it on the next. The numbers set above come out as words, for instance
    // Datatype 3 as UWORD.
    EXPECT_EQ(file.document().tokens().text(),
              "/begin RECORD_LAYOUT made\n"
              "  AXIS_PTS_X\n    2\n    UWORD\n    INDEX_INCR\n    DIRECT\n"
              "  FNC_VALUES 3\n    FLOAT32_IEEE\n    COLUMN_DIR\n    DIRECT\n"
              "  NO_AXIS_PTS_X\n    1\n    UWORD\n"
              "  STATIC_RECORD_LAYOUT\n"
              "/end RECORD_LAYOUT");
}

TEST(A2lKeywords, EnumeratedValues)
{
    ModuleText t("/begin MEASUREMENT a \"\" FLOAT32_IEEE cm 0 0 0 1 BYTE_ORDER MSB_FIRST "
                 "LAYOUT COLUMN_DIR /end MEASUREMENT\n"
                 "/begin MEASUREMENT b \"\" float32_ieee cm 0 0 0 1 /end MEASUREMENT\n"
                 "/begin COMPU_METHOD c \"\" TAB_INTP \"\" \"\" /end COMPU_METHOD\n"
                 "/begin COMPU_TAB t \"\" TAB_INTP 0 /end COMPU_TAB");
    const A2L::MEASUREMENT& a = t.module().MEASUREMENT[0];
    EXPECT_EQ(a.Datatype.value, 10u);
    EXPECT_EQ(a.Datatype.name(), "FLOAT32_IEEE");
    EXPECT_EQ(a.BYTE_ORDER->ByteOrder.value, 4u);
    EXPECT_EQ(a.LAYOUT->IndexMode.value, 2u);
    EXPECT_EQ(t.module().COMPU_METHOD[0].ConversionType.value, 5u);
    EXPECT_EQ(t.module().COMPU_TAB[0].ConversionType.value, 1u);
    EXPECT_NE(A2L::CHARACTERISTIC_Type::kKind, A2L::TYPEDEF_CHARACTERISTIC_Type::kKind);

    // A word the class does not list: 2003 at the word, value 0, kept.
    const A2L::MEASUREMENT& b = t.module().MEASUREMENT[1];
    EXPECT_EQ(b.Datatype.value, 0u);
    EXPECT_EQ(b.Datatype.name(), "");
    ASSERT_EQ(t.codes(), "2003");
    EXPECT_EQ(t.reporter.reports[0].text, "symbol: ident, value: float32_ieee");
    EXPECT_EQ(t.reporter.reports[0].line, 4);
    // Columns count from 1: the 24 characters from "/begin" to the blank after the empty string
    // put the word at 25.
    EXPECT_EQ(t.reporter.reports[0].column, 25);
    EXPECT_EQ(t.result, 2003);
    // Measurement b has value 0 and still writes float32_ieee, since the word it was read from is
    // kept. This comparison has to stand before the Datatype of a is changed below, which alters
    // the text.
    EXPECT_EQ(t.file.write(), t.text);

    // A value a program sets renames the word; an unset new one cannot be
    // written.
    t.module().MEASUREMENT[0].Datatype.value = 11;
    EXPECT_NE(t.file.write().find("FLOAT64_IEEE cm"), std::string::npos);
    A2L::File file;
    // A new value starts at 0, which is no word of the list, and has no word from a text to fall
    // back on, so writing it raises.
    A2L::DataType unset(&file);
    A2L::TokenCursor cursor(file.document());
    try {
        unset.write(cursor);
        FAIL();
    } catch (const A2L::EnumValueNotSet& e) {
        EXPECT_STREQ(e.what(), "A2L::EnumValueNotSet: DataType");
        EXPECT_EQ(e.code(), 3012);
    }
    // Not an identifier: 1001, the value stays.
    ModuleText number("/begin MEASUREMENT a \"\" 12 cm 0 0 0 1 /end MEASUREMENT");
    ASSERT_FALSE(number.reporter.reports.empty());
    EXPECT_EQ(number.reporter.reports[0].text, "Expected ident, got symbol: decimal");
    EXPECT_EQ(number.module().MEASUREMENT[0].Datatype.value, 0u);
}

TEST(A2lKeywords, AnEnumeratedWordMatchesOnlyItsWholeKeyword)
{
    // Each keyword gives its position; a keyword's beginning, a keyword
    // with more after it, one with a zero byte inside and other cases give 0.
    A2L::File file;
    A2L::DataType type(&file);
    const A2L::EnumInfo& info = type.info();
    // Positions count from 1, which leaves 0 free for no match: keywords[0] gives 1.
    for (std::uint32_t n = 0; n < info.count; ++n)
        EXPECT_EQ(type.lookup(info.keywords[n]), n + 1) << info.keywords[n];
    // The last entry needs its length spelled out. Built from the bare literal, the view would
    // stop at the zero byte and be the valid word UBYTE; with length 6 the zero is part of the
    // word.
    const std::string_view strangers[] = {"",
                                          "U",
                                          "UBYT",
                                          "UBYTEX",
                                          "FLOAT32_",
                                          "float32_ieee",
                                          "FLOAT32_IEEE ",
                                          std::string_view("UBYTE\0", 6)};
    for (const std::string_view word : strangers)
        EXPECT_EQ(type.lookup(word), 0u) << word;
}

// One cursor serves the first three writes, so the blocks follow each other in the document and
// one string covers them. Unset fields take a writable form: a text becomes "", a number 0, and an
// empty Conversion becomes NO_COMPU_METHOD.
TEST(A2lWritingKeywords, NewNodesFollowTheirClassLayout)
{
    A2L::File file;
    A2L::TokenCursor cursor(file.document());
    A2L::TYPEDEF_MEASUREMENT tm(&file);
    tm.Name.set("tm");
    tm.Datatype.value = 1;
    tm.write(cursor);
    A2L::TYPEDEF_AXIS ta(&file);
    ta.Name.set("ta");
    ta.InputQuantity.set("q");
    ta.RecordLayout.set("rl");
    ta.write(cursor);
    A2L::VAR_FORBIDDEN_COMB comb(&file);
    A2L::VAR_FORBIDDEN_COMB::CRITERION* c = comb.Criterion.create();
    c->CriterionName.set("Car");
    c->CriterionValue.set("Limo");
    comb.write(cursor);
    EXPECT_EQ(file.document().tokens().text(),
              "/begin TYPEDEF_MEASUREMENT\n  tm\n  \"\"\n  UBYTE\n  NO_COMPU_METHOD\n  0\n  0\n"
              "  0\n  0\n/end TYPEDEF_MEASUREMENT\n"
              "/begin TYPEDEF_AXIS ta\n  \"\"\n  q\n  rl\n  0\n  NO_COMPU_METHOD\n  0\n  0\n"
              "  0\n/end TYPEDEF_AXIS\n"
              "/begin VAR_FORBIDDEN_COMB Car\n  Limo\n/end VAR_FORBIDDEN_COMB");
    // The repaired Conversion is held by the node.
    EXPECT_EQ(tm.Conversion.value(), "NO_COMPU_METHOD");

    A2L::CHARACTERISTIC k(&file);
    k.Name.set("k");
    k.Type.value = 8;
    k.Deposit.set("rl");
    k.write(cursor);
    EXPECT_EQ(k.Conversion.value(), "NO_COMPU_METHOD");
    // Datatype is set so that the missing name is what raises. An empty Conversion has a word to
    // replace it, an empty Name has none.
    A2L::MEASUREMENT unnamed(&file);
    unnamed.Datatype.value = 1;
    EXPECT_THROW(unnamed.write(cursor), A2L::IllegalIdentifierError);
}

// The children are made in the exact reverse of the order expected in the text, from UNIT to
// IF_DATA, so writing in order of creation would fail all three comparisons.
TEST(A2lWritingKeywords, ANewModuleWritesItsChildrenInItsOwnOrder)
{
    A2L::File file;
    A2L::MODULE* m = file.PROJECT.create()->MODULE.create();
    file.PROJECT->Name.set("p");
    m->Name.set("m");
    m->UNIT.create()->Name.set("u");
    m->MEASUREMENT.create()->Name.set("x");
    m->MOD_PAR.create()->EPK.create()->Identifier.set("epk");
    m->IF_DATA.create()->content.add<A2L::Identifier>().set("XCP");
    // Enumerated fields have to be set before write(), since an unset one raises EnumValueNotSet.
    for (A2L::UNIT& u : m->UNIT)
        u.Type.value = 1;
    m->MEASUREMENT[0].Datatype.value = 1;
    const std::string text = file.write();
    const std::size_t ifData = text.find("IF_DATA");
    const std::size_t modPar = text.find("MOD_PAR");
    const std::size_t measurement = text.find("MEASUREMENT");
    const std::size_t unit = text.find("UNIT");
    EXPECT_LT(ifData, modPar);
    EXPECT_LT(modPar, measurement);
    EXPECT_LT(measurement, unit);
    // The child numbering still follows the slots' table order.
    EXPECT_EQ(m->child(A2L::Object::kSlot + 0), &m->A2ML);
    EXPECT_EQ(m->child(A2L::Object::kSlot + 25), &m->VARIANT_CODING);
    A2L::File again;
    ASSERT_EQ(again.load("m.a2l", text.data(), text.size()), 0);
    EXPECT_EQ(again.PROJECT->MODULE[0].MOD_PAR->EPK->Identifier.value(), "epk");
}

} // namespace keyword_tests
