/*
 * Checks a document tree and the cursors that walk it, on small trees parsed from literal XML or
 * built by hand. A tree owns its nodes: children go in as unique_ptr, while the tests hold plain
 * pointers that are good only while the tree lives. A cursor keeps its place on a level it has
 * left, so the cursor tests depend on the exact order of the enter, find and leave calls. Each
 * test makes its own tree and shares nothing with the others.
 */
#include "core/foundation/xml/Dom.h"

#include <gtest/gtest.h>

#include <set>

using korr::Dom;
using korr::DomCursor;
using korr::DomElement;
using korr::String;

namespace {

// Every node of a subtree.
void collect(const korr::DomNode& node, std::set<const korr::DomNode*>& nodes)
{
    nodes.insert(&node);
    if (const auto* composite = node.asComposite())
        for (const korr::DomNode* child = composite->firstChild(); child;
             child = child->nextSibling())
            collect(*child, nodes);
}

// The "id" of the element under the cursor, or "-" when the cursor stands nowhere or on a node
// that is not an element. An element without an id gives the empty text, so the two cases stay
// apart.
String nameAt(const DomCursor& cursor)
{
    const korr::DomNode* node = cursor.current();
    const DomElement* element = node ? node->asElement() : nullptr;
    return element ? element->attribute(L"id") : String(L"-");
}

} // namespace

TEST(Dom, NewAndResetDocuments)
{
    Dom dom;
    ASSERT_EQ(dom.document().childCount(), 1u);
    EXPECT_NE(dynamic_cast<korr::DomRoot*>(dom.document().firstChild()), nullptr);
    EXPECT_FALSE(dom.content().hasChildren());

    ASSERT_TRUE(dom.parse(L"<a/>").ok);
    EXPECT_NE(dom.rootElement(), nullptr);
    dom.reset();
    ASSERT_EQ(dom.document().childCount(), 1u);
    EXPECT_FALSE(dom.content().hasChildren());

    korr::DomPtr shared(new Dom);
    korr::DomPtr second = shared;
    EXPECT_EQ(shared->refCount(), 2);
}

TEST(Dom, Attributes)
{
    DomElement element(L"e");
    element.setAttribute(L"a", L"1");
    element.setAttribute(L"b", L"2");
    // Setting a name again replaces its value in place: "a" goes from 1 to 3, stays first, and the
    // list still has two entries.
    element.setAttribute(L"a", L"3");
    ASSERT_EQ(element.attributes().size(), 2u);
    EXPECT_EQ(element.attributes()[0].name, L"a");
    EXPECT_EQ(element.attributes()[0].value, L"3");

    // The flag holds the opposite of the expected answer before each call, so a check fails if the
    // call leaves it untouched.
    bool found = true;
    EXPECT_EQ(element.attribute(L"A", &found), L"");
    EXPECT_FALSE(found);
    EXPECT_EQ(element.attribute(L"b", &found), L"2");
    EXPECT_TRUE(found);

    korr::DomText text(L"t");
    found = true;
    EXPECT_TRUE(text.attribute(L"a", &found).empty());
    EXPECT_FALSE(found);
}

TEST(Dom, Paths)
{
    DomElement root(L"root");
    // Empty steps are skipped, so the doubled and the trailing slash add nothing: three elements
    // a, b and c are made, and the innermost comes back. The second call, with a leading slash,
    // finds the same ones, which is why root still has one child.
    DomElement* c = DomElement::makePath(&root, L"a/b//c/");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), L"c");
    EXPECT_EQ(DomElement::makePath(&root, L"/a/b/c"), c);
    EXPECT_EQ(root.childCount(), 1u);
    EXPECT_EQ(DomElement::findPath(&root, L"a/b/c"), c);
    EXPECT_EQ(DomElement::findPath(&root, L"a/x/c"), nullptr);
    EXPECT_EQ(DomElement::findPath(&root, L""), &root);
    EXPECT_EQ(root.findChild(L"a")->findChild(L"b"), c->parent());
}

TEST(Dom, CloneIsDeep)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(L"<r k='v'><a>t<!--c--><![CDATA[d]]></a><b/></r>").ok);
    DomElement* root = dom.rootElement();
    root->firstChild()->asElement()->firstChild()->asText()->raw = true;

    std::unique_ptr<korr::DomNode> copy = root->clone();
    ASSERT_NE(copy->asElement(), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->toString(), root->toString());
    const korr::DomText* text =
        copy->asElement()->firstChild()->asElement()->firstChild()->asText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->raw);
    EXPECT_TRUE(text->escape);

    std::set<const korr::DomNode*> original;
    std::set<const korr::DomNode*> copied;
    collect(*root, original);
    collect(*copy, copied);
    EXPECT_EQ(original.size(), copied.size());
    for (const korr::DomNode* node : copied) {
        EXPECT_EQ(original.count(node), 0u);
        // The top of the copy has no parent, so it is left out; for the rest, a parent outside the
        // set would mean a link back into the source tree.
        if (node != copy.get()) {
            EXPECT_EQ(copied.count(node->parent()), 1u);
        }
    }
}

