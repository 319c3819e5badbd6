// Gallery: a contact sheet of the game's bodies: every animal of the roster (the game scene's
// PlayerController.animalPlans) as its baked sphere body over its skinned mesh, mid-run, at the
// largest size of its grade, labelled with its name and grade; and the enemy human. One camera
// per cell, each with the same light and ground. `stampede --gallery FILE.png [--size WxH]`
// draws it once and writes the picture.
//
//   SetUpGallery(engine, {540, 960});   // in the program's set-up; the screenshot mode draws it
#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace engine {
class Engine;
}

struct GalleryOptions {
    std::string sceneName = "Scenes/SampleScene";      // where the roster is read
    std::string humanTemplate = "Prefabs/Human/EnemyHuman";
    int columns = 3;
};

// False (logged) when the roster cannot be read or no body can be shown.
bool SetUpGallery(engine::Engine& engine, glm::ivec2 size, const GalleryOptions& options = {});
