/*
 * Ties a grade to its animal and switches that animal's body on and off. The template and the
 * score unit are looked up through PlayerController at each call, so a change there takes effect
 * at the next one.
 */
#include "game/player/AnimalStatus.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "game/player/AnimalInfo.h"
#include "game/player/AnimalPlan.h"
#include "game/player/PlayerController.h"

AnimalStatus::AnimalStatus(AnimalGrade _animalGrade, AnimalTypeName _animalTypeName)
    : animalGradeIndex(static_cast<int>(_animalGrade)), animalGrade(_animalGrade), animalTypeName(_animalTypeName) {}

engine::PrefabRef<AnimalInfo> AnimalStatus::ProperAnimalInfoPrefab() const {
    PlayerController* pc = PlayerController::Instance();
    AnimalPlan* plan = pc ? pc->GetAnimalPlan(animalTypeName) : nullptr;
    return plan ? plan->animalInfoPrefab : engine::PrefabRef<AnimalInfo>{};
}

int AnimalStatus::StandardScore() const {
    PlayerController* pc = PlayerController::Instance();
    // With a unit of 100, a grade of value 3 starts at 300.
    const int unit = pc ? pc->standardScoreUnit : PlayerController::kDefaultStandardScoreUnit;
    return unit * static_cast<int>(animalGrade);
}

void AnimalStatus::MakeActive(bool b) {
    // Recorded before the body is checked, so the flag is right even for a grade without a body.
    isActive = b;
    AnimalInfo* body = nowAnimalInfo.Get();
    if (!body) return;
    body->gameObject()->SetActive(b);
    if (engine::Animator* anim = body->ThisAnim()) anim->SetBool("Run", b);
}
