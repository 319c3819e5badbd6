// Draws ParticleSystem: the particles of each system as quads facing the view camera (or a
// mesh per particle in Mesh mode), coloured and sized as the simulation left them, after all
// other transparent things and back to front.

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/AssetViews.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

constexpr uint64_t kSoftDiscKey = 0x5041525449000001ull;
constexpr uint64_t kParticleMaterialKey = 0x5041525449000003ull;

// A round, soft-edged white dot: what a particle without a material looks like.
const std::vector<uint8_t>& SoftDisc() {
    static const std::vector<uint8_t> pixels = [] {
        constexpr int n = 64;
        std::vector<uint8_t> p(size_t(n) * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (float(x) + 0.5f) / n * 2.f - 1.f, dy = (float(y) + 0.5f) / n * 2.f - 1.f;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp((1.f - d) / 0.35f, 0.f, 1.f);
                p[(size_t(y) * n + size_t(x)) * 4 + 3] = static_cast<uint8_t>(a * 255.f + 0.5f);
            }
        return p;
    }();
    return pixels;
}

class ParticleCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override { return dynamic_cast<const ParticleSystem*>(&c) != nullptr; }

    // Billboards need the camera, known only after the walk.
    void Collect(Component& c, DrawGather&) override { systems_.push_back(static_cast<ParticleSystem*>(&c)); }

    void Finish(DrawGather& gather) override {
        const Camera* camera = gather.viewCamera;
        for (ParticleSystem* system : systems_)
            if (camera && system->particleCount() > 0) Draw(*system, *camera, gather);
        systems_.clear();
    }

private:
    void Draw(ParticleSystem& system, const Camera& camera, DrawGather& gather) {
        const auto* renderer = system.GetComponent<ParticleSystemRenderer>();
        if (renderer && !renderer->enabled()) return;
        const glm::mat4 toWorld = system.simulationToWorld();
        const uint8_t layer = static_cast<uint8_t>(system.gameObject()->layer());
        const auto& particles = system.particles();
        const Material* material = renderer ? renderer->material.Get() : nullptr;

        if (renderer && renderer->renderMode == ParticleRenderMode::Mesh) {
            if (const Mesh* mesh = renderer->mesh.Get()) {
                int meshIndex = AddMeshView(gather, *mesh, 0);
                if (meshIndex < 0) return;
                int materialIndex = AddMaterialView(gather, material, false);
                for (const Particle& p : particles) {
                    MeshItem item;
                    item.mesh = meshIndex;
                    item.material = materialIndex;
                    item.model = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(toWorld * glm::vec4(p.position, 1.f))),
                                            glm::vec3(p.size));
                    item.tint = p.color.vec4();
                    item.layer = layer;
                    gather.AddMeshInstance(item);
                }
                gather.particles += static_cast<uint32_t>(particles.size());
            }
            return;
        }

        MaterialView m;
        if (material) {
            m = gather.list().materials[size_t(AddMaterialView(gather, material, false))];
            m.key ^= kParticleMaterialKey;
        } else {
            TextureView disc;
            disc.key = kSoftDiscKey;
            disc.revision = 1;
            disc.pixels = SoftDisc().data();
            disc.width = disc.height = 64;
            m.key = kParticleMaterialKey;
            m.texture = gather.AddTexture(disc);
        }
        // Particles glow in their own colours: no sun, no shadow, always blended.
        m.lit = false;
        m.castsShadow = false;
        if (m.blend == BlendMode::Opaque) m.blend = BlendMode::Alpha;
        const int materialIndex = gather.AddMaterial(m);

        const glm::vec3 right = camera.transform()->right();
        const glm::vec3 up = camera.transform()->up();
        const glm::vec3 normal = -camera.transform()->forward();
        indices_.clear();
        for (uint32_t i = 0; i < particles.size(); ++i)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(i * 4 + k);
        // One item per particle keeps them in depth order among themselves and other systems.
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const Particle& p = particles[i];
            const glm::vec3 center = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
            const float half = p.size * 0.5f;
            const float a = glm::radians(p.rotation);
            const glm::vec3 r = (right * std::cos(a) + up * std::sin(a)) * half;
            const glm::vec3 u = (up * std::cos(a) - right * std::sin(a)) * half;
            GeometryItem item;
            item.phase = DrawPhase::Particles;
            item.material = materialIndex;
            item.center = center;
            item.radius = half * 1.5f;
            item.layer = layer;
            Vertex* v = gather.AddGeometry(item, 4, indices_.data(), 6);
            const glm::vec3 corners[4] = {center - r - u, center - r + u, center + r + u, center + r - u};
            const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) v[k] = {corners[k], normal, uvs[k], p.color.vec4()};
        }
        gather.particles += static_cast<uint32_t>(particles.size());
    }

    std::vector<ParticleSystem*> systems_;
    std::vector<uint32_t> indices_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeParticleCollector() { return std::make_unique<ParticleCollector>(); }

}  // namespace engine

