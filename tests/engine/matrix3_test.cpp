/*
 * Pins down the conventions of the 2D matrix code: points are row vectors, so the left factor of a
 * product acts first and the translation sits in the last row. The tests build matrices from
 * scale, rotation and translation, send known points through them and compare with results worked
 * out by hand. Composing and decomposing are checked against each other by a round trip. The angle
 * unit differs between calls: composeLocal takes degrees, while makeRotation, extractAngle and the
 * angle that decompose hands back are in radians.
 */
#include "matrix3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ZK::Vector2;

void expectPoint(const Vector2& got, float x, float y, const char* what)
{
    EXPECT_NEAR(got.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.y, y, 1e-5f) << what;
}

TEST(Matrix3Test, RowVectorsApplyTheLeftFactorFirst)
{
    const Matrix3 scale = Matrix3::makeScale(2, 3);
    const Matrix3 move = Matrix3::makeTranslation(10, 20);
    // The point is scaled to (2, 3) and then moved to (12, 23). In the other order it is moved to
    // (11, 21) first, so the scale stretches the translation too and gives (22, 63).
    expectPoint((scale * move).transformPoint(Vector2(1, 1)), 12, 23, "scale then move");
    expectPoint((move * scale).transformPoint(Vector2(1, 1)), 22, 63, "move then scale");
    // A positive angle turns +x towards +y.
    expectPoint(Matrix3::makeRotation(std::acos(-1.0f) / 2).transformPoint(Vector2(1, 0)), 0, 1, "rotation");
    expectPoint(Matrix3().transformPoint(Vector2(4, 5)), 4, 5, "identity");
    expectPoint(move.getTranslation(), 10, 20, "translation row");
}

TEST(Matrix3Test, DeterminantAndInverse)
{
    const Matrix3 m = Matrix3::makeScale(2, 4) * Matrix3::makeRotation(0.3f) * Matrix3::makeTranslation(5, -7);
    // The scale alone sets the determinant, 2 * 4 = 8, since a rotation and a translation each
    // have determinant 1.
    EXPECT_NEAR(m.determinant(), 8.0f, 1e-4f);
    const Matrix3 identity = m * m.inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
    expectPoint(m.inverse().transformPoint(m.transformPoint(Vector2(3, 9))), 3, 9, "round trip");

    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. inverse() has no
    // fallback for this: the result holds non-finite elements, and a caller that may meet such a
    // matrix has to test the determinant first.
    const Matrix3 singular(1, 2, 0, 2, 4, 0, 0, 0, 1);
    EXPECT_EQ(singular.determinant(), 0.0f);
    EXPECT_FALSE(std::isfinite(singular.inverse()[0][0]));
}

TEST(Matrix3Test, TransformDefaultsToTheIdentityView)
{
    const Transform2D t;
    EXPECT_EQ(t.offset.x, 0.0f);
    EXPECT_EQ(t.scale.x, 1.0f);
    EXPECT_EQ(t.scale.y, 1.0f);
    EXPECT_EQ(t.angle, 0.0f);
    EXPECT_FALSE(t.useMatrix);
    EXPECT_EQ(t.matrix[1][1], 1.0f);
}

TEST(Matrix3Test, ComposeLocalTurnsThenMoves)
{
    const Matrix3 m = Matrix3::composeLocal(Vector2(10, 0), 90, Vector2(1, 1), Vector2(0, 0), Matrix3());
    expectPoint(m.transformPoint(Vector2(1, 0)), 10, 1, "turned a quarter then moved");

    // The pivot stays where it is under scale and rotation; only the position moves it.
    const Matrix3 aboutPivot = Matrix3::composeLocal(Vector2(0, 0), 37, Vector2(2, 3), Vector2(5, 7), Matrix3());
    expectPoint(aboutPivot.transformPoint(Vector2(5, 7)), 5, 7, "pivot kept");
}

TEST(Matrix3Test, DecomposeGivesBackTheComposedParts)
{
    struct Case
    {
        Vector2 position;
        float degrees;
        Vector2 scale;
        Vector2 pivot;
    };
    const Case cases[] = {
        {{0, 0}, 0, {1, 1}, {0, 0}},          {{10, -20}, 30, {2, 0.5f}, {0, 0}},
        {{10, -20}, -30, {1.5f, 3}, {16, 8}}, {{-4, 100}, 400, {0.25f, 1}, {-3, 12}},
        {{7, 7}, 179, {1, 2}, {32, -32}},     {{0, 5}, -200, {3, 3}, {1, 1}},
    };
    for (const Case& c : cases) {
        const Matrix3 m = Matrix3::composeLocal(c.position, c.degrees, c.scale, c.pivot, Matrix3());
        Vector2 position, scale;
        // The angle is input and output at once: it goes in as a hint in degrees and comes back in
        // radians. The matrix alone cannot tell 400 degrees from 40, so the hint selects the turn
        // and 400 comes back as 6.98, not 0.70.
        float rotation = c.degrees;
        // Starts as all zeros, so the identity values expected below must have been written by
        // decompose.
        Matrix3 shear(0, 0, 0, 0, 0, 0, 0, 0, 0);
        Matrix3::decompose(m, position, rotation, scale, c.pivot, shear);
        const std::string what = "r = " + std::to_string(c.degrees);
        EXPECT_NEAR(position.x, c.position.x, 1e-4f) << what;
        EXPECT_NEAR(position.y, c.position.y, 1e-4f) << what;
        EXPECT_NEAR(scale.x, c.scale.x, 1e-4f) << what;
        EXPECT_NEAR(scale.y, c.scale.y, 1e-4f) << what;
        EXPECT_NEAR(rotation, c.degrees * ZK::DEG_TO_RAD, 1e-4f) << what;
        EXPECT_NEAR(shear[0][0], 1.0f, 1e-4f) << what;
        EXPECT_NEAR(shear[1][0], 0.0f, 1e-4f) << what;
        EXPECT_NEAR(shear[1][1], 1.0f, 1e-4f) << what;
    }
}

