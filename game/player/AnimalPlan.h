// AnimalPlan: one animal of the roster (PlayerController.animalPlans): its grade, its body
// template, whether it is owned from the first start, its pictures, and the saved facts about it.
//
//   AnimalPlan* dino = PlayerController::Instance()->GetAnimalPlan(AnimalTypeName::Dino);
//   if (!dino->IsOwned()) dino->SetOwned(true);   // "3OwnIndex_Local2" = best saved index + 1
//
// Ownership and the RV-target mark live in the key-value store under "3OwnIndex_Local<n>" and
// "3IsRecentRVtargetAnimal_Local<n>" (n the animal's AnimalTypeName number) and are read at the
// moment of use: nothing is cached. OwnIndex_Local 0 is not owned; a positive value is the place
// in the order of acquisition. Only the value 1 reads as the RV target.
#pragma once

#include <string>

#include "engine/content/AssetRef.h"
#include "engine/content/Prefab.h"
#include "engine/content/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/progress/AnimalGrade.h"
#include "game/progress/AnimalTypeName.h"

class AnimalInfo;

struct AnimalPlan {
    AnimalTypeName animalTypeName = AnimalTypeName::Worm;
    AnimalGrade animalGrade = AnimalGrade::LV1;
    engine::PrefabRef<AnimalInfo> animalInfoPrefab;
    bool isDefaultOwned = false;
    engine::AssetRef<engine::Sprite> rewardSprite;
    engine::AssetRef<engine::Sprite> animalProgressBar_On;
    engine::AssetRef<engine::Sprite> animalProgressBar_Off;
    engine::Ref<engine::GameObject> inst_animalPartImg;  // the progress bar's slot for this animal
    bool DEBUG_IsOwned = false;
    int DEBUG_OwnIndex_Local = 0;
    bool DEBUG_IsRecentRVtargetAnimal_Local = false;

    // "3OwnIndex_Local<n>", "3IsRecentRVtargetAnimal_Local<n>".
    std::string OwnIndexKey() const;
    std::string RecentRVtargetKey() const;

    int OwnIndex_Local() const;
    void SetOwnIndex_Local(int value);
    bool IsOwned() const { return OwnIndex_Local() > 0; }
    // true: the next acquisition number (the roster's best OwnIndex_Local + 1), unless owned
    // already ("이미 소유했습니다."); false: 0, unless not owned ("이미 안 가지고 있습니다.").
    void SetOwned(bool b);
    bool IsRecentRVtargetAnimal_Local() const;
    void SetIsRecentRVtargetAnimal_Local(bool b);

    // Position in PlayerController::Instance()->animalPlans, -1 when absent.
    int AnimalIndex() const;
    int UniqueNumber() const { return static_cast<int>(animalTypeName); }
    // "2_ Dino(Unique : 2" (no closing parenthesis), the label editing tools show.
    std::string TitleText() const;
    // The slot's picture: animalProgressBar_On when b, else _Off.
    void SetImg(bool b);

    void Visit(engine::Archive& a);
};
