// Fuzz target: glTF models through the engine's importer (tinygltf underneath): an input that
// starts with the binary magic "glTF" is read as a .glb, anything else as a .gltf. The model is
// loaded as the content system loads it (Model, and the template made from it), made into live
// objects, and every clip is sampled before, inside and after its length.
#include <filesystem>

#include "engine/animation/Model.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"
#include "fuzz/FuzzSupport.h"

namespace {

void SampleClip(const engine::AnimationClip& clip) {
    for (float t : {-1.f, 0.f, clip.length * 0.37f, clip.length, clip.length + 1.f}) {
        for (const engine::TransformTrack& track : clip.transformTracks) {
            (void)track.position.Sample(t);
            (void)track.rotation.Sample(t);
            (void)track.scale.Sample(t);
        }
        for (const engine::CurveTrack& track : clip.curveTracks) (void)track.curve.Evaluate(t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    std::filesystem::create_directories(fuzz::ScratchDirectory() + "/content/Fuzz");
    setenv("STAMPEDE_CONTENT_DIR", (fuzz::ScratchDirectory() + "/content").c_str(), 1);
    engine::Resources::Attach(fuzz::SharedEngine());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool binary = size >= 4 && std::equal(data, data + 4, "glTF");
    std::error_code ignored;
    std::filesystem::remove(fuzz::ScratchDirectory() + (binary ? "/content/Fuzz/Input.gltf" : "/content/Fuzz/Input.glb"),
                            ignored);
    fuzz::WriteScratchFile(binary ? "content/Fuzz/Input.glb" : "content/Fuzz/Input.gltf", data, size);

    engine::ContentSystem& content = engine::Resources::Attach(fuzz::SharedEngine());
    if (auto* model = dynamic_cast<engine::Model*>(content.Load("Fuzz/Input", "Model"))) {
        for (const auto& clip : model->clips)
            if (const engine::AnimationClip* c = clip.Get()) SampleClip(*c);
        engine::Scene& scene = content.engine().scene();
        if (engine::GameObject* live = model->Instantiate(scene)) {
            fuzz::EndFrame();  // one frame of the live objects (animator, skinned mesh)
            scene.DestroyImmediate(live);
        }
        content.Load("Fuzz/Input", "Prefab");
    }
    content.UnloadUnusedAssets();
    fuzz::EndFrame();
    return 0;
}
