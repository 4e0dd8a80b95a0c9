/*
 * Builds, inverts and takes apart 3x3 matrices for 2D transforms. Points are row vectors
 * multiplied from the left, so row 2 holds the translation and in a product the left factor
 * applies first. composeLocal() joins position, rotation, scale, pivot and shear in that
 * convention, and decompose() recovers them from a finished matrix, using the rotation passed in
 * to choose among equivalent answers.
 */
#include "matrix3.h"

#include <cmath>

namespace {

// The full turn the angle helpers wrap by.
constexpr float kTwoPi = 6.2831855f;

} // namespace

Matrix3::Matrix3() : Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

Matrix3::Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

float Matrix3::determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix3 Matrix3::inverse() const
{
    // The determinant must not be 0. Each entry below is a cofactor of the transposed position,
    // divided by it.
    const float invDet = 1.0f / determinant();
    Matrix3 r;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * invDet;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * invDet;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * invDet;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * invDet;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * invDet;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * invDet;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * invDet;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * invDet;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * invDet;
    return r;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

ZK::Vector2 Matrix3::transformPoint(const ZK::Vector2& p) const
{
    return ZK::Vector2(m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]);
}

Matrix3 Matrix3::makeTranslation(float x, float y)
{
    return Matrix3(1, 0, 0, 0, 1, 0, x, y, 1);
}

Matrix3 Matrix3::makeScale(float sx, float sy)
{
    return Matrix3(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

Matrix3 Matrix3::makeRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Matrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}

Matrix3 Matrix3::composeLocal(const ZK::Vector2& position, float rotationDegrees, const ZK::Vector2& scale,
                              const ZK::Vector2& pivot, const Matrix3& shear)
{
    // The pivot goes to the origin, so scale, shear and rotation act around it. With pivot x 10,
    // position x 5, scale 2 and no turn or shear, x 12 goes to 2, 4 and then 19.
    return makeTranslation(-pivot) * makeScale(scale.x, scale.y) * shear *
           makeRotation(rotationDegrees * ZK::DEG_TO_RAD) * makeTranslation(position + pivot);
}

float Matrix3::extractAngle() const
{
    float angle = -getRow0().angleTo(ZK::Vector2(1.0f, 0.0f));
    // The margin keeps a tiny negative rounding error near angle 0 from adding a whole turn.
    if (m[0][1] < -0.001f)
        angle += kTwoPi;
    return angle;
}

void Matrix3::decompose(const Matrix3& matrix, ZK::Vector2& position, float& rotation, ZK::Vector2& scale,
                        const ZK::Vector2& pivot, Matrix3& shear)
{
    // The half turn used to undo a sign choice.
    constexpr double kHalfTurn = 3.1415925;

    // `rotation` comes in as degrees and goes out in radians.
    const float given = rotation * ZK::DEG_TO_RAD;
    float angle = ZK::wrapAngleNear(given, matrix.extractAngle());

    Matrix3 linear = matrix;
    linear.m[2][0] = 0.0f;
    linear.m[2][1] = 0.0f;
    linear.m[2][2] = 1.0f;
    const Matrix3 aboutPivot = makeTranslation(-pivot) * linear * makeTranslation(pivot);
    // This equals the image of the pivot minus the pivot, as composeLocal() places the pivot at
    // position + pivot.
    position = (aboutPivot.inverse() * matrix).getTranslation();

    // Undoing rotation and translation leaves scale times shear; the row lengths are the scale and
    // the divided rows the shear. Neither row may have length 0.
    shear = makeTranslation(pivot) * matrix * (makeRotation(angle) * makeTranslation(position + pivot)).inverse();
    scale = ZK::Vector2(shear.getRow0().length(), shear.getRow1().length());
    shear.m[0][0] /= scale.x;
    shear.m[0][1] /= scale.x;
    shear.m[1][0] /= scale.y;
    shear.m[1][1] /= scale.y;

    const bool mirrored = matrix.m[0][0] * matrix.m[1][1] - matrix.m[0][1] * matrix.m[1][0] < 0.0f;
    // Lengths carry no sign. An angle over 1 radian from the given one is taken as the half turn
    // that a negative scale causes.
    const bool flip = std::fabs(given - angle) > 1.0f;
    if (mirrored) {
        if (flip) {
            angle = static_cast<float>(angle - ZK::sign(given - angle) * kHalfTurn);
            scale.x = -scale.x;
        } else {
            scale.y = -scale.y;
        }
        shear.m[1][0] = -shear.m[1][0];
        shear.m[1][1] = -shear.m[1][1];
    } else if (flip) {
        angle = static_cast<float>(angle - ZK::sign(given - angle) * kHalfTurn);
        scale = -scale;
    }
    rotation = angle;
}

namespace ZK {

float wrapAngleNear(float reference, float angle)
{
    // fmod works on the magnitude and the sign is put back. The angle is brought to the
    // reference's sign and then gets its whole turns: reference 13 and angle 0.5 give about 13.07.
    const float inTurn = sign(reference) * std::fmod(std::fabs(reference), kTwoPi);
    if (sign(angle) < 0.0f && sign(inTurn) > 0.0f)
        angle += kTwoPi;
    if (sign(angle) > 0.0f && sign(inTurn) < 0.0f)
        angle -= kTwoPi;
    return reference - inTurn + angle;
}

// Solves w = a * u + b * v and returns (a, b): u (2, 0), v (0, 4) and w (6, 8) give (3, 2). The
// clamp keeps parallel u and v from dividing by 0.
Vector2 basisCoordinates(const Vector2& u, const Vector2& v, const Vector2& w)
{
    auto clamped = [](float d) { return std::fabs(d) < 0.00001f ? 0.00001f : d; };
    const float d1 = clamped(u.y * v.x - v.y * u.x);
    const float d2 = clamped(v.y * u.x - v.x * u.y);
    return Vector2((w.y * v.x - v.y * w.x) / d1, (w.y * u.x - u.y * w.x) / d2);
}

} // namespace ZK
