// The keyword classes against the listing of the keyword set in
// data/keywords.txt: every class's code, form, new-node layout, fixed
// parameters (labels and types) and child slots (names, once or many, slot
// order), and the keywords of every enumerated class.
#include "ecu/a2l/File.h"
#include "ecu/a2l/KeywordNames.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

namespace keyword_table_tests {

// The order of the keywords matters, since they are compared one by one with the class's own
// table.
struct ListedEnum
{
    std::uint16_t code = 0;
    std::vector<std::string> keywords;
};

// One fixed parameter, split from a word of the form label:type. The type is stored without its
// suffix, and the suffix sets one of the two flags.
struct ListedParam
{
    std::string label;
    std::string type;
    // Set by the suffix "...": a list of open length.
    bool many = false;
    // Set by the suffix "*5": a list of exactly five values.
    bool five = false;
};

// One line of the listing that is not an enum line. Parameters and children keep the order of the
// line, because their index is the member or slot number in the class.
struct ListedKeyword
{
    std::string name;
    std::uint16_t code = 0;
    std::string form;
    std::string layout;
    bool repair = false;
    std::vector<ListedParam> params;
    // Child name, and whether it may occur more than once.
    std::vector<std::pair<std::string, bool>> children;
};

struct Listing
{
    std::map<std::string, ListedEnum> enums;
    std::vector<ListedKeyword> keywords;
};

// Runs of blanks count as one separator, so no word is ever empty. Text with nothing but blanks
// gives an empty list.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Reads two kinds of line. An enum line holds the class name, the code in hex and the keywords.
// Any other line has three sections divided by bars: the head with name, code, form and layout,
// then the parameters, then the children. If the file can't be opened the listing stays empty, and
// the counts asserted in the first test fail.
Listing readListing()
{
    Listing listing;
    std::ifstream in(korr::testing::dataPath("keywords.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("enum ", 0) == 0) {
            std::vector<std::string> w = words(line);
            ListedEnum e;
            e.code = static_cast<std::uint16_t>(std::stoul(w[2], nullptr, 16));
            e.keywords.assign(w.begin() + 3, w.end());
            listing.enums[w[1]] = e;
            continue;
        }
        const std::size_t bar1 = line.find('|');
        const std::size_t bar2 = line.find('|', bar1 + 1);
        std::vector<std::string> head = words(line.substr(0, bar1));
        ListedKeyword k;
        k.name = head[0];
        k.code = static_cast<std::uint16_t>(std::stoul(head[1], nullptr, 16));
        k.form = head[2];
        k.layout = head[3];
        // The fifth word of the head is optional, so the size is tested before it is read.
        k.repair = head.size() > 4 && head[4] == "no-compu-method";
        // The length leaves out both bars: with bars at 20 and 35 the section starts at 21 and is
        // 14 characters long.
        for (const std::string& p : words(line.substr(bar1 + 1, bar2 - bar1 - 1))) {
            // A lone dash marks a section with no entries.
            if (p == "-")
                continue;
            ListedParam param;
            const std::size_t colon = p.find(':');
            param.label = p.substr(0, colon);
            param.type = p.substr(colon + 1);
            // "Value:float64..." gives the label Value, and the type shrinks from ten characters
            // to the seven of float64. The suffix has to go, or typeCode() would not know the
            // type.
            if (param.type.size() > 3 && param.type.ends_with("...")) {
                param.many = true;
                param.type.resize(param.type.size() - 3);
            }
            if (param.type.ends_with("*5")) {
                param.five = true;
                param.type.resize(param.type.size() - 2);
            }
            k.params.push_back(param);
        }
        for (const std::string& c : words(line.substr(bar2 + 1))) {
            if (c == "-")
                continue;
            // A trailing star means that the child may repeat. It is cut off so that the bare name
            // can be looked up.
            const bool many = c.back() == '*';
            k.children.emplace_back(many ? c.substr(0, c.size() - 1) : c, many);
        }
        listing.keywords.push_back(k);
    }
    return listing;
}

// The file is read once, on the first call. The reference stays valid for the rest of the run, so
// the tests can keep references into it.
const Listing& listing()
{
    static const Listing l = readListing();
    return l;
}

// The type code a listed value type stands for.
std::uint32_t typeCode(const std::string& type)
{
    // Looks first among the plain types, then among the enumerated classes, then among the listed
    // keywords. A type found in none of them records a failure and gives 0.
    static const std::map<std::string, std::uint32_t> plain = {
        {"identifier", 0x0001}, {"string", 0x0002}, {"uint16", 0x1202}, {"int16", 0x1002},
        {"uint32", 0x1204},     {"int32", 0x1004},  {"uint64", 0x1208}, {"float64", 0x1408},
    };
    if (auto it = plain.find(type); it != plain.end())
        return it->second;
    if (auto it = listing().enums.find(type); it != listing().enums.end())
        return it->second.code;
    for (const ListedKeyword& k : listing().keywords)
        if (k.name == type)
            return k.code;
    ADD_FAILURE() << "unknown type " << type;
    return 0;
}

// Block names are tried first. A kind of 0 means that the name is not a block, and the tagged
// keywords are asked next.
std::uint16_t keywordCode(const std::string& name)
{
    if (std::uint16_t code = A2L::blockKeywordKind(name))
        return code;
    return A2L::taggedKeywordKind(name);
}

// Walks all classes and compares names, so it doesn't lean on the hashed look-up that these tests
// check. Gives null for an unknown name.
const A2L::KeywordInfo* findInfo(const std::string& name)
{
    for (const A2L::KeywordInfo* info : A2L::keywordInfos())
        if (name == info->name)
            return info;
    return nullptr;
}

TEST(A2lKeywordTable, EveryListedKeywordHasItsClass)
{
    // The exact counts keep the loop below from passing on a listing that is empty or cut short.
    // They have to be changed together with the listing when a keyword is added.
    ASSERT_EQ(listing().keywords.size(), 198u);
    EXPECT_EQ(A2L::keywordInfos().size(), 198u);
    ASSERT_EQ(listing().enums.size(), 24u);
    A2L::File file;
    // Counts how often each enumerated class turns up as a parameter. The check at the end then
    // shows that all 24 were reached, and so compared.
    std::map<std::string, int> enumsSeen;

    for (const ListedKeyword& k : listing().keywords) {
        SCOPED_TRACE(k.name);
        const A2L::KeywordInfo* info = findInfo(k.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->code, k.code);
        // A record is part of another object and has no keyword in the text, so the name table is
        // not asked for it.
        const bool record = k.form == "record";
        if (!record) {
            EXPECT_EQ(A2L::keywordName(k.code), k.name);
        }
        // Any form other than the first three words counts as a record.
        const A2L::kw::Form form = k.form == "block"     ? A2L::kw::Form::Block
                                   : k.form == "keyword" ? A2L::kw::Form::Keyword
                                   : k.form == "flag"    ? A2L::kw::Form::Flag
                                                         : A2L::kw::Form::Record;
        EXPECT_EQ(info->form, form);
        const int separator = k.layout == "keyword-line" || k.layout == "after-blank" ? 1 : 0;
        EXPECT_EQ(info->firstSeparator, separator);
        EXPECT_EQ((info->flags & A2L::kw::RepairConversion) != 0, k.repair);

        // The object is owned here and destroyed at the end of each pass, before the file it has
        // as parent.
        std::unique_ptr<A2L::Composite> object(info->make(&file));
        // A single object has its code in the low half of the type word and FFFF in the high half:
        // code 0x5021 gives 0xFFFF5021.
        EXPECT_EQ(object->typeWord(), 0xFFFF0000u | k.code);
        EXPECT_EQ(object->parent(), &file);

        ASSERT_EQ(info->params.size(), k.params.size());
        for (std::size_t i = 0; i < k.params.size(); ++i) {
            const ListedParam& p = k.params[i];
            SCOPED_TRACE(p.label);
            EXPECT_EQ(info->params[i].name, p.label);
            // Parameters are numbered from 0 and child slots from kSlot, both through the same
            // child() call.
            A2L::Object* member = object->child(static_cast<int>(i));
            ASSERT_NE(member, nullptr);
            EXPECT_EQ(member->parent(), object.get());
            // For a list the element's code moves to the high half, and the low half tells the
            // kind of list. A float64 (0x1408) gives 0xFFFF1408 alone and 0x14086002 as an open
            // list, and five int32 (0x1004) give 0x10046001.
            std::uint32_t expected = typeCode(p.type);
            if (p.five)
                expected = (expected << 16) | 0x6001;
            else if (p.many)
                expected = (expected << 16) | 0x6002;
            else
                expected |= 0xFFFF0000u;
            EXPECT_EQ(member->typeWord(), expected);
            if (auto* e = dynamic_cast<A2L::BuiltInEnum*>(member)) {
                const ListedEnum& listed = listing().enums.at(p.type);
                EXPECT_EQ(e->info().className, p.type);
                // Asserted, because the loop below indexes the listed keywords up to the class's
                // own count.
                ASSERT_EQ(e->info().count, listed.keywords.size());
                for (std::uint32_t n = 0; n < e->info().count; ++n)
                    EXPECT_EQ(e->info().keywords[n], listed.keywords[n]);
                ++enumsSeen[p.type];
            }
        }
        // One past the last parameter must give null and not run on into the child slots.
        EXPECT_EQ(object->child(static_cast<int>(k.params.size())), nullptr);

        ASSERT_EQ(info->slots.size(), k.children.size());
        for (std::size_t s = 0; s < k.children.size(); ++s) {
            const auto& [name, many] = k.children[s];
            SCOPED_TRACE(name);
            EXPECT_EQ(info->slots[s].name, name);
            A2L::Object* slot = object->child(A2L::Object::kSlot + static_cast<int>(s));
            ASSERT_NE(slot, nullptr);
            // The child's code stands in the high half. The low half is 0x6002 for a child that
            // may repeat and 0x6003 for one that may occur once, so a repeated MODULE (0x5021)
            // gives 0x50216002.
            EXPECT_EQ(slot->typeWord(),
                      (std::uint32_t(keywordCode(name)) << 16) | (many ? 0x6002u : 0x6003u));
            EXPECT_EQ(slot->parent(), object.get());
            EXPECT_EQ(info->findChild(name), static_cast<int>(s));
            EXPECT_EQ(object->slot(name), slot);
        }
        EXPECT_EQ(object->child(A2L::Object::kSlot + static_cast<int>(k.children.size())), nullptr);
        EXPECT_EQ(info->findChild("NOT_A_CHILD"), -1);
        // The names must rise strictly, which also rules out duplicates. This order is separate
        // from the slot order checked above. Starting at 1 leaves tables with no entry or one
        // entry alone.
        for (std::size_t c = 1; c < info->children.size(); ++c)
            EXPECT_LT(A2L::StringView::compare(info->children[c - 1].name, info->children[c].name),
                      0);
    }
    EXPECT_EQ(enumsSeen.size(), 24u);
}

// Every class asked for the child names of every class, and for names near
// them (cut short, one byte changed, one added, empty), in random order: the
// hashed look-up finds what a walk through the class's own names finds.
TEST(A2lKeywordTable, ChildLookUpsAgreeWithTheClassesOwnNames)
{
    // Starts with the empty name, so that is looked up in every class as well.
    std::vector<std::string> names{""};
    for (const A2L::KeywordInfo* info : A2L::keywordInfos())
        for (const A2L::kw::ChildEntry& c : info->children)
            names.push_back(c.name);
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 random(41);
    // Taken before the list grows, so altered names are made only from the names collected above
    // and never from other altered ones.
    const std::size_t known = names.size();
    for (std::size_t k = 0; k < known; ++k) {
        std::string near = names[random() % known];
        switch (random() % 3) {
        case 0:
            near.resize(near.size() / 2);
            break;
        case 1:
            // Flipping the lowest bit turns 'A' into '@', for example, and keeps the length. The
            // test for an empty name avoids a remainder by zero.
            if (!near.empty())
                near[random() % near.size()] ^= 1;
            break;
        default:
            near += static_cast<char>('A' + random() % 26);
            break;
        }
        names.push_back(near);
    }
    for (const A2L::KeywordInfo* info : A2L::keywordInfos()) {
        SCOPED_TRACE(info->name);
        for (const std::string& name : names) {
            // Worked out by a plain walk for each name. An altered name that happens to be a real
            // child is therefore expected to be found.
            int expected = -1;
            for (const A2L::kw::ChildEntry& c : info->children)
                if (name == c.name)
                    expected = c.slot;
            ASSERT_EQ(info->findChild(name), expected) << name;
        }
    }
}

TEST(A2lKeywordTable, EveryKeywordNameHasAClass)
{
    // The name table's keywords are exactly the classes' (A2ML and IF_DATA
    // have classes of their own).
    int named = 0;
    // Walks the whole range of codes, 0x4001 up to 0x503F. Codes without a keyword give an empty
    // name and are skipped.
    for (std::uint16_t code = 0x4001; code < 0x5040; ++code) {
        const std::string name = A2L::keywordName(code);
        if (name.empty())
            continue;
        ++named;
        if (name == "A2ML" || name == "IF_DATA")
            continue;
        const A2L::KeywordInfo* info = findInfo(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->code, code) << name;
    }
    // The total includes A2ML and IF_DATA, which are counted before they are skipped. It catches a
    // name that drops out of the table, which the loop would pass over in silence.
    EXPECT_EQ(named, 134 + 62);
    EXPECT_EQ(A2L::IF_DATA::kKind, 0x5019);
    EXPECT_EQ(A2L::A2ML::kKind, 0x5001);
    EXPECT_EQ(A2L::MODULE::kKind, 0x5021);
    EXPECT_EQ(A2L::CHARACTERISTIC::kKind, 0x500B);
    EXPECT_EQ(A2L::ROOT::kKind, 0x406B);
}

// Both ranges of child() have to be empty for a flag, the parameters from 0 and the slots from
// kSlot.
TEST(A2lKeywordTable, FlagsHaveNoMembers)
{
    A2L::File file;
    A2L::READ_ONLY flag(&file);
    EXPECT_EQ(flag.child(0), nullptr);
    EXPECT_EQ(flag.child(A2L::Object::kSlot), nullptr);
}

// Slot order and name order differ here: AXIS_PTS_4 sorts before AXIS_PTS_X but has slot 10
// against 7. A look-up that returned the position in the sorted table instead of the slot would
// fail.
TEST(A2lKeywordTable, RecordLayoutSlotsStandInTheirOwnOrder)
{
    const A2L::KeywordInfo& info = A2L::RECORD_LAYOUT::kInfo;
    // Asserted, since the lines below index up to slot 48.
    ASSERT_EQ(info.slots.size(), 55u);
    EXPECT_STREQ(info.slots[7].name, "AXIS_PTS_X");
    EXPECT_STREQ(info.slots[10].name, "AXIS_PTS_4");
    EXPECT_STREQ(info.slots[12].name, "AXIS_RESCALE_X");
    EXPECT_STREQ(info.slots[43].name, "SRC_ADDR_X");
    EXPECT_STREQ(info.slots[48].name, "SHIFT_OP_X");
    // The child table still leads each name to its own slot.
    EXPECT_EQ(info.findChild("AXIS_PTS_4"), 10);
    EXPECT_EQ(info.findChild("SHIFT_OP_5"), 52);
}

} // namespace keyword_table_tests
