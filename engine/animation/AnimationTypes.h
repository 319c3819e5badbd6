// Registers the animation types with the content registries: the Animator and
// SkinnedMeshRenderer components and the AnimationClip (.anim.json), AnimatorController
// (.controller.json) and Model (.gltf, .glb) assets. Runs by itself when any animation file is
// linked; calling it again does nothing.
#pragma once

namespace engine {

void RegisterAnimationTypes();

}  // namespace engine
