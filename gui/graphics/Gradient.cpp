/*
 * Keeps a colour ramp in shared data and computes its colour at a position. Stops point to nodes
 * held in a std::list, whose elements keep their addresses while stops are added and sorted.
 * Changes to existing data call detach() first, so other handles do not see them, and add() only
 * appends, leaving sorting and normalise() to its callers. Loading builds a separate gradient and
 * takes over its data at the end.
 */
#include "gui/graphics/Gradient.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace korr::gui::wx {

namespace {

double clampPosition(double position)
{
    // Not a number would break the sort; infinities count as 0 too.
    if (!std::isfinite(position))
        return 0.0;
    return std::clamp(position, 0.0, 1.0);
}

// The text of a node colour: the empty text of the unset colour reads back
// as the unset colour.
bool readColour(SmartColour& colour, const String& text)
{
    if (text.IsEmpty()) {
        colour = SmartColour();
        return true;
    }
    return colour.parse(text);
}

} // namespace

void GradientNode::setBias(double bias)
{
    if (std::isnan(bias))
        bias = 0.5;
    t_ = std::clamp(bias, minimumBias, 1.0);
    // colourAt bends its blend with k: bias 0.5 gives -1, a straight line, 0.25 gives -3, and 1
    // gives 0.
    k_ = 1.0 - 1.0 / t_;
}

Gradient::Data::Data(const Data& other) : RCObjectShareable(other), invalidColour(other.invalidColour)
{
    // The copied stops must point at the nodes of this copy, not at those of the other, so each
    // old address is mapped to its new node.
    std::map<const GradientNode*, GradientNode*> copies;
    for (const GradientNode& node : other.nodes) {
        nodes.push_back(node);
        copies[&node] = &nodes.back();
    }
    stops.reserve(other.stops.size());
    for (const GradientStop& stop : other.stops)
        stops.push_back(GradientStop{copies.at(stop.node), stop.position});
}

Gradient::Gradient(Data* data) : data_(data) {}

Gradient::Gradient() : data_(new Data)
{
    normalise();
}

Gradient::Gradient(const GradientNode& first, const GradientNode& last) : data_(new Data)
{
    add(0.0, first);
    add(1.0, last);
    normalise();
}

// Unshareable data may still be edited through a reference from node(), so it is copied deeply;
// the copy itself starts out shareable.
Gradient::Gradient(const Gradient& other)
    : data_(other.data_->shareable() ? other.data_.get() : new Data(*other.data_))
{}

Gradient& Gradient::operator=(const Gradient& other)
{
    if (other.data_ == data_)
        return *this;
    data_ = other.data_->shareable() ? other.data_.get() : new Data(*other.data_);
    return *this;
}

Gradient Gradient::fromStops(const std::vector<GradientNode>& nodes)
{
    Gradient gradient;
    if (nodes.empty())
        return gradient;
    // The default gradient already holds two stops, and add() would append to them, so the filling
    // starts from empty data.
    gradient.data_ = new Data;
    const std::size_t n = nodes.size();
    gradient.add(0.0, nodes.front());
    // Only the inner nodes: with 5 nodes they land at 0.25, 0.5 and 0.75. A single node skips the
    // loop and serves as both front and back.
    for (std::size_t i = 1; i + 1 < n; ++i)
        gradient.add(double(i) / double(n - 1), nodes[i]);
    gradient.add(1.0, nodes.back());
    gradient.sortStops();
    gradient.normalise();
    return gradient;
}

void Gradient::detach()
{
    if (data_->refCount() > 1)
        data_ = new Data(*data_);
}

// Does not detach: the data must belong to this handle alone when it is called. The index returned
// holds only until the stops are sorted.
int Gradient::add(double position, const GradientNode& node)
{
    data_->nodes.push_back(node);
    data_->stops.push_back(GradientStop{&data_->nodes.back(), clampPosition(position)});
    return stopCount() - 1;
}

void Gradient::sortStops()
{
    std::stable_sort(data_->stops.begin(), data_->stops.end(),
                     [](const GradientStop& a, const GradientStop& b) {
                         return a.position < b.position;
                     });
}

void Gradient::clear()
{
    data_ = new Data;
    normalise();
}

void Gradient::setTwoColours(double bias, const SmartColour& a, const SmartColour& b)
{
    // The colours may be this gradient's own, which clear() lets go.
    const SmartColour first = a;
    const SmartColour last = b;
    clear();
    data_->stops.front().node->colour = first;
    data_->stops.front().node->setBias(bias);
    data_->stops.back().node->colour = last;
}

int Gradient::insertStop(double position, const GradientNode& node)
{
    detach();
    // The node's address identifies the new stop after sorting, when its index may have changed.
    const GradientNode* added = data_->stops.at(add(position, node)).node;
    sortStops();
    for (int i = 0; i < stopCount(); ++i)
        if (data_->stops[i].node == added)
            return i;
    return -1;
}

