// Draws ParticleSystem: the particles of each system as quads facing the view camera (or a
// mesh per particle in Mesh mode), coloured and sized as the simulation left them, after all
// other transparent things and back to front.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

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
        if (camera) Emit(*camera, gather);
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
                // A ball's diameter per unit of particle size, for the frame's coverage.
                const float diameter = 2.f * glm::length(mesh->bounds().extents) / std::sqrt(3.f);
                const float maxSize = renderer->maxParticleSize;
                for (const Particle& p : particles) {
                    MeshItem item;
                    item.mesh = meshIndex;
                    item.material = materialIndex;
                    const glm::vec3 center = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
                    item.model = glm::scale(glm::translate(glm::mat4(1.f), center), glm::vec3(p.size));
                    item.tint = p.color.vec4();
                    item.layer = layer;
                    item.sphere = round;
                    // Balls are blended over their squares like billboards once they fade, and
                    // pile up with them where a burst goes off in front of the camera.
                    const float depth = glm::dot(center - camera.transform()->position(), camera.transform()->forward());
                    if (round && maxSize > 0.f && depth > 0.f)
                        balls_.push_back({item, p.size * diameter * HeightPerDepth(camera) / depth});
                    else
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
        const glm::vec3 eye = camera.transform()->position();
        // A particle of size s at view depth z covers s * heightPerDepth / z of the view's height.
        const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
        const float heightPerDepth = HeightPerDepth(camera);
        const float aspect = camera.aspect();
        const float maxSize = renderer ? renderer->maxParticleSize : ParticleSystemRenderer::kDefaultMaxParticleSize;
        const float materialAlpha = m.color.a;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const Particle& p = particles[i];
            const glm::vec3 center = glm::vec3(toWorld * glm::vec4(p.position, 1.f));
            glm::vec4 color = p.color.vec4();
            const glm::vec3 offset = center - eye;
            const float depth = glm::dot(offset, forward);
            const float half = p.size * 0.5f;
            // Wholly outside the view (its turned square fits in a circle of half * sqrt 2): no pixel.
            const float reach = half * 1.415f;
            if (depth + reach <= 0.f) continue;
            if (depth > 0.f && (std::abs(glm::dot(offset, up)) - reach > depth * tanHalf ||
                                std::abs(glm::dot(offset, right)) - reach > depth * tanHalf * aspect))
                continue;
            float share = 0.f;
            if (maxSize > 0.f) {
                if (depth <= 0.f) continue;
                share = p.size * heightPerDepth / depth;
                color.a *= std::clamp(2.f * (maxSize - share) / maxSize, 0.f, 1.f);
            }  // without a limit: any size, and left out of the frame's coverage
            // A puff that has faded out (at the end of its life, or beside the camera) shows
            // nothing but would still be blended over every pixel it covers.
            if (color.a * materialAlpha < kInvisibleAlpha) continue;
            billboards_.push_back({center, color, half, glm::radians(p.rotation), share, materialIndex, layer});
        }
        gather.particles += static_cast<uint32_t>(particles.size());
    }

    // The largest share of the view's height a billboard may cover this frame so that all of
    // them together cover at most kFrameCoverage screens: where puffs and dots pile up (a row
    // of houses bursting beside the camera) the nearest, largest ones are drawn smaller, and the
    // small ones farther off keep their size. Infinity when they fit.
    static float SizeCap(std::vector<float>& shares, float heightOverWidth) {
        const float budget = ParticleSystemRenderer::kFrameCoverage / heightOverWidth;  // in squares of the view's height
        float total = 0.f;
        for (float s : shares) total += s * s;
        if (total <= budget) return std::numeric_limits<float>::infinity();
        std::sort(shares.begin(), shares.end(), std::greater<float>());
        // With the j largest capped at L and the rest as they are: j L^2 + tail = budget.
        float tail = total;
        for (size_t j = 1; j <= shares.size(); ++j) {
            const float s = shares[j - 1];
            tail -= s * s;
            const float cap = std::sqrt(std::max(0.f, budget - std::max(0.f, tail)) / float(j));
            const float next = j < shares.size() ? shares[j] : 0.f;
            if (cap >= next) return cap;
        }
        return 0.f;
    }

    // A particle of size s at view depth z covers s * HeightPerDepth / z of the view's height.
    static float HeightPerDepth(const Camera& camera) {
        return 0.5f / std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
    }

    void Emit(const Camera& camera, DrawGather& gather) {
        if (billboards_.empty() && balls_.empty()) return;
        shares_.clear();
        for (const Billboard& b : billboards_) shares_.push_back(b.share);
        for (const Ball& b : balls_) shares_.push_back(b.share);
        const float cap = SizeCap(shares_, 1.f / std::max(camera.aspect(), 1e-3f));
        for (Ball& b : balls_) {
            if (b.share > cap) b.item.model = glm::scale(b.item.model, glm::vec3(cap / b.share));
            gather.AddMeshInstance(b.item);
        }
        balls_.clear();
        const glm::vec3 right = camera.transform()->right();
        const glm::vec3 up = camera.transform()->up();
        const glm::vec3 normal = -camera.transform()->forward();
        // One item per particle keeps them in depth order among themselves and other systems.
        for (const Billboard& b : billboards_) {
            const float half = b.share > cap ? b.half * cap / b.share : b.half;
            const glm::vec3 r = (right * std::cos(b.angle) + up * std::sin(b.angle)) * half;
            const glm::vec3 u = (up * std::cos(b.angle) - right * std::sin(b.angle)) * half;
            GeometryItem item;
            item.phase = DrawPhase::Particles;
            item.material = b.material;
            item.center = b.center;
            item.radius = half * 1.5f;
            item.layer = b.layer;
            Vertex* v = gather.AddGeometry(item, 4, kQuadTriangles, std::size(kQuadTriangles));
            const glm::vec3 corners[4] = {b.center - r - u, b.center - r + u, b.center + r + u, b.center + r - u};
            const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) v[k] = {corners[k], normal, uvs[k], b.color};
        }
        billboards_.clear();
    }

    struct Billboard {
        glm::vec3 center;
        glm::vec4 color;
        float half;      // half the side, world units
        float angle;     // radians
        float share;     // side over the view's height; 0 for a renderer without a limit
        int material;
        uint8_t layer;
    };

    struct Ball {
        MeshItem item;
        float share;  // diameter over the view's height
    };

    std::vector<Billboard> billboards_;
    std::vector<Ball> balls_;
    std::vector<float> shares_;

    std::vector<ParticleSystem*> systems_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeParticleCollector() { return std::make_unique<ParticleCollector>(); }

}  // namespace engine

