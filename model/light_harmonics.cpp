/*
 * Projects lights into nine spherical-harmonic coefficients per RGB channel, then evaluates or
 * packs their clamped-cosine response. Each add method accumulates into c, projecting a direction
 * through basis() where it takes one, so contributions sum in any order. evaluate() and
 * packIrradiance() read c with the same band factors. The packed form splits Y20 into a constant
 * and a z*z weight, so a shader needs only polynomial terms of the normal.
 */
#include "model/light_harmonics.h"

namespace {

// Normalisation constants of the real basis.
constexpr f32 kY0 = 0.28209479177387814f;  // 1 / (2 sqrt(pi))
constexpr f32 kY1 = 0.48860251190291992f;  // sqrt(3 / (4 pi))
constexpr f32 kY2 = 1.09254843059207907f;  // sqrt(15 / (4 pi))
constexpr f32 kY20 = 0.31539156525252005f; // sqrt(5 / (16 pi))
constexpr f32 kY22 = 0.54627421529603959f; // sqrt(15 / (16 pi))
// The clamped cosine's band factors divided by pi.
constexpr f32 kBand[3] = {1.0f, 2.0f / 3.0f, 0.25f};
// Band l of each coefficient index, used to pick kBand and kRotate: index 0 is band 0, indices 1-3
// band 1, indices 4-8 band 2.
constexpr u32 kBandOf[LightHarmonics::kCoefficients] = {0, 1, 1, 1, 2, 2, 2, 2, 2};

} // namespace

void LightHarmonics::basis(const RkVec3& n, f32 (&out)[kCoefficients])
{
    out[0] = kY0;
    // Band 1 is ordered y, z, x, so index 3 carries x. packIrradiance and the shader's (x, y, z)
    // registers depend on this order.
    out[1] = kY1 * n.y;
    out[2] = kY1 * n.z;
    out[3] = kY1 * n.x;
    out[4] = kY2 * n.x * n.y;
    out[5] = kY2 * n.y * n.z;
    out[6] = kY20 * (3.0f * n.z * n.z - 1.0f);
    out[7] = kY2 * n.x * n.z;
    out[8] = kY22 * (n.x * n.x - n.y * n.y);
}

void LightHarmonics::addDirectional(const RkVec3& towardLight, const RkVec3& color, f32 directional)
{
    f32 y[kCoefficients];
    basis(towardLight, y);
    for (u32 k = 0; k < kCoefficients; ++k) {
        // Band 0 keeps its full weight, so directional 0 leaves only the average. Example:
        // towardLight (0, 1, 0) with colour 1 gives pi*kY0 = 0.886227, pi*kY1 = 1.534990,
        // pi*kY20*(-1) = -0.990832 and pi*kY22*(-1) = -1.716159.
        const f32 w = kRkPi * y[k] * (k == 0 ? 1.0f : directional);
        for (u32 ch = 0; ch < 3; ++ch)
            c[k][ch] += w * color[int(ch)];
    }
}

void LightHarmonics::addZonal(const RkVec3& axis, const RkVec3 (&band)[3])
{
    // A function symmetric about an axis has L_lm = z_l * sqrt(4 pi / (2l + 1)) * Y_lm(axis).
    static const f32 kRotate[3] = {3.5449077018110318f, 2.0466534158929770f, 1.5853309190424045f};
    f32 y[kCoefficients];
    basis(axis, y);
    for (u32 k = 0; k < kCoefficients; ++k) {
        // kRotate[l] times the matching basis constant is 1 along the axis itself. For axis (0, 1,
        // 0), c[1] receives exactly band[1], since sqrt(4 pi / 3) * kY1 = 1.
        const u32 l = kBandOf[k];
        for (u32 ch = 0; ch < 3; ++ch)
            c[k][ch] += band[l][int(ch)] * kRotate[l] * y[k];
    }
}

void LightHarmonics::addSkyAndGround(const RkVec3& up, const RkVec3& sky, const RkVec3& ground)
{
    // A step at the horizon: zonal coefficients sqrt(pi) (sky + ground) and sqrt(3 pi) / 2
    // (sky - ground), and nothing in band 2 (the step is odd).
    const RkVec3 band[3] = {(sky + ground) * 1.7724538509055160f, (sky - ground) * 1.5349900619197328f, {}};
    addZonal(up, band);
}

// `coefficients` must hold 27 floats, channel varying fastest (k * 3 + ch). A null pointer or a
// shorter array is read out of bounds.
void LightHarmonics::addCoefficients(const f32* coefficients, const RkVec3& scale)
{
    for (u32 k = 0; k < kCoefficients; ++k)
        for (u32 ch = 0; ch < 3; ++ch)
            c[k][ch] += coefficients[k * 3 + ch] * scale[int(ch)];
}

void LightHarmonics::add(const LightHarmonics& other, f32 weight)
{
    for (u32 k = 0; k < kCoefficients; ++k)
        for (u32 ch = 0; ch < 3; ++ch)
            c[k][ch] += other.c[k][ch] * weight;
}

// The result is not clamped and can be negative.
RkVec3 LightHarmonics::evaluate(const RkVec3& n) const
{
    f32 y[kCoefficients];
    basis(n, y);
    RkVec3 out;
    for (u32 k = 0; k < kCoefficients; ++k)
        for (u32 ch = 0; ch < 3; ++ch)
            out[int(ch)] += kBand[kBandOf[k]] * c[k][ch] * y[k];
    return out;
}

void LightHarmonics::packIrradiance(f32 (&r)[kPackedRegisters][4]) const
{
    const f32 a1 = kBand[1] * kY1, a2 = kBand[2] * kY2;
    for (u32 ch = 0; ch < 3; ++ch) {
        r[ch][0] = a1 * c[3][ch];
        r[ch][1] = a1 * c[1][ch];
        r[ch][2] = a1 * c[2][ch];
        // Y20 is kY20 * (3zz - 1). Its -1 part joins the constant w component here, and its 3zz
        // part becomes the zz weight below.
        r[ch][3] = kBand[0] * kY0 * c[0][ch] - kBand[2] * kY20 * c[6][ch];
        r[3 + ch][0] = a2 * c[4][ch];
        r[3 + ch][1] = a2 * c[5][ch];
        r[3 + ch][2] = 3.0f * kBand[2] * kY20 * c[6][ch];
        r[3 + ch][3] = a2 * c[7][ch];
        r[6][ch] = kBand[2] * kY22 * c[8][ch];
    }
    // The last register holds only rgb weights, so its fourth component is set to 0 rather than
    // left undefined.
    r[6][3] = 0.0f;
}
