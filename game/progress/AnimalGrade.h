// AnimalGrade: the five grades of a run in rising order of size. The integer value takes part in
// arithmetic (a grade's start score is standardScoreUnit x the value), so it is never renumbered.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"

enum class AnimalGrade : int32_t { LV1 = 0, LV2 = 1, LV3 = 2, LV4 = 3, LV5 = 4 };

inline constexpr int kAnimalGradeCount = 5;

template <>
struct engine::EnumNames<AnimalGrade> {
    static constexpr std::string_view names[] = {"LV1", "LV2", "LV3", "LV4", "LV5"};
};

// The enumeration name ("LV3"); "Unknown" outside the five.
inline std::string_view AnimalGradeText(AnimalGrade grade) {
    const int v = static_cast<int>(grade);
    return v >= 0 && v < kAnimalGradeCount ? engine::EnumNames<AnimalGrade>::names[v] : "Unknown";
}
