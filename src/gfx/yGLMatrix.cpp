/*
 * Builds transformation matrices, multiplies them and applies them to points. The builders for
 * rotation, scaling and translation start from Identity and overwrite only the elements they need.
 * Transformation2D chains those builders through Multiply, so its result depends on Multiply
 * applying its left operand first.
 */
#include "gfx/yGLMatrix.h"

#include <cmath>

yGLMatrix yGLMatrix::Identity() {
    yGLMatrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

yGLMatrix yGLMatrix::OrthoOffCenterLH(float left, float right, float bottom, float top,
                                      float zn, float zf) {
    // Each of these differences is a divisor below, so an empty extent has to leave before the
    // first division.
    if (right == left || top == bottom || zf == zn) return Identity();
    yGLMatrix r{};
    r.At(0, 0) = 2.0f / (right - left);
    r.At(1, 1) = 2.0f / (top - bottom);
    r.At(2, 2) = 1.0f / (zf - zn);
    // For left 0 and right 800 the factor is 0.0025 and this offset is -1, so x = 0 lands on -1
    // and x = 800 on 1.
    r.At(3, 0) = (left + right) / (left - right);
    r.At(3, 1) = (top + bottom) / (bottom - top);
    r.At(3, 2) = zn / (zn - zf);
    r.At(3, 3) = 1.0f;
    return r;
}

yGLMatrix yGLMatrix::RotationZ(float radians) {
    yGLMatrix r = Identity();
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    r.At(0, 0) = c;
    r.At(0, 1) = s;
    r.At(1, 0) = -s;
    r.At(1, 1) = c;
    return r;
}

yGLMatrix yGLMatrix::Scaling(float sx, float sy, float sz) {
    yGLMatrix r = Identity();
    r.At(0, 0) = sx;
    r.At(1, 1) = sy;
    r.At(2, 2) = sz;
    return r;
}

yGLMatrix yGLMatrix::Translation(float tx, float ty, float tz) {
    yGLMatrix r = Identity();
    r.At(3, 0) = tx;
    r.At(3, 1) = ty;
    r.At(3, 2) = tz;
    return r;
}

yGLMatrix yGLMatrix::Transformation2D(float scx, float scy, float sx, float sy, float sz,
                                      float rcx, float rcy, float radians, float tx,
                                      float ty, float tz) {
    // Moving the centre to the origin first keeps it fixed: with centre 10 and factor 2, x = 12
    // becomes 2, then 4, then 14.
    yGLMatrix r = Translation(-scx, -scy, 0.0f);
    r = Multiply(r, Scaling(sx, sy, sz));
    r = Multiply(r, Translation(scx, scy, 0.0f));
    r = Multiply(r, Translation(-rcx, -rcy, 0.0f));
    r = Multiply(r, RotationZ(radians));
    r = Multiply(r, Translation(rcx, rcy, 0.0f));
    return Multiply(r, Translation(tx, ty, tz));
}

yGLMatrix yGLMatrix::Multiply(const yGLMatrix& a, const yGLMatrix& b) {
    yGLMatrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.At(i, k) * b.At(k, j);
            r.At(i, j) = sum;
        }
    }
    return r;
}

void yGLMatrix::TransformPoint(float x, float y, float z, float* ox, float* oy,
                               float* oz) const {
    const float v[4] = {x, y, z, 1.0f};
    float out[4];
    for (int j = 0; j < 4; ++j) {
        out[j] = v[0] * At(0, j) + v[1] * At(1, j) + v[2] * At(2, j) + v[3] * At(3, j);
    }
    // A resulting w of 0 is replaced by 1 to avoid dividing by zero. Null output pointers are
    // skipped.
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    if (ox) *ox = out[0] / w;
    if (oy) *oy = out[1] / w;
    if (oz) *oz = out[2] / w;
}

// Exact comparison without a tolerance; a matrix holding a NaN is unequal even to itself.
bool yGLMatrix::operator==(const yGLMatrix& o) const {
    for (int i = 0; i < 16; ++i) {
        if (m[i] != o.m[i]) return false;
    }
    return true;
}