TEST(Matrix3Test, DecomposeOfAMirroredMatrixNegatesOneScale)
{
    // A mirror on y with the rotation close to the given one keeps the angle and negates scale.y.
    const Matrix3 m = Matrix3::composeLocal(Vector2(3, 4), 20, Vector2(2, -1), Vector2(0, 0), Matrix3());
    Vector2 position, scale;
    // Scale (2, -1) turned by 20 degrees gives the same matrix as scale (-2, 1) turned by 200
    // degrees. The angle passed in picks between the two.
    float rotation = 20;
    Matrix3 shear;
    Matrix3::decompose(m, position, rotation, scale, Vector2(0, 0), shear);
    EXPECT_NEAR(rotation, 20 * ZK::DEG_TO_RAD, 1e-4f);
    EXPECT_NEAR(scale.x, 2, 1e-4f);
    EXPECT_NEAR(scale.y, -1, 1e-4f);
    expectPoint(position, 3, 4, "mirrored position");
    const Matrix3 rebuilt = Matrix3::composeLocal(position, rotation * ZK::RAD_TO_DEG, scale, Vector2(0, 0), Matrix3());
    expectPoint(rebuilt.transformPoint(Vector2(1, 1)), m.transformPoint(Vector2(1, 1)).x,
                m.transformPoint(Vector2(1, 1)).y, "same mapping");
}

TEST(Matrix3Test, ExtractAngleRange)
{
    EXPECT_NEAR(Matrix3::makeRotation(0.5f).extractAngle(), 0.5f, 1e-6f);
    // This negative angle comes back one full turn higher: 6.283 - 0.5 = 5.783.
    EXPECT_NEAR(Matrix3::makeRotation(-0.5f).extractAngle(), 6.2831855f - 0.5f, 1e-5f);
    // Just below the x axis the angle stays a small negative number.
    EXPECT_NEAR(Matrix3::makeRotation(-0.0005f).extractAngle(), -0.0005f, 1e-6f);
}

TEST(Matrix3Test, AngleHelpers)
{
    EXPECT_EQ(ZK::sign(0.0f), 1.0f);
    EXPECT_EQ(ZK::sign(-0.5f), -1.0f);
    EXPECT_EQ(ZK::sign(3.0f), 1.0f);
    // The second angle is shifted by whole turns towards the first: 1 becomes 7.28 beside 7, and
    // 5.78 becomes -0.5 beside -0.5. The result is not necessarily the closest turn, as 6 beside 0
    // stays 6 rather than -0.28.
    EXPECT_FLOAT_EQ(ZK::wrapAngleNear(0, 6), 6);
    EXPECT_FLOAT_EQ(ZK::wrapAngleNear(7, 1), 6.2831855f + 1);
    EXPECT_FLOAT_EQ(ZK::wrapAngleNear(-0.5f, 5.7831855f), -0.5f);
    EXPECT_NEAR(Vector2(1, 0).angleTo(Vector2(0, 1)), ZK::HALF_PI, 1e-6f);
    EXPECT_NEAR(Vector2(0, 1).angleTo(Vector2(1, 0)), -ZK::HALF_PI, 1e-6f);
}

TEST(Matrix3Test, BasisCoordinates)
{
    expectPoint(ZK::basisCoordinates(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4)), 3, 4, "unit axes");
    // (5, 3) is 1 * (2, 0) + 3 * (1, 1), so the results are the factors of the two axes.
    expectPoint(ZK::basisCoordinates(Vector2(2, 0), Vector2(1, 1), Vector2(5, 3)), 1, 3, "skewed axes");
    // Parallel axes give large but finite numbers instead of a division by zero.
    const Vector2 parallel = ZK::basisCoordinates(Vector2(1, 0), Vector2(2, 0), Vector2(1, 1));
    EXPECT_TRUE(std::isfinite(parallel.x));
    EXPECT_TRUE(std::isfinite(parallel.y));
}

} // namespace
