// LayerMask: a set of the 32 physics layers (bit n stands for layer n). A distinct type so that a
// mask is never taken for a layer number. Content writes a mask as a plain integer:
//   void Visit(Archive& a) { a.Field("playerLayerMask", playerLayerMask.value); }
#pragma once

#include <cstdint>

struct LayerMask {
    int32_t value = 0;

    static LayerMask FromLayer(int layer) { return {static_cast<int32_t>(1u << (layer & 31))}; }
    bool Contains(int layer) const { return (static_cast<uint32_t>(value) >> (layer & 31)) & 1u; }

    friend bool operator==(LayerMask, LayerMask) = default;
};
