// MathGateInfo: a gate on the track that adds to, subtracts from, multiplies or divides the
// score of the animal that runs through it. Gates stand in groups under one MathGate spawner;
// the player passes one of them.
//
// Stage assembly calls InitializeMathGateInfo() once after the block is built (and the gate runs
// it again at its first frame, harmlessly). The player's trigger handling calls
// WhenCollidedWithPlayer() and applies RecalculatedScore(). Stage selection scores patterns with
// RecalculatedScore() on the dormant templates.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/track/MathGateTypeName.h"

namespace engine {
class GameObject;
class TextMesh;
}  // namespace engine

class MathGateInfo : public engine::Component {
    ENGINE_COMPONENT(MathGateInfo)
public:
    bool isDestroyed = false;
    engine::Ref<engine::TextMesh> displayerText;
    engine::Ref<engine::GameObject> transparentPlate;
    MathGateTypeName gateTypeName = MathGateTypeName::Add;
    float coeffNumber = 2.f;

    // Add and Substract truncate the coefficient first (2.7 adds 2); Multiply and Divide
    // truncate the single-precision result (7 x 1.5 = 10, 7 / 2 = 3). A result beyond the int
    // range is clamped and a division by zero leaves the score as it was (logged: bad content).
    int RecalculatedScore(int beforeScore) const;
    // The label: "+2", "-1", "x1.5", "÷2".
    std::string LabelText() const;
    void Refresh();
    void OVC_MathGate() { Refresh(); }

    void InitializeMathGateInfo();
    void WhenCollidedWithPlayer();

    void Start() override { InitializeMathGateInfo(); }
    void Visit(engine::Archive& a) override;
};
