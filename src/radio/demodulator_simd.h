#pragma once
// Four floats at once: GCC and Clang turn arithmetic on this type into SIMD instructions, which
// they do not do by themselves for a sum whose order would change, nor for a branch whose both
// sides they would have to compute (a select of computed values might raise a floating-point
// flag that the branch does not).
#include <cstdint>
#include <cstring>

namespace radio {

using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));  // all bits set where a comparison holds

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store4(float* p, Float4 v) {
    std::memcpy(p, &v, sizeof v);
}

inline Float4 Select4(Mask4 mask, Float4 yes, Float4 no) {
    return reinterpret_cast<Float4>((mask & reinterpret_cast<Mask4>(yes)) |
                                    (~mask & reinterpret_cast<Mask4>(no)));
}

inline Float4 Abs4(Float4 v) {
    const Mask4 noSign = Mask4{} + 0x7FFFFFFF;
    return reinterpret_cast<Float4>(reinterpret_cast<Mask4>(v) & noSign);
}

}  // namespace radio
