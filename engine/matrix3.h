#pragma once
#include "vector2.h"

// A row-major 3x3 float matrix used with row vectors: rows 0 and 1 hold the
// linear part, row 2 the translation. A point is multiplied from the left, so
// the product A * B applies A first, then B.
class Matrix3
{
public:
    Matrix3();
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }

    float determinant() const;
    // The adjugate divided by the determinant; a singular matrix gives
    // non-finite entries.
    Matrix3 inverse() const;
    Matrix3 operator*(const Matrix3& b) const;
    ZK::Vector2 transformPoint(const ZK::Vector2& p) const;

    ZK::Vector2 getTranslation() const { return ZK::Vector2(m[2][0], m[2][1]); }
    ZK::Vector2 getRow0() const { return ZK::Vector2(m[0][0], m[0][1]); }
    ZK::Vector2 getRow1() const { return ZK::Vector2(m[1][0], m[1][1]); }

    static Matrix3 makeTranslation(float x, float y);
    static Matrix3 makeTranslation(const ZK::Vector2& v) { return makeTranslation(v.x, v.y); }
    static Matrix3 makeScale(float sx, float sy);
    static Matrix3 makeRotation(float radians);

    // A node's local matrix: translation(-pivot) x scale x shear x
    // rotation(rotationDegrees) x translation(position + pivot).
    static Matrix3 composeLocal(const ZK::Vector2& position, float rotationDegrees, const ZK::Vector2& scale,
                                const ZK::Vector2& pivot, const Matrix3& shear);

    // The reverse of composeLocal for the given pivot. `rotation` comes in as
    // the current rotation in degrees (it picks the turn and the sign choice
    // of the result) and goes out in radians; shear receives the scale-free
    // linear rest.
    static void decompose(const Matrix3& matrix, ZK::Vector2& position, float& rotation, ZK::Vector2& scale,
                          const ZK::Vector2& pivot, Matrix3& shear);

    // The rotation of row 0 in radians: in [0, 2pi) apart from the band
    // m01 in [-0.001, 0), which gives small negative angles.
    float extractAngle() const;

    float m[3][3];
};

namespace ZK {

// 1 for x >= 0 (zero included), -1 otherwise.
inline float sign(float x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

// Puts `angle` (radians) into the turn that `reference` lies in.
float wrapAngleNear(float reference, float angle);

// (s, t) with w = s u + t v. Denominators below 0.00001 in magnitude are
// replaced by 0.00001.
Vector2 basisCoordinates(const Vector2& u, const Vector2& v, const Vector2& w);

} // namespace ZK

// The view record that cameras hand to the render system.
struct Transform2D
{
    ZK::Vector2 offset{0.0f, 0.0f};
    ZK::Vector2 scale{1.0f, 1.0f};
    float angle = 0.0f; // degrees
    bool useMatrix = false;
    Matrix3 matrix;
};
