/*
 * Reads and writes the saved facts about one animal and finds its place in the roster. Ownership
 * is a number in the key-value store, so SetOwned looks through the whole roster, by way of
 * PlayerController, for the highest number before it gives out the next. The plan's own fields
 * come from content through Visit, apart from the store.
 */
#include "game/player/AnimalPlan.h"

#include <cstdint>

#include "engine/content/Archive.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerController.h"
#include "game/progress/DataController.h"

namespace {
engine::KeyValueStore& Store() { return engine::Engine::Current().store(); }
}  // namespace

// The key uses the animal's type number and not its position, so reordering the roster keeps the
// saves, while renumbering AnimalTypeName would attach them to other animals.
std::string AnimalPlan::OwnIndexKey() const {
    return DataController::Key("OwnIndex_Local", std::to_string(UniqueNumber()));
}
std::string AnimalPlan::RecentRVtargetKey() const {
    return DataController::Key("IsRecentRVtargetAnimal_Local", std::to_string(UniqueNumber()));
}

int AnimalPlan::OwnIndex_Local() const { return Store().GetInt(OwnIndexKey(), 0); }
void AnimalPlan::SetOwnIndex_Local(int value) { Store().SetInt(OwnIndexKey(), value); }

void AnimalPlan::SetOwned(bool b) {
    const int now = OwnIndex_Local();
    if (b) {
        if (now > 0) {
            engine::Log::Info("이미 소유했습니다.");
            return;
        }
        // The highest number is sought over all grades, so the order of acquisition is shared:
        // with 1, 3 and 2 saved, the next animal gets 4. Without a controller or with nothing
        // owned it gets 1.
        PlayerController* pc = PlayerController::Instance();
        const AnimalPlan* best = pc ? pc->GetAnimalPlan_BestOwnIndex(pc->AllAnimalPlans()) : nullptr;
        const int bestIndex = best ? best->OwnIndex_Local() : 0;
        // A damaged save could hold the largest int; the next number must still be positive.
        SetOwnIndex_Local(bestIndex < 1 ? 1 : (bestIndex == INT32_MAX ? INT32_MAX : bestIndex + 1));
    } else {
        if (now <= 0) {
            engine::Log::Info("이미 안 가지고 있습니다.");
            return;
        }
        // The other animals keep their numbers, so a gap may remain in the order.
        SetOwnIndex_Local(0);
    }
}

bool AnimalPlan::IsRecentRVtargetAnimal_Local() const { return Store().GetInt(RecentRVtargetKey(), 0) == 1; }
void AnimalPlan::SetIsRecentRVtargetAnimal_Local(bool b) { Store().SetInt(RecentRVtargetKey(), b ? 1 : 0); }

int AnimalPlan::AnimalIndex() const {
    PlayerController* pc = PlayerController::Instance();
    if (!pc) return -1;
    // Compares addresses, so a copy of a plan gives -1 even when its type is in the roster.
    for (size_t i = 0; i < pc->animalPlans.size(); ++i)
        if (&pc->animalPlans[i] == this) return static_cast<int>(i);
    return -1;
}

std::string AnimalPlan::TitleText() const {
    return std::to_string(AnimalIndex()) + "_ " + std::string(AnimalTypeNameText(animalTypeName)) +
           "(Unique : " + std::to_string(UniqueNumber());
}

void AnimalPlan::SetImg(bool b) {
    engine::GameObject* slot = inst_animalPartImg.Get();
    engine::Image* image = slot ? slot->GetComponent<engine::Image>() : nullptr;
    // A plan without a slot, or with a slot that has no Image, is passed over silently.
    if (!image) return;
    image->sprite = b ? animalProgressBar_On : animalProgressBar_Off;
}

void AnimalPlan::Visit(engine::Archive& a) {
    a.Enum("animalTypeName", animalTypeName);
    a.Enum("animalGrade", animalGrade);
    a.Field("animalInfoPrefab", animalInfoPrefab);
    a.Field("isDefaultOwned", isDefaultOwned);
    a.Field("rewardSprite", rewardSprite);
    a.Field("animalProgressBar_On", animalProgressBar_On);
    a.Field("animalProgressBar_Off", animalProgressBar_Off);
    a.Field("inst_animalPartImg", inst_animalPartImg);
    a.Field("DEBUG_IsOwned", DEBUG_IsOwned);
    a.Field("DEBUG_OwnIndex_Local", DEBUG_OwnIndex_Local);
    a.Field("DEBUG_IsRecentRVtargetAnimal_Local", DEBUG_IsRecentRVtargetAnimal_Local);
}
