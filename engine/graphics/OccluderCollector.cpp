// Hands each Occluder's box to the cameras, which leave out what it hides (OcclusionCuller).

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/Occluder.h"

namespace engine {
namespace {

class OccluderCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override { return dynamic_cast<const Occluder*>(&c) != nullptr; }

    void Collect(Component& c, DrawGather& gather) override {
        const auto& occluder = static_cast<const Occluder&>(c);
        gather.AddOccluder({occluder.transform()->localToWorldMatrix(), occluder.center, occluder.size * 0.5f,
                            static_cast<uint8_t>(occluder.gameObject()->layer())});
    }
};

}  // namespace

std::unique_ptr<DrawCollector> MakeOccluderCollector() { return std::make_unique<OccluderCollector>(); }

}  // namespace engine