TEST(Dom, SwapAndClear)
{
    DomElement a(L"a");
    DomElement b(L"b");
    a.append(std::make_unique<DomElement>(L"x"));
    a.append(std::make_unique<DomElement>(L"y"));
    b.append(std::make_unique<korr::DomText>(L"t"));
    // The children change owner, so their parent links must change too: a goes from two children
    // to one, b from one to two, and the sibling links inside each list still hold.
    a.swapChildren(b);
    ASSERT_EQ(a.childCount(), 1u);
    ASSERT_EQ(b.childCount(), 2u);
    EXPECT_EQ(a.firstChild()->parent(), &a);
    EXPECT_EQ(b.lastChild()->parent(), &b);
    EXPECT_EQ(b.lastChild()->previousSibling(), b.firstChild());
    b.clear();
    EXPECT_FALSE(b.hasChildren());
    // On a text node clear() empties the text; the node itself stays in its parent.
    a.firstChild()->clear();
    EXPECT_EQ(a.firstChild()->asText()->text(), L"");
}

TEST(DomCursor, FindsRepeatedElementsInOrder)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(L"<r><i id='1'/><j id='a'/><i id='2'/><j id='b'/><i id='3'/></r>").ok);
    DomCursor cursor = dom.cursor();
    ASSERT_TRUE(cursor.enterFind(L"r"));

    // Three finds in document order, a fourth fails at the end of the level.
    cursor.enter();
    EXPECT_TRUE(cursor.find(L"i"));
    EXPECT_EQ(nameAt(cursor), L"1");
    EXPECT_TRUE(cursor.find(L"i"));
    EXPECT_TRUE(cursor.find(L"i"));
    EXPECT_EQ(nameAt(cursor), L"3");
    EXPECT_FALSE(cursor.find(L"i"));
    EXPECT_EQ(cursor.current(), nullptr);
    EXPECT_FALSE(cursor.isValid());
    EXPECT_FALSE(cursor.find(L"i")); // a failed search stays failed
    cursor.leave();

    // The reader's pattern: nextFind, read, leave; names keep separate places.
    std::vector<String> seen;
    for (const wchar_t* name : {L"i", L"j", L"i", L"j", L"i", L"j"}) {
        // On success the cursor stands on the found child and needs one leave(); on failure it
        // stays on r, so a leave() there would go one level too far.
        if (cursor.nextFind(name)) {
            seen.push_back(nameAt(cursor));
            cursor.leave();
        } else {
            seen.push_back(L"none");
        }
    }
    // The level was entered before: the searches resume where the finds above
    // stopped, so "i" is exhausted.
    EXPECT_EQ(seen, (std::vector<String>{L"none", L"a", L"none", L"b", L"none", L"none"}));

    DomCursor fresh = dom.cursor();
    fresh.enterFind(L"r");
    seen.clear();
    // A new cursor has no kept places, so it starts at the first "i", and the loop ends after the
    // third.
    while (fresh.nextFind(L"i")) {
        seen.push_back(nameAt(fresh));
        fresh.leave();
    }
    EXPECT_EQ(seen, (std::vector<String>{L"1", L"2", L"3"}));
}

TEST(DomCursor, WalksAndBuilds)
{
    Dom dom;
    DomCursor cursor = dom.cursor();
    EXPECT_TRUE(cursor.isValid());
    EXPECT_EQ(cursor.current(), &dom.content());
    EXPECT_EQ(cursor.parent(), nullptr);

    EXPECT_TRUE(cursor.enterFindOrCreate(L"r"));
    EXPECT_TRUE(cursor.enterFindOrCreate(L"a"));
    cursor.leave();
    EXPECT_TRUE(cursor.enterFindOrCreate(L"a"));
    cursor.leave();
    cursor.appendAndEnter(std::make_unique<DomElement>(L"b"));
    cursor.leave();
    cursor.leave();
    EXPECT_EQ(dom.rootElement()->childrenToString(), L"<a/><b/>");

    // next() steps through the kept level above.
    DomCursor walk = dom.cursor();
    walk.next(); // no level above: enters the content root
    EXPECT_EQ(walk.current(), dom.rootElement());
    walk.enter();
    EXPECT_EQ(walk.current()->asElement()->name(), L"a");
    // leave() keeps the place on the level it leaves, so next() goes on from "a" to "b" instead of
    // starting over.
    walk.leave();
    walk.next();
    EXPECT_EQ(walk.current()->asElement()->name(), L"b");
    EXPECT_EQ(walk.parent(), dom.rootElement());
    walk.leave();
    walk.enterLast();
    EXPECT_EQ(walk.current()->asElement()->name(), L"b");

    // Reaches "b" by name, not by enterLast(): equality looks at the place, not at the way there.
    DomCursor other = dom.cursor();
    other.enterFind(L"r");
    other.enterFind(L"b");
    EXPECT_TRUE(walk == other);
    other.next();
    walk.find(L"zz");
    EXPECT_TRUE(walk == other); // both at the end: equal

    // Appending under a text node deletes the node.
    DomCursor onText = dom.cursor();
    onText.enterFind(L"r");
    onText.appendAndEnter(std::make_unique<korr::DomText>(L"t"));
    onText.appendAndEnter(std::make_unique<DomElement>(L"lost"));
    EXPECT_EQ(dom.rootElement()->childCount(), 3u);
}

TEST(DomElementIterator, VisitsNamedChildren)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(L"<r><a id='1'/><b/>x<a id='2'/></r>").ok);
    korr::DomElementIterator it(dom.rootElement(), L"a");
    std::vector<String> ids;
    // The iterator starts before the first match, so next() comes before the first current(); the
    // element b and the text x are passed over.
    while (it.next())
        ids.push_back(it.current()->attribute(L"id"));
    EXPECT_EQ(ids, (std::vector<String>{L"1", L"2"}));
    EXPECT_FALSE(it.next());
    EXPECT_EQ(it.current(), nullptr);
}
