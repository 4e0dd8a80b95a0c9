/*
 * Checks that ZK::ObjectFactory makes objects from registered names, hands them out as a requested
 * base class, maps run-time types back to names and clones through a base pointer. The small Shape
 * family is built so that a wrong cast, a lost override or a fresh object passed off as a copy
 * shows up in a value. The fixture registers three of these classes before each test, and the
 * tests own what create and clone return.
 */
#include "object_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Shape
{
    Shape() = default;
    // Sets copied instead of taking it over, so a test can tell a clone made here from a
    // default-constructed Shape.
    Shape(const Shape& other)
        : size(other.size)
        , copied(true)
    {
    }
    virtual ~Shape() = default;
    virtual std::string kind() const { return "Shape"; }
    int size = 1;
    bool copied = false;
};

struct Circle : Shape
{
    std::string kind() const override { return "Circle"; }
    float radius = 2.0f;
};

// A second base in front of Shape, so that the Shape part of a Square does
// not start at the object's own address.
struct Tagged
{
    virtual ~Tagged() = default;
    long tag = 77;
};

struct Square : Tagged, Shape
{
    std::string kind() const override { return "Square"; }
    float side = 3.0f;
};

struct Unregistered : Shape
{
    std::string kind() const override { return "Unregistered"; }
};

// Polymorphic but unrelated to Shape, so asking for it as a Shape has to fail at run time.
struct Sound
{
    virtual ~Sound() = default;
};

class ObjectFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFactory = std::make_unique<ZK::ObjectFactory>();
        mFactory->registerCreator<Circle>("Circle");
        mFactory->registerCreator<Square>("Square");
        mFactory->registerCreator<Sound>("Sound");
    }
    std::unique_ptr<ZK::ObjectFactory> mFactory;
};

TEST_F(ObjectFactoryTest, CreatesByNameAndNullForUnknownNames)
{
    std::unique_ptr<Shape> circle(mFactory->create<Shape>("Circle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->kind(), "Circle");
    EXPECT_EQ(mFactory->create("Triangle"), nullptr);
    EXPECT_EQ(mFactory->create<Shape>("Triangle"), nullptr);
    EXPECT_EQ(ZK::ObjectFactory::getInstance(), mFactory.get());
}

TEST_F(ObjectFactoryTest, CreateAsBaseFindsTheBaseInsideAndRefusesOtherFamilies)
{
    // Square's Shape part lies behind its Tagged part: the pointer must be adjusted.
    std::unique_ptr<Shape> square(mFactory->create<Shape>("Square"));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->kind(), "Square");
    EXPECT_EQ(static_cast<Square*>(square.get())->side, 3.0f);
    EXPECT_EQ(static_cast<Square*>(square.get())->tag, 77);
    // A registered class that is no Shape gives null, not a miscast object.
    EXPECT_EQ(mFactory->create<Shape>("Sound"), nullptr);
    EXPECT_TRUE(mFactory->hasCreator("Sound"));
}

TEST_F(ObjectFactoryTest, FirstRegistrationOfANameStays)
{
    // Circle is already registered in SetUp, so this second creator is ignored and the name keeps
    // making circles.
    mFactory->registerCreator<Square>("Circle");
    std::unique_ptr<Shape> shape(mFactory->create<Shape>("Circle"));
    EXPECT_EQ(shape->kind(), "Circle");
}

TEST_F(ObjectFactoryTest, ClassNameByRunTimeType)
{
    Circle circle;
    Square square;
    Unregistered other;
    // typeid on a reference to a polymorphic class looks up the object's own type, so the name
    // found is Square's and not Shape's.
    Shape& asShape = square;
    EXPECT_EQ(mFactory->getClassName(typeid(circle).name()), "Circle");
    EXPECT_EQ(mFactory->getClassName(typeid(asShape).name()), "Square");
    EXPECT_EQ(mFactory->getClassName(typeid(other).name()), "");
}

TEST_F(ObjectFactoryTest, CloneKeepsTheRunTimeClassOrFallsBackToTheDeclaredOne)
{
    Square square;
    square.size = 9;
    square.side = 4.5f;
    const Shape* original = &square;
    std::unique_ptr<Shape> copy(mFactory->clone(original));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind(), "Square");
    EXPECT_TRUE(copy->copied);
    EXPECT_EQ(copy->size, 9);
    EXPECT_EQ(dynamic_cast<Square*>(copy.get())->side, 4.5f);

    Unregistered plain;
    plain.size = 5;
    // Unregistered has no creator, so the clone is made as the declared Shape: the override is
    // lost, while size 5 comes across.
    std::unique_ptr<Shape> sliced(mFactory->clone(static_cast<const Shape*>(&plain)));
    EXPECT_EQ(sliced->kind(), "Shape");
    EXPECT_EQ(sliced->size, 5);
    EXPECT_EQ(mFactory->clone(static_cast<const Shape*>(nullptr)), nullptr);
}

} // namespace
