#pragma once
// korr::gui::wx::Gradient: a colour ramp over the positions 0..1, made of
// stops that each hold a smart colour (so a ramp built from theme colours
// follows the theme) and a bias.
//
// A gradient is a value: a handle to shared, reference-counted data. Copies
// share the data until one of them is modified; data handed out for editing
// (node()) is marked unshareable, and a copy taken from it then gets its own
// deep copy.
//
// After every change the stops hold: at least two stops, the first at 0 and
// the last at 1, every position within 0..1 (a position that is not finite
// counts as 0), stops sorted by position, equal positions in the order they
// were inserted.
//
// The bias t of a stop is the blend weight reached halfway to the next stop
// (0.5: linear). It is held inside (0, 1]: a bias above 1 or at or below 0
// would divide by zero inside the blend. Not a number counts as 0.5.
//
// Archive form (text archives): the child "invalid" (a smart colour, its
// attribute "value"), then one child "node" per stop with the attributes
// "x" (position), "colour" (the colour's text) and "t" (bias). A node read
// without "t" takes 0.5, one without "x" the previous node's position. At
// most maxStops nodes are read.
//
// Main thread only; the reference count is atomic.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SmartColour.h"

#include <cstddef>
#include <initializer_list>
#include <list>
#include <vector>

namespace korr::gui::wx {

class GradientNode
{
public:
    // The smallest bias held: a stop whose mid point sits at its far end.
    static constexpr double minimumBias = 1e-6;

    GradientNode() { setBias(0.5); }
    explicit GradientNode(const SmartColour& colour, double bias = 0.5) : colour(colour)
    {
        setBias(bias);
    }

    // Holds the bias inside (0, 1] (not a number: 0.5) and derives k.
    void setBias(double bias);
    double bias() const { return t_; }
    // 1 - 1 / bias.
    double k() const { return k_; }

    SmartColour colour;

private:
    double t_ = 0.5;
    double k_ = -1.0;
};

struct GradientStop
{
    GradientNode* node = nullptr;
    double position = 0.0;
};

class Gradient
{
public:
    // The most stops a gradient read from an archive may hold.
    static constexpr std::size_t maxStops = 4096;

    class Data : public RCObjectShareable
    {
    public:
        Data() = default;
        // A deep copy: new nodes, the same colours and biases; shareable.
        Data(const Data& other);
        Data& operator=(const Data&) = delete;

        bool shareable() const { return shareable_; }
        void markUnshareable() { shareable_ = false; }

        std::vector<GradientStop> stops;
        std::list<GradientNode> nodes;
        SmartColour invalidColour;

    private:
        bool shareable_ = true;
    };

    // Two stops at 0 and 1, both the unset colour (opaque black), bias 0.5.
    Gradient();
    // The first node at 0, the last at 1.
    Gradient(const GradientNode& first, const GradientNode& last);
    Gradient(const Gradient& other);
    Gradient& operator=(const Gradient& other);
    ~Gradient() = default;

    // The nodes spaced evenly over 0..1 in list order (i / (n - 1)); one node
    // gives two stops of that node, none the default two stops.
    static Gradient fromStops(const std::vector<GradientNode>& nodes);
    static Gradient fromStops(std::initializer_list<GradientNode> nodes)
    {
        return fromStops(std::vector<GradientNode>(nodes));
    }

    // Back to the default two stops; the invalid colour becomes unset.
    void clear();
    // Two stops: A (with the bias) at 0, B at 1.
    void setTwoColours(double bias, const SmartColour& a, const SmartColour& b);
    // Adds the node at the position (clamped to 0..1); returns its index.
    int insertStop(double position, const GradientNode& node);
    // Moves a stop (the position clamped to 0..1); returns its new index.
    // An index out of range changes nothing and gives -1.
    int setStopPosition(int index, double position);
    // Removes an inner stop; the first and last stop stay.
    void removeStop(int index);

    int stopCount() const { return static_cast<int>(data_->stops.size()); }
    // Index within 0..stopCount() - 1.
    double stopPosition(int index) const { return data_->stops.at(index).position; }
    const GradientNode& stopNode(int index) const { return *data_->stops.at(index).node; }
    // Editing access to a stop's node: detaches and marks the data
    // unshareable, so that later copies do not see the edits.
    GradientNode& node(int index);

    const SmartColour& invalidColour() const { return data_->invalidColour; }
    void setInvalidColour(const SmartColour& colour);

    void normalise();

    // The colour at the position: below 0 the first colour, above 1 the last,
    // not a number the invalid colour.
    ColourRgba colourAt(double position) const;

    // Writes or reads the archive form. Reading returns false when a node
    // colour did not read (the node is kept with the unset colour) or when
    // there are more than maxStops nodes (the gradient is then the default).
    bool serialize(Archive& archive);

    // The same data, or stop by stop equal positions, colours and biases; the
    // invalid colour is not compared.
    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }

    const Data& data() const { return *data_; }
    // The handles sharing this data (for tests of the sharing rules).
    int shareCount() const { return data_->refCount(); }

private:
    explicit Gradient(Data* data);
    void detach();
    void sortStops();
    int add(double position, const GradientNode& node);

    RCPtr<Data> data_;
};

} // namespace korr::gui::wx
