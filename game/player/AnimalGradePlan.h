// AnimalGradePlan: one grade as the content lists it (PlayerController.animalGradePlans); found
// with PlayerController::GetAnimalGradePlan. Nothing else depends on it.
#pragma once

#include "engine/content/Archive.h"
#include "game/progress/AnimalGrade.h"

struct AnimalGradePlan {
    AnimalGrade animalGrade = AnimalGrade::LV1;

    void Visit(engine::Archive& a) { a.Enum("animalGrade", animalGrade); }
};
