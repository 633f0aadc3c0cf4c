#pragma once

// 4 x 4 float matrices for the device layer, in the row-vector convention the drawing
// code was laid out for: a point p is transformed as p * M, translations sit in the
// bottom row, and products read left to right in the order the steps apply
// (A * B = first A, then B).
//
// Stored row by row, m[row * 4 + column]. That memory layout is exactly what
// glLoadMatrixf expects for OpenGL's column-vector convention (the transpose stored
// column by column), so a matrix goes to OpenGL unchanged.

struct yGLMatrix {
    float m[16];  // row-major elements, m[row * 4 + column]

    float& At(int row, int column) { return m[row * 4 + column]; }
    float At(int row, int column) const { return m[row * 4 + column]; }

    // The identity.
    static yGLMatrix Identity();

    // Left-handed orthographic projection of the box left..right, bottom..top,
    // zn..zf onto x, y in -1..1 and z in 0..1:
    //   2/(r-l)      0            0           0
    //   0            2/(t-b)      0           0
    //   0            0            1/(zf-zn)   0
    //   (l+r)/(l-r)  (t+b)/(b-t)  zn/(zn-zf)  1
    // With top above bottom in the numbers (top = 0, bottom = height) the y axis points
    // down the screen. Degenerate boxes (right = left, ...) give the identity.
    static yGLMatrix OrthoOffCenterLH(float left, float right, float bottom, float top,
                                      float zn, float zf);

    // Rotation by angle radians about the z axis: (1, 0) goes to (cos, sin). On a
    // screen whose y axis points down a positive angle turns clockwise.
    static yGLMatrix RotationZ(float radians);

    // Scaling by (sx, sy, sz).
    static yGLMatrix Scaling(float sx, float sy, float sz);

    // Translation by (tx, ty, tz).
    static yGLMatrix Translation(float tx, float ty, float tz);

    // The transformation that scales by (sx, sy, sz) about the scaling centre, then
    // rotates by radians about the z axis through the rotation centre, then translates
    // by (tx, ty, tz):
    //   T(-sc) * S * T(sc) * T(-rc) * Rz * T(rc) * T(t)
    // (the scaling-orientation rotation of the general form is not used: none).
    static yGLMatrix Transformation2D(float scx, float scy, float sx, float sy, float sz,
                                      float rcx, float rcy, float radians, float tx,
                                      float ty, float tz);

    // a * b: first a, then b.
    static yGLMatrix Multiply(const yGLMatrix& a, const yGLMatrix& b);

    // p * M for the point (x, y, z, 1); writes x, y, z divided by the resulting w
    // (w is 1 for every affine matrix above).
    void TransformPoint(float x, float y, float z, float* ox, float* oy, float* oz) const;

    bool operator==(const yGLMatrix& o) const;
    bool operator!=(const yGLMatrix& o) const { return !(*this == o); }
};
