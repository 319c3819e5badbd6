// DemoScene: what the program shows until the game scene exists: content/Demo/Demo.scene.json,
// a track of boxes with a herd of a few hundred spheres running along it, labels and a canvas.
// Its behaviours (the herd, the following camera) are defined in DemoScene.cpp and registered
// for the scene file.
#pragma once

namespace engine {
struct AppContext;
}

// Loads the demo scene into the app's engine; false (logged) when it cannot be read.
bool SetUpDemoScene(engine::AppContext& context);
