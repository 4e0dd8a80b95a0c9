#include "matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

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
    EXPECT_NEAR(m.determinant(), 8.0f, 1e-4f);
    const Matrix3 identity = m * m.inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
    expectPoint(m.inverse().transformPoint(m.transformPoint(Vector2(3, 9))), 3, 9, "round trip");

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

} // namespace
