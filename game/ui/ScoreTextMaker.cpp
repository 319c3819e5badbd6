/*
 * Builds one column of multiplier labels and, when the SetTmro command is run, writes it into the
 * 3D texts under the object.
 */
#include "game/ui/ScoreTextMaker.h"

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/render/TextMesh.h"

// MakeLines(3, 1) gives "x3\nx2\nx1\n": the last label ends with a line break too.
std::string ScoreTextMaker::MakeLines(int maxNumber, int minNumber) {
    std::string lines;
    // Counted in 64 bits: a range ending at the int limit must not wrap around.
    for (int64_t n = maxNumber; n >= minNumber; --n) lines += "x" + std::to_string(n) + "\n";
    return lines;
}

void ScoreTextMaker::SetTmro() {
    std::vector<engine::TextMesh*> found;
    gameObject()->GetComponentsInChildren<engine::TextMesh>(found, true);
    // assign replaces the list, so running the command again does not pile up old entries.
    tmros.assign(found.begin(), found.end());
    const std::string lines = MakeLines(maxNumber, minNumber);
    // SetText gets the whole column, and each text gets the same one.
    for (engine::TextMesh* text : found) text->SetText(lines);
}

void ScoreTextMaker::Visit(engine::Archive& a) {
    a.Field("tmros", tmros);
    a.Field("maxNumber", maxNumber);
    a.Field("minNumber", minNumber);
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(ScoreTextMaker, "SetTmro", "Writes the multiplier column into every 3D text under it",
                                      [](ScoreTextMaker& maker, engine::CommandContext&) {
                                          maker.SetTmro();
                                          // Success is reported whatever number of texts was
                                          // found, zero included.
                                          return true;
                                      });
