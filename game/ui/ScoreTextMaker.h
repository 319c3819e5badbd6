// ScoreTextMaker: a designer command that writes the column of multiplier labels ("x20" down to
// "x1", one a line) into every 3D text under its object. Never called in play:
//
//   stampede-tool <asset> SetTmro <object path>
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TextMesh;
}

class ScoreTextMaker : public engine::Component {
    ENGINE_COMPONENT(ScoreTextMaker)
public:
    std::vector<engine::Ref<engine::TextMesh>> tmros;
    int32_t maxNumber = 20;
    int32_t minNumber = 1;

    // The lines "x<n>\n" from maxNumber down to minNumber (empty when max < min).
    static std::string MakeLines(int maxNumber, int minNumber);
    // Collects every TextMesh under this object (itself included) and writes the lines into each.
    void SetTmro();

    void Visit(engine::Archive& a) override;
};
