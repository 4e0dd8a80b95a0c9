#pragma once
#include "nvp.h"
#include "string_utils.h"

#include <string>
#include <vector>

namespace ZK {

class Vector2;
struct Rect;
class Color;
class ParticleFX;
class ParticleEmitter;
class ParticleAffector;
template <class T>
class TimedValueInterval;
template <class T>
class ValueRange;

class VisitorArchive;

// Receives what a VisitorArchive is applied to. Curves, value ranges,
// emitters and affectors arrive as one visit each; a visitor that wants their
// members runs their serialize with the archive itself. Every operation does
// nothing unless overridden.
class IArchiveVisitor
{
public:
    virtual ~IArchiveVisitor() = default;
    // A nested list, pointer or key begins / ends.
    virtual void beginNode() {}
    virtual void endNode() {}
    virtual void visit(VisitorArchive& ar, nvp<TimedValueInterval<Color>> value);
    virtual void visit(VisitorArchive& ar, nvp<ValueRange<Vector2>> value);
    // The archive never hands an effect to its visitor (effects are not
    // members of anything); a caller may start a visit with it.
    virtual void visit(VisitorArchive& ar, nvp<ParticleFX> value);
    virtual void visit(VisitorArchive& ar, nvp<TimedValueInterval<float>> value);
    virtual void visit(VisitorArchive& ar, nvp<ParticleAffector> value);
    virtual void visit(VisitorArchive& ar, nvp<ParticleEmitter> value);
    virtual void visit(VisitorArchive& ar, nvp<bool> value);
    virtual void visit(VisitorArchive& ar, nvp<Color> value);
    virtual void visit(VisitorArchive& ar, nvp<Rect> value);
    virtual void visit(VisitorArchive& ar, nvp<Vector2> value);
    virtual void visit(VisitorArchive& ar, nvp<std::string> value);
    virtual void visit(VisitorArchive& ar, nvp<float> value);
    virtual void visit(VisitorArchive& ar, nvp<int> value);
};

// The third archive kind beside XmlIArchive and XmlOArchive: hands every
// member that a serialize operation applies it to to one visitor. Lists and
// pointers are bracketed by beginNode / endNode; the keys of a curve are the
// only objects the archive itself descends into.
class VisitorArchive
{
public:
    explicit VisitorArchive(IArchiveVisitor* visitor)
        : mVisitor(visitor)
    {
    }
    virtual ~VisitorArchive() = default;

    bool isSaving() const { return true; }
    IArchiveVisitor* getVisitor() const { return mVisitor; }

    VisitorArchive& operator&(const nvp<int>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<float>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<std::string>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<bool>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<Vector2>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<Rect>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<Color>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<TimedValueInterval<float>>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<TimedValueInterval<Color>>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<ValueRange<Vector2>>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<ParticleEmitter>& value) { return pass(value); }
    VisitorArchive& operator&(const nvp<ParticleAffector>& value) { return pass(value); }

    // An owned emitter or affector: one visit of the object, inside a node.
    VisitorArchive& operator&(const nvp<ParticleEmitter*>& value) { return passPointee(value); }
    VisitorArchive& operator&(const nvp<ParticleAffector*>& value) { return passPointee(value); }

    // A key of a curve: the archive descends into it, so that its members
    // reach the visitor as scalars.
    template <class T>
    VisitorArchive& operator&(const nvp<T*>& value)
    {
        mVisitor->beginNode();
        mVisitor->beginNode();
        if (T* object = *value.value())
            object->serialize(*this);
        mVisitor->endNode();
        mVisitor->endNode();
        return *this;
    }

    // A list: its items in order, named "e0", "e1", ..., inside a node.
    template <class X, class A>
    VisitorArchive& operator&(const nvp<std::vector<X, A>>& value)
    {
        std::vector<X, A>& items = *value.value();
        mVisitor->beginNode();
        for (size_t i = 0; i < items.size(); ++i)
            *this & nvp<X>(formatString("e%i", static_cast<int>(i)), &items[i]);
        mVisitor->endNode();
        return *this;
    }

private:
    template <class T>
    VisitorArchive& pass(const nvp<T>& value)
    {
        mVisitor->visit(*this, value);
        return *this;
    }

    template <class T>
    VisitorArchive& passPointee(const nvp<T*>& value)
    {
        mVisitor->beginNode();
        if (T* object = *value.value())
            mVisitor->visit(*this, nvp<T>(value.name(), object));
        mVisitor->endNode();
        return *this;
    }

    IArchiveVisitor* mVisitor;
};

} // namespace ZK
