// PlayerStatus: one movement status of the player as the content tunes it (speed, collider,
// rush effect). The player template holds one per PlayerStatusName; PlayerInfo::MakePlayerStatus
// applies one and releases the others, in array order.
#pragma once

#include "engine/content/Archive.h"
#include "game/player/PlayerStatusName.h"

class PlayerInfo;

struct PlayerStatus {
    PlayerStatusName statusName = PlayerStatusName::None;
    bool isActive = false;
    bool useAutoRunning = false;
    bool colliderEnabled = true;
    float runningSpeed = 0.f;  // world units per second
    bool useRushEffect = false;

    // isActive = b; when b, the player takes this status's speed and collider setting. A status
    // with useRushEffect shows the rush effect when b and hides it otherwise.
    void Apply(bool b, PlayerInfo& thisPlayerInfo);

    void Visit(engine::Archive& a) {
        a.Enum("statusName", statusName);
        a.Field("isActive", isActive);
        a.Field("useAutoRunning", useAutoRunning);
        a.Field("colliderEnabled", colliderEnabled);
        a.Field("runningSpeed", runningSpeed);
        a.Field("useRushEffect", useRushEffect);
    }
};
