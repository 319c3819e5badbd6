// AnimalStatus: one grade of the player of a stage: which animal plays it and its body under the
// player. PlayerInfo::InitializePlayerInfo makes five, in grade order; exactly one is active
// (shown) while the player lives, none after its death.
//
//   AnimalStatus status(AnimalGrade::LV2, AnimalTypeName::Tiger);
//   int start = status.StandardScore();      // standardScoreUnit x 1
//   status.MakeActive(true);                 // body on, its animator's "Run" set
#pragma once

#include "engine/content/Prefab.h"
#include "engine/core/Ref.h"
#include "game/progress/AnimalGrade.h"
#include "game/progress/AnimalTypeName.h"

class AnimalInfo;

class AnimalStatus {
public:
    AnimalStatus() = default;
    AnimalStatus(AnimalGrade _animalGrade, AnimalTypeName _animalTypeName);

    int animalGradeIndex = 0;
    AnimalGrade animalGrade = AnimalGrade::LV1;
    AnimalTypeName animalTypeName = AnimalTypeName::Worm;
    bool isActive = false;
    engine::Ref<AnimalInfo> nowAnimalInfo;

    // The body template of this grade's animal (the roster's plan of animalTypeName), or an empty
    // ref when the roster has no plan of that type.
    engine::PrefabRef<AnimalInfo> ProperAnimalInfoPrefab() const;
    // The score at which this grade starts: standardScoreUnit x the grade's value.
    int StandardScore() const;
    // isActive = b; the body shown or hidden; its animator's bool "Run" = b.
    void MakeActive(bool b);
};
