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

    float m[3][3];
};

// The view record that cameras hand to the render system.
struct Transform2D
{
    ZK::Vector2 offset{0.0f, 0.0f};
    ZK::Vector2 scale{1.0f, 1.0f};
    float angle = 0.0f; // degrees
    bool useMatrix = false;
    Matrix3 matrix;
};
