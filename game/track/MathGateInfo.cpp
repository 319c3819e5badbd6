/*
 * Works out what a gate does to a score, writes the matching label and switches the gate's parts
 * on or off. RecalculatedScore and LabelText both read gateTypeName and coeffNumber, so the label
 * needs a Refresh after either changes. The score arithmetic touches no gate state, which lets it
 * run on a gate that was never initialized.
 */
#include "game/track/MathGateInfo.h"

#include <cmath>

#include "engine/content/Archive.h"
#include "engine/core/CharConv.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextMesh.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

namespace {
// The string is built from the written range, so the buffer needs no terminating zero. A failed
// conversion gives "?".
std::string ShortestFloat(float v) {
    char buffer[32];
    auto [end, ec] = engine::ToChars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}
}  // namespace

int MathGateInfo::RecalculatedScore(int beforeScore) const {
    switch (gateTypeName) {
        case MathGateTypeName::Add:
            // The sum is taken in 64 bits so it cannot wrap before the clamp: 2147483647 + 2
            // becomes 2147483649, then 2147483647.
            return engine::SaturatedInt(int64_t{beforeScore} + engine::TruncatedInt(coeffNumber));
        case MathGateTypeName::Substract:
            return engine::SaturatedInt(int64_t{beforeScore} - engine::TruncatedInt(coeffNumber));
        case MathGateTypeName::Multiply:
            // A float holds whole numbers exactly only up to 16777216, so a larger score may be
            // rounded before it is multiplied.
            return engine::TruncatedInt(coeffNumber * static_cast<float>(beforeScore));
        case MathGateTypeName::Divide: {
            float q = static_cast<float>(beforeScore) / coeffNumber;
            // 0 / 0 gives NaN but 5 / 0 gives infinity, so the coefficient is tested as well. The
            // NaN test also catches a NaN coefficient.
            if (std::isnan(q) || coeffNumber == 0.f) {
                engine::Log::Error("MathGateInfo ", transform()->Path(),
                                   ": coeffNumber is 0 on a Divide gate; the score is left as it was");
                return beforeScore;
            }
            return engine::TruncatedInt(q);
        }
    }
    // Reached when gateTypeName holds a number outside the four kinds; LabelText then shows a
    // blank for the sign.
    return beforeScore;
}

std::string MathGateInfo::LabelText() const {
    const char* sign = " ";
    switch (gateTypeName) {
        case MathGateTypeName::Add: sign = "+"; break;
        case MathGateTypeName::Substract: sign = "-"; break;
        case MathGateTypeName::Multiply: sign = "x"; break;
        case MathGateTypeName::Divide: sign = "\xc3\xb7"; break;  // ÷ in UTF-8
    }
    return sign + ShortestFloat(coeffNumber);
}

void MathGateInfo::Refresh() {
    if (engine::TextMesh* label = displayerText.Get()) label->SetText(LabelText());
}

void MathGateInfo::InitializeMathGateInfo() {
    if (LayerManager* layers = LayerManager::Instance())
        gameObject()->SetLayer(StaticMethod::ToLayer(layers->collidedWithPlayerOnly));
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(true);
    if (engine::TextMesh* label = displayerText.Get()) label->gameObject()->SetActive(true);
    Refresh();
    if (engine::GameObject* plate = transparentPlate.Get()) StaticMethod::CustomSetActive(plate, true);
}

void MathGateInfo::WhenCollidedWithPlayer() {
    // Later contacts stop here. RecalculatedScore does not read isDestroyed, so the caller may
    // compute the score before or after this call.
    if (isDestroyed) return;
    isDestroyed = true;
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (engine::TextMesh* label = displayerText.Get()) label->gameObject()->SetActive(false);
    if (engine::GameObject* plate = transparentPlate.Get()) StaticMethod::CustomSetActive(plate, false);
}

void MathGateInfo::Visit(engine::Archive& a) {
    a.Field("isDestroyed", isDestroyed);
    a.Field("displayerText", displayerText);
    a.Field("transparentPlate", transparentPlate);
    a.Enum("gateTypeName", gateTypeName);
    a.Field("coeffNumber", coeffNumber);
}
