// Whole-number arithmetic that cannot overflow. Saved values (stage index, attempts, diamonds)
// come from a file that a player can edit or a disk can damage, so any of them may already sit
// at the int limit when the game adds to it; the result then stays at the limit.
//
//   data->SetStageIndex_LOCAL(engine::SaturatedAdd(data->StageIndex_LOCAL(), 1));
//   data->SetDiamond_Local(SaturatedInt(int64_t{d0} + won));
//   int amount = TruncatedInt(reached->targetMultiplyCoeff);
//   int shown = SaturatedInt(TruncatedSum(d0, won, p));   // integer part of d0 + won x p, exact
#pragma once

#include <cstdint>

namespace engine {

// `value` clamped to the int range.
int SaturatedInt(int64_t value);
// a + b, clamped to the int range instead of overflowing.
int SaturatedAdd(int a, int b);
// The integer part of `value` (toward zero), clamped to the int range; 0 for a NaN.
int TruncatedInt(double value);
// The integer part (toward zero) of base + whole x fraction, computed exactly in integers, with
// `fraction` clamped to [0, 1] (a NaN counts as 0). A float cannot do this sum: it holds whole
// numbers exactly only up to 2^24, so a large base loses its last digits. Exact for |base| and
// |whole| below 2^38.
int64_t TruncatedSum(int64_t base, int64_t whole, float fraction);

}  // namespace engine
