#pragma once
// The in-memory XML tree: a reference-counted document (Dom) owning a tree of
// nodes, and a cursor (DomCursor) that steps through child elements by name.
// The XML text reader and writer (XmlText.h) turn text into a Dom and back.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/xml/XmlParseResult.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace korr {

namespace xml {
class DomReader;
}

class Archive;
class DomComposite;
class DomElement;
class DomText;
class DomCDATA;
class DomComment;

class DomNode
{
public:
    DomNode() = default;
    // A copy is free: it has no parent and no siblings.
    DomNode(const DomNode&) {}
    DomNode& operator=(const DomNode&) = delete;
    virtual ~DomNode() = default;

    // Deep copy owned by the caller.
    virtual std::unique_ptr<DomNode> clone() const = 0;
    // Texts become empty; composites delete their children.
    virtual void clear() {}

    virtual DomComposite* asComposite() { return nullptr; }
    virtual DomElement* asElement() { return nullptr; }
    virtual DomText* asText() { return nullptr; }
    virtual DomCDATA* asCDATA() { return nullptr; }
    virtual DomComment* asComment() { return nullptr; }
    const DomComposite* asComposite() const { return const_cast<DomNode*>(this)->asComposite(); }
    const DomElement* asElement() const { return const_cast<DomNode*>(this)->asElement(); }
    const DomText* asText() const { return const_cast<DomNode*>(this)->asText(); }
    const DomCDATA* asCDATA() const { return const_cast<DomNode*>(this)->asCDATA(); }
    const DomComment* asComment() const { return const_cast<DomNode*>(this)->asComment(); }

    // The value of the attribute `name`; the shared empty String (and found =
    // false) when there is none, and always for nodes that are not elements.
    virtual const String& attribute(const String& name, bool* found = nullptr) const;
    virtual bool hasChildren() const { return false; }

    // Writes the node into an object archive in its vocabulary: an element
    // through beginElement (its attributes as beginAttribute, writeText,
    // endAttribute, then its children), a text through writeText, a CDATA
    // section through beginCData, writeText, endCData, a comment through
    // writeComment; any other node through its children only.
    virtual void serialize(Archive& archive) const { serializeChildren(archive); }
    // The attributes (of an element) and the children of a node.
    virtual void serializeChildren(Archive&) const {}

    DomComposite* parent() const { return parent_; }
    DomNode* nextSibling() const { return next_; }
    DomNode* previousSibling() const { return previous_; }

    // The node, or the children of a composite, as XML text written with the
    // writer's default options.
    String toString() const;
    String childrenToString() const;

    // The shared empty text that attribute lookups return.
    static const String& emptyText();

private:
    friend class DomComposite;
    DomComposite* parent_ = nullptr;
    DomNode* previous_ = nullptr;
    DomNode* next_ = nullptr;
};

// A node with children: a doubly linked list of owned nodes in document order.
class DomComposite : public DomNode
{
public:
    DomComposite() = default;
    // Deep copy of the children.
    DomComposite(const DomComposite& other);
    ~DomComposite() override;

    void clear() override;
    DomComposite* asComposite() override { return this; }
    bool hasChildren() const override { return first_ != nullptr; }
    void serializeChildren(Archive& archive) const override;

    DomNode* firstChild() const { return first_; }
    DomNode* lastChild() const { return last_; }
    std::size_t childCount() const { return count_; }

    // Takes ownership and appends at the end; returns the node.
    DomNode* appendChild(std::unique_ptr<DomNode> node);
    template <class T>
    T* append(std::unique_ptr<T> node)
    {
        T* raw = node.get();
        appendChild(std::unique_ptr<DomNode>(std::move(node)));
        return raw;
    }

    // Exchanges the two child lists.
    void swapChildren(DomComposite& other);

protected:
    void cloneChildrenInto(DomComposite& target) const;

private:
    DomNode* first_ = nullptr;
    DomNode* last_ = nullptr;
    std::size_t count_ = 0;
};

// A nameless container: the document node and the content root.
class DomRoot : public DomComposite
{
public:
    DomRoot() = default;
    DomRoot(const DomRoot&) = default;
    std::unique_ptr<DomNode> clone() const override;
};

struct DomAttribute
{
    String name;
    String value;
};

class DomElement : public DomComposite
{
public:
    explicit DomElement(String name) : name_(std::move(name)) {}
    DomElement(const DomElement&) = default;

    std::unique_ptr<DomNode> clone() const override;
    DomElement* asElement() override { return this; }
    void serialize(Archive& archive) const override;
    void serializeChildren(Archive& archive) const override;
    const String& attribute(const String& name, bool* found = nullptr) const override;

    const String& name() const { return name_; }
    void setName(String name) { name_ = std::move(name); }

    // Replaces the value of an attribute of that name in place, else appends one.
    void setAttribute(const String& name, const String& value);
    // In insertion order; names are unique.
    const std::vector<DomAttribute>& attributes() const { return attributes_; }

    // The first child element called `name`, or null.
    DomElement* findChild(const String& name) const;

