// Draws ParticleSystem: the particles of each system as quads facing the view camera (or a
// mesh per particle in Mesh mode), coloured and sized as the simulation left them, after all
// other transparent things and back to front.

#include <algorithm>
#include <cmath>
#include <iterator>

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

constexpr uint64_t kParticleMaterialKey = 0x5041525449000003ull;

const uint32_t kQuadTriangles[] = {0, 1, 2, 0, 2, 3};

// Below half a level of an 8-bit channel a blended particle changes no pixel.
constexpr float kInvisibleAlpha = 0.5f / 255.f;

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
                // Round meshes (a burst's balls) may be drawn as sphere impostors, two triangles
                // each: a clump of hundreds of tiny triangles costs the rasteriser several times
                // the pixels it covers.
                const bool round = IsSphereMesh(*mesh);
                for (const Particle& p : particles) {
                    MeshItem item;
                    item.mesh = meshIndex;
                    item.material = materialIndex;
                    item.model = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(toWorld * glm::vec4(p.position, 1.f))),
                                            glm::vec3(p.size));
                    item.tint = p.color.vec4();
                    item.layer = layer;
                    item.sphere = round;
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
            m.key = kParticleMaterialKey;
            m.softDisc = true;
        }
        // Particles glow in their own colours: no sun, no shadow, always blended.
        m.lit = false;
        m.castsShadow = false;
        if (m.blend == BlendMode::Opaque) m.blend = BlendMode::Alpha;
        const int materialIndex = gather.AddMaterial(m);

        const glm::vec3 right = camera.transform()->right();
        const glm::vec3 up = camera.transform()->up();
        const glm::vec3 forward = camera.transform()->forward();
        const glm::vec3 normal = -forward;
        const glm::vec3 eye = camera.transform()->position();
        // A particle of size s at view depth z covers s * heightPerDepth / z of the view's height.
        const float heightPerDepth = 0.5f / std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
        const float maxSize = renderer ? renderer->maxParticleSize : ParticleSystemRenderer::kDefaultMaxParticleSize;
        const float materialAlpha = m.color.a;
        // One item per particle keeps them in depth order among themselves and other systems.
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const Particle& p = particles[i];
            const glm::vec3 center = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
            glm::vec4 color = p.color.vec4();
            if (maxSize > 0.f) {
                const float depth = glm::dot(center - eye, forward);
                if (depth <= 0.f) continue;
                const float share = p.size * heightPerDepth / depth;
                color.a *= std::clamp(2.f * (maxSize - share) / maxSize, 0.f, 1.f);
            }
            // A puff that has faded out (at the end of its life, or beside the camera) shows
            // nothing but would still be blended over every pixel it covers.
            if (color.a * materialAlpha < kInvisibleAlpha) continue;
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
            Vertex* v = gather.AddGeometry(item, 4, kQuadTriangles, std::size(kQuadTriangles));
            const glm::vec3 corners[4] = {center - r - u, center - r + u, center + r + u, center + r - u};
            const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) v[k] = {corners[k], normal, uvs[k], color};
        }
        gather.particles += static_cast<uint32_t>(particles.size());
    }

    std::vector<ParticleSystem*> systems_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeParticleCollector() { return std::make_unique<ParticleCollector>(); }

}  // namespace engine