int Gradient::setStopPosition(int index, double position)
{
    if (index < 0 || index >= stopCount())
        return -1;
    detach();
    const GradientNode* moved = data_->stops[index].node;
    data_->stops[index].position = clampPosition(position);
    sortStops();
    for (int i = 0; i < stopCount(); ++i)
        if (data_->stops[i].node == moved)
            return i;
    return -1;
}

void Gradient::removeStop(int index)
{
    // Index 0 and the last index are refused, so the two end stops remain.
    if (index <= 0 || index >= stopCount() - 1)
        return;
    detach();
    data_->stops.erase(data_->stops.begin() + index);
}

GradientNode& Gradient::node(int index)
{
    // Detaching comes first: marking shared data would make it unshareable for the other handles
    // too. The reference returned lasts until this gradient's data is replaced, as by clear() or
    // an assignment.
    detach();
    data_->markUnshareable();
    return *data_->stops.at(index).node;
}

void Gradient::setInvalidColour(const SmartColour& colour)
{
    detach();
    data_->invalidColour = colour;
}

void Gradient::normalise()
{
    detach();
    auto& stops = data_->stops;
    if (stops.empty())
        add(0.0, GradientNode());
    if (stops.size() < 2)
        add(1.0, GradientNode());
    stops.front().position = 0.0;
    stops.back().position = 1.0;
    for (GradientStop& stop : stops)
        stop.position = clampPosition(stop.position);
}

ColourRgba Gradient::colourAt(double x) const
{
    if (std::isnan(x))
        return data_->invalidColour.colour();
    const auto& stops = data_->stops;
    // Finds the first stop at or after x, so the segment runs from the stop before it; with
    // several stops at x itself, the first of them gives the colour.
    const auto found = std::lower_bound(
        stops.begin(), stops.end(), x,
        [](const GradientStop& stop, double value) { return stop.position < value; });
    if (found == stops.begin())
        return found->node->colour.colour();
    if (found == stops.end())
        return stops.back().node->colour.colour();
    const GradientStop& a = *(found - 1);
    const GradientStop& b = *found;
    const double span = b.position - a.position;
    const double c = span > 0 ? (x - a.position) / span : 0.0;
    const double k = a.node->k();
    // The blend is c / ((c - 1) * k + c). With bias 0.25, k is -3, and halfway (c = 0.5) the
    // denominator is 1.5 + 0.5 = 2, so f is 0.25, the bias itself.
    const double denominator = (c - 1.0) * k + c;
    // The bias is held inside (0, 1], so the denominator is positive for
    // every c above 0.
    const double f = denominator > 0 ? c / denominator : 0.0;
    return ColourRgba::mix(a.node->colour.colour(), b.node->colour.colour(), f);
}

bool Gradient::serialize(Archive& archive)
{
    if (!archive.loading()) {
        transferElement(archive, L"invalid", data_->invalidColour);
        for (const GradientStop& stop : data_->stops) {
            ArchiveElement element(L"node", archive);
            if (!element)
                continue;
            double x = stop.position;
            double t = stop.node->bias();
            String colour = stop.node->colour.qualifiedName();
            transferAttribute(archive, L"x", x);
            transferAttribute(archive, L"colour", colour);
            transferAttribute(archive, L"t", t);
        }
        return true;
    }

    // Read into a gradient of its own, so that an archive error leaves this
    // one as it was.
    Gradient read(new Data);
    Data& data = *read.data_;
    // The invalid colour is looked for as an attribute of the current element first, then in an
    // "invalid" child, whose text is applied last.
    String invalidText;
    if (transferAttribute(archive, L"value", invalidText))
        readColour(data.invalidColour, invalidText);
    {
        ArchiveElement invalid(L"invalid", archive);
        if (invalid) {
            String text;
            transferAttribute(archive, L"value", text);
            readColour(data.invalidColour, text);
        }
    }
    bool allRead = true;
    // Declared outside the loop so that it carries over from node to node, unlike t and the text.
    double x = 0.0;
    for (ArchiveElementIterator it(L"node", archive); it.next();) {
        // Checked before a node is added: 4096 nodes load, and one more resets this gradient and
        // ends the loading.
        if (data.stops.size() >= maxStops) {
            clear();
            return false;
        }
        double t = 0.5;
        String text;
        transferAttribute(archive, L"x", x);
        transferAttribute(archive, L"colour", text);
        transferAttribute(archive, L"t", t);
        GradientNode node;
        node.setBias(t);
        if (!readColour(node.colour, text))
            allRead = false;
        read.add(x, node);
    }
    read.sortStops();
    read.normalise();
    data_ = read.data_;
    return allRead;
}

bool Gradient::operator==(const Gradient& other) const
{
    if (data_ == other.data_)
        return true;
    const auto& a = data_->stops;
    const auto& b = other.data_->stops;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].position != b[i].position || !(a[i].node->colour == b[i].node->colour) ||
            a[i].node->bias() != b[i].node->bias())
            return false;
    }
    return true;
}

} // namespace korr::gui::wx
