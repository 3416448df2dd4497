#include "core/foundation/xml/Dom.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/xml/XmlText.h"

namespace korr {

// ---------------------------------------------------------------------------
// DomNode
// ---------------------------------------------------------------------------
const String& DomNode::emptyText()
{
    static const String empty;
    return empty;
}

const String& DomNode::attribute(const String&, bool* found) const
{
    if (found)
        *found = false;
    return emptyText();
}

String DomNode::toString() const
{
    XmlWriterOptions options;
    return options.nodeToString(*this);
}

String DomNode::childrenToString() const
{
    XmlWriterOptions options;
    return options.childrenToString(*this);
}

// ---------------------------------------------------------------------------
// DomComposite
// ---------------------------------------------------------------------------
DomComposite::DomComposite(const DomComposite& other) : DomNode(other)
{
    other.cloneChildrenInto(*this);
}

DomComposite::~DomComposite()
{
    clear();
}

void DomComposite::clear()
{
    DomNode* node = first_;
    first_ = last_ = nullptr;
    count_ = 0;
    while (node) {
        DomNode* next = node->next_;
        delete node;
        node = next;
    }
}

void DomComposite::cloneChildrenInto(DomComposite& target) const
{
    for (DomNode* child = first_; child; child = child->next_)
        target.appendChild(child->clone());
}

DomNode* DomComposite::appendChild(std::unique_ptr<DomNode> owned)
{
    DomNode* node = owned.release();
    node->parent_ = this;
    node->previous_ = last_;
    node->next_ = nullptr;
    if (last_)
        last_->next_ = node;
    else
        first_ = node;
    last_ = node;
    ++count_;
    return node;
}

void DomComposite::swapChildren(DomComposite& other)
{
    std::swap(first_, other.first_);
    std::swap(last_, other.last_);
    std::swap(count_, other.count_);
    for (DomNode* child = first_; child; child = child->next_)
        child->parent_ = this;
    for (DomNode* child = other.first_; child; child = child->next_)
        child->parent_ = &other;
}

std::unique_ptr<DomNode> DomRoot::clone() const
{
    return std::make_unique<DomRoot>(*this);
}

// ---------------------------------------------------------------------------
// DomElement
// ---------------------------------------------------------------------------
std::unique_ptr<DomNode> DomElement::clone() const
{
    return std::make_unique<DomElement>(*this);
}

const String& DomElement::attribute(const String& name, bool* found) const
{
    for (const DomAttribute& a : attributes_) {
        if (a.name == name) {
            if (found)
                *found = true;
            return a.value;
        }
    }
    if (found)
        *found = false;
    return emptyText();
}

void DomElement::setAttribute(const String& name, const String& value)
{
    for (DomAttribute& a : attributes_) {
        if (a.name == name) {
            a.value = value;
            return;
        }
    }
    attributes_.push_back({name, value});
}

DomElement* DomElement::findChild(const String& name) const
{
    for (DomNode* child = firstChild(); child; child = child->nextSibling()) {
        DomElement* element = child->asElement();
        if (element && element->name_ == name)
            return element;
    }
    return nullptr;
}

namespace {

// Calls step(part) for each non-empty part of a slash-separated path.
template <class Step>
DomElement* walkPath(DomElement* start, const String& path, Step step)
{
    DomElement* element = start;
    const wchar_t* p = path.wc_str();
    const wchar_t* end = p + path.length();
    while (element && p < end) {
        const wchar_t* partEnd = p;
        while (partEnd < end && *partEnd != L'/')
            ++partEnd;
        if (partEnd != p)
            element = step(element, String(p, static_cast<std::size_t>(partEnd - p)));
        p = partEnd + 1;
    }
    return element;
}

} // namespace

DomElement* DomElement::findPath(DomElement* start, const String& path)
{
    return walkPath(start, path, [](DomElement* element, const String& part) {
        return element->findChild(part);
    });
}

DomElement* DomElement::makePath(DomElement* start, const String& path)
{
    return walkPath(start, path, [](DomElement* element, const String& part) {
        DomElement* child = element->findChild(part);
        return child ? child : element->append(std::make_unique<DomElement>(part));
    });
}

std::unique_ptr<DomNode> DomText::clone() const
{
    return std::make_unique<DomText>(*this);
}

std::unique_ptr<DomNode> DomCDATA::clone() const
{
    return std::make_unique<DomCDATA>(*this);
}

std::unique_ptr<DomNode> DomComment::clone() const
{
    return std::make_unique<DomComment>(*this);
}

// ---------------------------------------------------------------------------
// Dom
// ---------------------------------------------------------------------------
Dom::Dom()
{
    document_.appendChild(std::make_unique<DomRoot>());
}

void Dom::reset()
{
    document_.clear();
    document_.appendChild(std::make_unique<DomRoot>());
}

DomRoot& Dom::content()
{
    return static_cast<DomRoot&>(*document_.firstChild());
}

const DomRoot& Dom::content() const
{
    return static_cast<const DomRoot&>(*document_.firstChild());
}

DomElement* Dom::rootElement() const
{
    for (DomNode* node = content().firstChild(); node; node = node->nextSibling())
        if (DomElement* element = node->asElement())
            return element;
    return nullptr;
}

XmlParseResult Dom::parse(const String& text)
{
    reset();
    if (text.empty()) {
        XmlParseResult result;
        result.ok = false;
        return result;
    }
    XmlWriterOptions options;
    return options.parse(*this, text.wc_str(), text.wc_str() + text.length());
}

DomCursor Dom::cursor()
{
    return DomCursor(*this);
}

// ---------------------------------------------------------------------------
// DomCursor
// ---------------------------------------------------------------------------
void DomCursor::reset(Dom& dom)
{
    levels_.clear();
    current_ = -1;
    pushLevel(&dom.document(), dom.document().firstChild());
}

void DomCursor::discardAbove()
{
    levels_.resize(static_cast<std::size_t>(current_ + 1));
}

void DomCursor::pushLevel(DomComposite* composite, DomNode* position)
{
    discardAbove();
    levels_.push_back(Level{composite, position, {}});
    ++current_;
}

bool DomCursor::isValid() const
{
    if (current_ < 0)
        return false;
    return current_ == 0 || levels_[static_cast<std::size_t>(current_)].position != nullptr;
}

DomNode* DomCursor::current() const
{
    return current_ < 0 ? nullptr : levels_[static_cast<std::size_t>(current_)].position;
}

DomNode* DomCursor::parent() const
{
    return current_ <= 0 ? nullptr : levels_[static_cast<std::size_t>(current_ - 1)].position;
}

void DomCursor::enter()
{
    DomNode* node = current();
    if (!node)
        return;
    discardAbove();
    if (DomComposite* composite = node->asComposite())
        pushLevel(composite, composite->firstChild());
}

void DomCursor::enterLast()
{
    DomNode* node = current();
    if (!node)
        return;
    discardAbove();
    DomComposite* composite = node->asComposite();
    if (composite && composite->hasChildren())
        pushLevel(composite, composite->lastChild());
}

void DomCursor::leave()
{
    if (current_ <= 0)
        return;
    discardAbove();
    --current_;
}

void DomCursor::appendAndEnter(std::unique_ptr<DomNode> node)
{
    DomNode* target = current();
    DomComposite* composite = target ? target->asComposite() : nullptr;
    if (!composite)
        return; // the node goes with the unique_ptr
    discardAbove();
    DomNode* added = composite->appendChild(std::move(node));
    pushLevel(composite, added);
}

std::pair<String, DomNode*>* DomCursor::cacheEntry(Level& level, const String& name)
{
    for (auto& entry : level.cache)
        if (entry.first == name)
            return &entry;
    return nullptr;
}

bool DomCursor::find(const String& name)
{
    if (current_ < 0)
        return false;
    Level& level = levels_[static_cast<std::size_t>(current_)];
    auto* entry = cacheEntry(level, name);
    DomNode* node = nullptr;
    if (!entry) {
        node = level.composite->firstChild();
    } else if (entry->second) {
        node = entry->second->nextSibling();
    }
    for (; node; node = node->nextSibling()) {
        const DomElement* element = node->asElement();
        if (element && element->name() == name)
            break;
    }
    level.position = node;
    if (entry)
        entry->second = node;
    else
        level.cache.emplace_back(name, node);
    return node != nullptr;
}

void DomCursor::next()
{
    if (current_ < 0)
        return;
    if (static_cast<std::size_t>(current_ + 1) >= levels_.size()) {
        enter();
        return;
    }
    ++current_;
    Level& level = levels_[static_cast<std::size_t>(current_)];
    if (level.position)
        level.position = level.position->nextSibling();
}

bool DomCursor::nextFind(const String& name)
{
    if (current_ < 0)
        return false;
    if (static_cast<std::size_t>(current_ + 1) >= levels_.size())
        enter();
    else
        ++current_;
    return find(name);
}

bool DomCursor::enterFind(const String& name)
{
    enter();
    return find(name);
}

bool DomCursor::enterFindOrCreate(const String& name)
{
    enter();
    return find(name) || create(name);
}

bool DomCursor::create(const String& name)
{
    if (current_ < 0)
        return false;
    Level& level = levels_[static_cast<std::size_t>(current_)];
    DomNode* added = level.composite->appendChild(std::make_unique<DomElement>(name));
    level.position = added;
    if (auto* entry = cacheEntry(level, name))
        entry->second = added;
    else
        level.cache.emplace_back(name, added);
    return true;
}

bool operator==(const DomCursor& a, const DomCursor& b)
{
    if (!a.isValid() && !b.isValid())
        return true;
    return a.isValid() && b.isValid() && a.current() == b.current();
}

// ---------------------------------------------------------------------------
// DomElementIterator
// ---------------------------------------------------------------------------
bool DomElementIterator::next()
{
    if (!composite_ || name_.empty()) {
        current_ = nullptr;
        return false;
    }
    DomNode* node =
        started_ ? (current_ ? current_->nextSibling() : nullptr) : composite_->firstChild();
    started_ = true;
    for (; node; node = node->nextSibling()) {
        DomElement* element = node->asElement();
        if (element && element->name() == name_) {
            current_ = element;
            return true;
        }
    }
    current_ = nullptr;
    name_.clear();
    return false;
}

// ---------------------------------------------------------------------------
// Nodes into an archive
// ---------------------------------------------------------------------------
void DomComposite::serializeChildren(Archive& archive) const
{
    for (const DomNode* child = firstChild(); child; child = child->nextSibling())
        child->serialize(archive);
}

void DomElement::serialize(Archive& archive) const
{
    ArchiveElement scope(name().wc_str(), archive);
    serializeChildren(archive);
}

void DomElement::serializeChildren(Archive& archive) const
{
    for (const DomAttribute& attribute : attributes()) {
        archive.beginAttribute(attribute.name.wc_str());
        archive.writeText(attribute.value);
        archive.endAttribute();
    }
    DomComposite::serializeChildren(archive);
}

void DomText::serialize(Archive& archive) const
{
    archive.writeText(text());
}

void DomCDATA::serialize(Archive& archive) const
{
    archive.beginCData();
    archive.writeText(text());
    archive.endCData();
}

void DomComment::serialize(Archive& archive) const
{
    archive.writeComment(text());
}

} // namespace korr
