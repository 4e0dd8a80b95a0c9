/*
 * Checks the vector's arithmetic, rotation, conversion to integers and interpolation, and the
 * angle constants, against values worked out by hand. Results that binary floats hold exactly are
 * compared with plain equality. Normalized and rotated vectors go through expectVectorNear,
 * because roots, sines and cosines round.
 */
#include "vector2.h"

#include <gtest/gtest.h>

#include <cmath>

using ZK::Vector2;

namespace {
void expectVectorNear(const Vector2& actual, float x, float y, float tolerance = 1e-6f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}
} // namespace

TEST(Vector2Test, LengthDistanceNormalizeAndDot)
{
    const Vector2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    EXPECT_FLOAT_EQ(v.distance(Vector2()), 5.0f);
    EXPECT_FLOAT_EQ(Vector2(1.0f, 1.0f).distance(Vector2(4.0f, 5.0f)), 5.0f);
    EXPECT_FLOAT_EQ(v.dot(Vector2(2.0f, -1.0f)), 2.0f);

    Vector2 n = v;
    EXPECT_EQ(&n.normalize(), &n);
    expectVectorNear(n, 0.6f, 0.8f);

    // A zero vector has no direction and must stay zero; dividing by its length would give NaN.
    Vector2 zero;
    zero.normalize();
    EXPECT_EQ(zero, Vector2(0.0f, 0.0f));
    EXPECT_FALSE(std::isnan(zero.x));
}

TEST(Vector2Test, Arithmetic)
{
    const Vector2 a(1.0f, 2.0f);
    const Vector2 b(3.0f, -4.0f);
    EXPECT_EQ(a + b, Vector2(4.0f, -2.0f));
    EXPECT_EQ(a - b, Vector2(-2.0f, 6.0f));
    EXPECT_EQ(a * 2.0f, Vector2(2.0f, 4.0f));
    EXPECT_EQ(b / 2.0f, Vector2(1.5f, -2.0f));
    EXPECT_EQ(a * b, Vector2(3.0f, -8.0f));
    EXPECT_EQ(-a, Vector2(-1.0f, -2.0f));

    // One vector runs through the compound operators, so each expected value builds on the step
    // before.
    Vector2 c = a;
    c += b;
    EXPECT_EQ(c, Vector2(4.0f, -2.0f));
    c -= a;
    EXPECT_EQ(c, b);
    c *= 2.0f;
    EXPECT_EQ(c, Vector2(6.0f, -8.0f));
    c /= 4.0f;
    EXPECT_EQ(c, Vector2(1.5f, -2.0f));
    c.negate();
    EXPECT_EQ(c, Vector2(-1.5f, 2.0f));
    c.set(7.0f, 8.0f);
    EXPECT_EQ(c, Vector2(7.0f, 8.0f));
}

TEST(Vector2Test, RotationAboutAPivot)
{
    struct Case
    {
        Vector2 start;
        float degrees;
        Vector2 pivot;
        Vector2 expected;
    };
    // In the second case the start lies at (0, -1) from the pivot; a quarter turn makes that (1,
    // 0), which gives (2, 1).
    const Case cases[] = {
        {{1, 0}, 90, {0, 0}, {0, 1}},     // +x turns towards +y
        {{1, 0}, 90, {1, 1}, {2, 1}},
        {{1, 0}, -90, {0, 0}, {0, -1}},
        {{2, 3}, 180, {1, 1}, {0, -1}},
        {{5, 5}, 37, {5, 5}, {5, 5}},     // the pivot itself stays
        {{1, 0}, 360, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.start.x << "," << c.start.y << ") by " << c.degrees);
        Vector2 v = c.start;
        v.rotate(c.degrees, c.pivot.x, c.pivot.y);
        expectVectorNear(v, c.expected.x, c.expected.y, 1e-5f);
        // getRotated must agree with rotate but returns a new vector, while rotate changes its
        // own.
        const Vector2 copy = c.start.getRotated(c.degrees, c.pivot);
        expectVectorNear(copy, c.expected.x, c.expected.y, 1e-5f);
    }
}

TEST(Vector2Test, ToIntTruncatesTowardZeroAndLerp)
{
    // Rounding down would give -2 for -1.7.
    const Point p = Vector2(-1.7f, 2.9f).toInt();
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 2);
    EXPECT_TRUE(Point(1, 2) != Point(1, 3));
    EXPECT_FALSE(Point(1, 2) != Point(1, 2));

    const Vector2 a(1.0f, -2.0f);
    const Vector2 b(9.0f, 6.0f);
    EXPECT_EQ(ZK::lerp(a, b, 0.0f), a);
    EXPECT_EQ(ZK::lerp(a, b, 1.0f), b);
    EXPECT_EQ(ZK::lerp(Vector2(0, 0), Vector2(10, 20), 0.25f), Vector2(2.5f, 5.0f));
}

TEST(Vector2Test, AngleConstantsComeFromTheFloatPi)
{
    // The double holds the value of pi already rounded to float, so the constants are expected to
    // carry that rounding.
    const double pi = 3.1415927f;
    EXPECT_EQ(ZK::TWO_PI, static_cast<float>(pi * 2.0));
    EXPECT_EQ(ZK::HALF_PI, static_cast<float>(pi * 0.5));
    EXPECT_EQ(ZK::DEG_TO_RAD, static_cast<float>(pi / 180.0));
    EXPECT_EQ(ZK::RAD_TO_DEG, static_cast<float>(180.0 / pi));
}