    // Steps from `start` into the first child element of each part of a
    // slash-separated path (empty parts are skipped). findPath gives null when
    // a part is missing; makePath appends missing elements. An empty path
    // gives `start`.
    static DomElement* findPath(DomElement* start, const String& path);
    static DomElement* makePath(DomElement* start, const String& path);

private:
    friend class DomBuilder;
    friend class xml::DomReader;
    String name_;
    std::vector<DomAttribute> attributes_;
};

class DomText : public DomNode
{
public:
    explicit DomText(String text = String()) : text_(std::move(text)) {}
    DomText(const DomText&) = default;

    std::unique_ptr<DomNode> clone() const override;
    void clear() override { text_.clear(); }
    DomText* asText() override { return this; }
    void serialize(Archive& archive) const override;

    const String& text() const { return text_; }
    void setText(String text) { text_ = std::move(text); }
    String& text() { return text_; }

    // The writer never escapes a raw text.
    bool raw = false;
    // The writer escapes this text when escaping is enabled.
    bool escape = true;

private:
    String text_;
};

class DomCDATA : public DomNode
{
public:
    explicit DomCDATA(String text = String()) : text_(std::move(text)) {}
    DomCDATA(const DomCDATA&) = default;

    std::unique_ptr<DomNode> clone() const override;
    void clear() override { text_.clear(); }
    DomCDATA* asCDATA() override { return this; }
    void serialize(Archive& archive) const override;

    const String& text() const { return text_; }
    String& text() { return text_; }
    void setText(String text) { text_ = std::move(text); }

private:
    String text_;
};

class DomComment : public DomNode
{
public:
    explicit DomComment(String text = String()) : text_(std::move(text)) {}
    DomComment(const DomComment&) = default;

    std::unique_ptr<DomNode> clone() const override;
    void clear() override { text_.clear(); }
    DomComment* asComment() override { return this; }
    void serialize(Archive& archive) const override;

    const String& text() const { return text_; }
    void setText(String text) { text_ = std::move(text); }

private:
    String text_;
};

class DomCursor;

// The document. Its document node always holds exactly one child, the content
// root, under which the top-level nodes (the root element, comments) lie.
class Dom : public RCObject
{
public:
    Dom();
    ~Dom() override = default;

    // Deletes every node and makes a fresh content root.
    void reset();
    // Parses `text` with the reader's default options after a reset. Never
    // throws for bad XML; an empty text fails at line 1, column 0.
    XmlParseResult parse(const String& text);

    DomCursor cursor();

    DomRoot& document() { return document_; }
    const DomRoot& document() const { return document_; }
    DomRoot& content();
    const DomRoot& content() const;
    // The first element among the top-level nodes, or null.
    DomElement* rootElement() const;

private:
    DomRoot document_;
};

using DomPtr = RCPtr<Dom>;

// Walks and fills a DOM level by level. Each level is a composite with a
// position among its children and a cache that remembers, per element name,
// where the last search for it stopped, so that reading repeated elements is
// linear. Levels above the current one are kept until an operation discards
// them, so stepping back up finds its position and cache as they were.
class DomCursor
{
public:
    DomCursor() = default;
    explicit DomCursor(Dom& dom) { reset(dom); }

    // One level on the document node, positioned at the content root.
    void reset(Dom& dom);

    bool isValid() const;
    // The node at the current level's position, or null at its end.
    DomNode* current() const;
    // The node the current level lies in, or null at the bottom level.
    DomNode* parent() const;

    void enter();
    void enterLast();
    void leave();
    // Appends under the current node (a composite) and positions a new level at
    // the node; the node is deleted when there is no current composite.
    void appendAndEnter(std::unique_ptr<DomNode> node);

    bool find(const String& name);
    void next();
    bool nextFind(const String& name);
    bool enterFind(const String& name);
    bool enterFindOrCreate(const String& name);
    bool create(const String& name);

    friend bool operator==(const DomCursor& a, const DomCursor& b);
    friend bool operator!=(const DomCursor& a, const DomCursor& b) { return !(a == b); }

private:
    struct Level
    {
        DomComposite* composite = nullptr;
        DomNode* position = nullptr; // null at the end
        // Per name, where the last search stopped (null after a failed search).
        std::vector<std::pair<String, DomNode*>> cache;
    };

    void discardAbove();
    void pushLevel(DomComposite* composite, DomNode* position);
    std::pair<String, DomNode*>* cacheEntry(Level& level, const String& name);

    std::vector<Level> levels_;
    std::ptrdiff_t current_ = -1;
};

// The child elements of one composite that have a given name.
class DomElementIterator
{
public:
    DomElementIterator(const DomComposite* composite, String name)
        : composite_(composite), name_(std::move(name))
    {}

    // Moves to the next child element with the name; false (and the name is
    // emptied) when there is none.
    bool next();
    DomElement* current() const { return current_; }

private:
    const DomComposite* composite_;
    String name_;
    DomElement* current_ = nullptr;
    bool started_ = false;
};

} // namespace korr
