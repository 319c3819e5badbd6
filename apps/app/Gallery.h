// Gallery: pictures of the game's bodies, drawn from the baked templates.
//
// The contact sheet (`stampede --gallery FILE.png [--size WxH]`): every animal of the roster (the
// game scene's PlayerController.animalPlans) as its sphere body over its skinned mesh, mid-run,
// at the largest size of its grade, labelled with its name and grade; and the enemy human. One
// camera per cell, each with the same light and ground.
//
// The roster's sprites (`stampede --sprites DIR [--size WxH]`): each animal alone on a
// transparent background, in its idle pose, from three-quarters in front; one square cell per
// animal on one drawn sheet, which SplitSprites cuts into DIR/<Animal>.png (the reward picture
// and the lit progress-bar slot) and DIR/<Animal>_Off.png (the unlit slot: a dark, desaturated
// silhouette of the same picture).
//
//   SetUpGallery(engine, {540, 960}, {});                    // in the program's set-up
//   SetUpGallery(engine, {768, 768}, {.sprites = true});     // then, after the run:
//   SplitSprites(sheetFile, "content/Sprites/Animals", error);
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {
class Engine;
}

struct GalleryOptions {
    std::string sceneName = "Scenes/SampleScene";  // where the roster is read
    std::string humanTemplate = "Prefabs/Human/EnemyHuman";
    bool sprites = false;  // the sprite sheet instead of the contact sheet
    int columns = 3;
};

// False (logged) when the roster cannot be read or no body can be shown.
bool SetUpGallery(engine::Engine& engine, glm::ivec2 size, const GalleryOptions& options = {});

// The names of the sprite sheet's cells, in order (read from the same roster; call after
// SetUpGallery with `sprites`).
const std::vector<std::string>& SpriteNames();

// Cuts the drawn sprite sheet `sheetFile` into the cells' PNG files in `dir`; false with the
// reason when a file cannot be read or written.
bool SplitSprites(const std::string& sheetFile, const std::string& dir, int columns, std::string& error);
