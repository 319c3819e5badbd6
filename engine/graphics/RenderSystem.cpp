#include "engine/graphics/RenderSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The six planes of a view-projection's frustum (GL clip space), pointing inwards.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        glm::vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) planes[i] = p[i] / glm::length(glm::vec3(p[i]));
    }
    bool Intersects(const glm::vec3& center, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
        return true;
    }
};

float MaxScale(const glm::mat4& m) {
    float x = glm::dot(glm::vec3(m[0]), glm::vec3(m[0]));
    float y = glm::dot(glm::vec3(m[1]), glm::vec3(m[1]));
    float z = glm::dot(glm::vec3(m[2]), glm::vec3(m[2]));
    return std::sqrt(std::max({x, y, z}));
}

constexpr uint64_t kImpostorBit = uint64_t(1) << 63;
constexpr uint64_t kMirroredBit = uint64_t(1) << 62;
constexpr uint64_t kColourlessKey = 0x434f4c4f55520000ull;  // white copies of materials, by index

// Light matrices for a square of the world around where the camera looks, snapped to whole
// shadow-map texels so shadows do not shimmer while the camera moves.
void ShadowMatrices(const Camera& camera, glm::vec3 lightDir, float halfSize, DrawPass& pass) {
    const float mapSize = static_cast<float>(pass.shadowMapSize);
    Transform* t = camera.transform();
    glm::vec3 forward = t->forward();
    glm::vec3 center = t->position() + forward * halfSize * 0.8f;
    glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float back = halfSize * 4.f;
    glm::mat4 view = glm::lookAtLH(glm::vec3(0.f), lightDir, up);
    glm::vec3 c = glm::vec3(view * glm::vec4(center, 1.f));
    float texel = 2.f * halfSize / mapSize;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    pass.shadowView = view;
    pass.shadowProjection = glm::orthoLH_NO(c.x - halfSize, c.x + halfSize, c.y - halfSize, c.y + halfSize,
                                            c.z - back, c.z + back);
    pass.shadowViewProjection = pass.shadowProjection * view;
}

// Whether copies of `mesh` drawn with `model` can be drawn as sphere impostors: the mesh is
// round (equal bounds on every axis), the copy is uniformly scaled, and nothing is textured.
bool ImpostorFits(const MeshView& mesh, const MaterialView& material, const glm::mat4& model) {
    if (material.texture >= 0 || mesh.boundsRadius <= 0.f) return false;
    float x = glm::dot(glm::vec3(model[0]), glm::vec3(model[0]));
    float y = glm::dot(glm::vec3(model[1]), glm::vec3(model[1]));
    float z = glm::dot(glm::vec3(model[2]), glm::vec3(model[2]));
    float hi = std::max({x, y, z}), lo = std::min({x, y, z});
    return hi > 0.f && lo >= hi * 0.998f && mesh.round;
}

// The shadow map's uv rectangle that the pass's casters can cover: the bounding sphere of every
// copy that casts, seen along the light (an orthographic view, so a sphere covers its radius
// scaled by the projection's rows), grown by a few texels for the filtered lookups. The list's
// own geometry has no per-copy bounds here and opens the whole map.
glm::vec4 ShadowCasterRect(const DrawList& list, const DrawPass& pass) {
    const glm::mat4& m = pass.shadowViewProjection;
    const glm::vec2 rowLength(glm::length(glm::vec3(m[0][0], m[1][0], m[2][0])),
                              glm::length(glm::vec3(m[0][1], m[1][1], m[2][1])));
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (uint32_t i = 0; i < pass.shadowBatchCount; ++i) {
        const Batch& b = list.shadowBatches[pass.firstShadowBatch + i];
        if (b.mesh < 0) return {0.f, 0.f, 1.f, 1.f};
        const MeshView& mesh = list.meshes[static_cast<size_t>(b.mesh)];
        for (uint32_t k = 0; k < b.instanceCount; ++k) {
            const glm::mat4& model = list.instances[b.firstInstance + k].model;
            const glm::vec4 clip = m * (model * glm::vec4(mesh.boundsCenter, 1.f));
            const glm::vec2 r = rowLength * (mesh.boundsRadius * MaxScale(model));
            lo = glm::min(lo, glm::vec2(clip) - r);
            hi = glm::max(hi, glm::vec2(clip) + r);
        }
    }
    if (lo.x > hi.x) return {2.f, 2.f, -1.f, -1.f};  // nothing casts: an empty rectangle
    const float margin = 3.f / static_cast<float>(pass.shadowMapSize);
    return {lo * 0.5f + 0.5f - margin, hi * 0.5f + 0.5f + margin};
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    gather_.glyphs = &glyphs_;
    AddStandardCollectors(*this);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::AddCollector(std::unique_ptr<DrawCollector> collector) {
    collectors_.push_back(std::move(collector));
    dispatch_.clear();  // decisions may change with the new collector
}

const RenderSystem::Dispatch& RenderSystem::DispatchFor(Component& c) {
    // Decided once per concrete type (its dense kind id), then read by index.
    const uint32_t kind = ComponentKinds::KindOf(c);
    if (kind >= dispatch_.size()) dispatch_.resize(kind + 1);
    Dispatch& d = dispatch_[kind];
    if (d.decided) return d;
    d.decided = true;
    if (c.As<engine::Camera>()) {
        d.kind = Dispatch::Camera;
    } else if (c.As<engine::Light>()) {
        d.kind = Dispatch::Light;
    } else {
        for (auto& collector : collectors_)
            if (collector->Accepts(c)) {
                d.kind = Dispatch::Collector;
                d.collector = collector.get();
                break;
            }
    }
    return d;
}

void RenderSystem::Walk(Transform* t) {
    GameObject* o = t->gameObject();
    if (!o->activeInHierarchy()) return;
    bool ownsChildren = false;
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        if (c == t || !c->isActiveAndEnabled()) continue;
        const Dispatch& d = DispatchFor(*c);
        switch (d.kind) {
            case Dispatch::None: break;
            case Dispatch::Camera: cameras_.push_back(static_cast<const engine::Camera*>(c)); break;
            case Dispatch::Light:
                if (!light_) light_ = static_cast<const engine::Light*>(c);
                break;
            case Dispatch::Collector:
                d.collector->Collect(*c, gather_);
                ownsChildren = ownsChildren || d.collector->OwnsSubtree();
                break;
        }
    }
    if (ownsChildren) return;
    for (Transform* child : t->children()) Walk(child);
}

void RenderSystem::Build(Scene& scene, glm::ivec2 size) {
    auto start = Clock::now();
    list_.Clear();
    gather_.Clear();
    colourlessOf_.clear();
    colourless_.clear();
    cameras_.clear();
    light_ = nullptr;
    list_.targetSize = size;

    // By index: a collector must not change the hierarchy, but a changed root list stays safe.
    for (size_t i = 0; i < scene.roots().size(); ++i) Walk(scene.roots()[i]->transform());
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
    gather_.viewCamera = cameras_.empty() ? nullptr : cameras_.front();
    for (auto& collector : collectors_) collector->Finish(gather_);

    FrameStats stats;
    stats.objects = static_cast<uint32_t>(scene.objectCount());
    stats.uiElements = gather_.uiElements;
    stats.labels = gather_.labels;
    stats.particles = gather_.particles;
    stats_ = stats;

    if (cameras_.empty()) {
        // Nothing looks at the world: clear to black so a window never shows stale pixels.
        DrawPass pass;
        pass.viewport = {0, 0, size.x, size.y};
        pass.firstBatch = static_cast<uint32_t>(list_.batches.size());
        list_.passes.push_back(pass);
    }
    for (const engine::Camera* camera : cameras_) BuildCameraPass(*camera, size);
    BuildOverlayPass(size);

    stats_.passes = static_cast<uint32_t>(list_.passes.size());
    stats_.batches = static_cast<uint32_t>(list_.batches.size());
    stats_.buildMilliseconds = MillisecondsSince(start);
}

void RenderSystem::BuildCameraPass(const Camera& camera, glm::ivec2 size) {
    DrawPass pass;
    glm::ivec4 r = camera.pixelRect();
    // pixelRect follows the engine's screen; the target may differ (an offscreen image).
    glm::ivec2 screen = camera.screenSize();
    if (screen != size && screen.x > 0 && screen.y > 0) {
        glm::vec2 k = glm::vec2(size) / glm::vec2(screen);
        r = glm::ivec4(glm::round(glm::vec4(r) * glm::vec4(k, k)));
    }
    pass.viewport = r;
    pass.clearColor = camera.clearFlags == CameraClearFlags::SolidColor;
    pass.clearDepth = camera.clearFlags != CameraClearFlags::Nothing;
    pass.clearValue = camera.backgroundColor.vec4();
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.ProjectionMatrix(static_cast<float>(r.z) / static_cast<float>(std::max(r.w, 1)));
    pass.cameraPosition = camera.transform()->position();
    if (light_) {
        pass.light.direction = glm::normalize(light_->transform()->forward());
        pass.light.color = glm::vec3(light_->color.vec4()) * light_->intensity;
        pass.light.ambient = glm::vec3(light_->ambientColor.vec4());
        pass.light.shadowStrength = std::clamp(light_->shadowStrength, 0.f, 1.f);
        pass.shadowMapSize = std::clamp(light_->shadowResolution, 64, 4096);
        if (pass.light.shadowStrength > 0.f)
            ShadowMatrices(camera, pass.light.direction, std::max(light_->shadowDistance, 1.f), pass);
    } else {
        // A soft sun from above, behind the viewer's right shoulder.
        pass.light.direction = glm::normalize(glm::vec3(-0.3f, -1.f, 0.45f));
        pass.light.color = glm::vec3(0.85f);
        pass.light.ambient = glm::vec3(0.55f);
    }
    pass.firstBatch = static_cast<uint32_t>(list_.batches.size());

    const glm::mat4 viewProjection = pass.projection * pass.view;
    const Frustum frustum(viewProjection);
    const glm::vec3 eye = pass.cameraPosition;
    const glm::vec3 forward = camera.transform()->forward();
    occlusion_.Begin(viewProjection, eye, forward, camera.nearClipPlane);
    for (const OccluderItem& o : gather_.occluders())
        if (camera.DrawsLayer(o.layer)) occlusion_.Add(o);

    // Opaque meshes: count the visible copies of each (mesh, material), then fill each batch's
    // contiguous range of instances.
    visible_.clear();
    slotCounts_.clear();
    slotKeys_.clear();
    slotOf_.clear();
    sorted_.clear();
    const auto& items = gather_.meshItems();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const MeshItem& item = items[i];
        if (!camera.DrawsLayer(item.layer)) continue;
        const MeshView& mesh = list_.meshes[static_cast<size_t>(item.mesh)];
        glm::vec3 center = glm::vec3(item.model * glm::vec4(mesh.boundsCenter, 1.f));
        const float radius = mesh.boundsRadius * MaxScale(item.model);
        if (!frustum.Intersects(center, radius)) {
            ++stats_.culled;
            continue;
        }
        if (occlusion_.HidesBox(item.model, mesh.boundsCenter, mesh.boundsExtents)) {
            ++stats_.occluded;
            continue;
        }
        const MaterialView& material = list_.materials[static_cast<size_t>(item.material)];
        if (material.blend != BlendMode::Opaque || item.tint.a < 1.f) {
            sorted_.push_back({glm::dot(center - eye, forward), i, true});
            continue;
        }
        // Mesh and material indices stay far below 2^30: the top bit marks impostor batches,
        // the next one mirrored copies. Materials that differ only in colour share a draw.
        uint64_t flags = 0;
        if (item.sphere && ImpostorFits(mesh, material, item.model))
            flags = kImpostorBit;
        else if (glm::determinant(glm::mat3(item.model)) < 0.f)
            flags = kMirroredBit;
        const uint64_t key =
            (uint64_t(uint32_t(item.mesh)) << 32) | flags | uint32_t(ColourlessMaterial(item.material));
        auto [it, inserted] = slotOf_.try_emplace(key, static_cast<uint32_t>(slotCounts_.size()));
        if (inserted) {
            slotCounts_.push_back(0);
            slotKeys_.push_back(key);
        }
        ++slotCounts_[it->second];
        visible_.push_back({i, it->second});
    }
    // Instance ranges are laid out by mesh (and impostor, facing), the casting materials first:
    // the shadow map holds depth only, so every casting copy of a mesh there is one draw.
    const uint32_t base = static_cast<uint32_t>(list_.instances.size());
    auto meshGroup = [&](uint32_t s) { return slotKeys_[s] >> 32; };
    auto casts = [&](uint32_t s) { return list_.materials[size_t(slotKeys_[s] & 0xffffffffu)].castsShadow; };
    slotOrder_.resize(slotCounts_.size());
    for (uint32_t s = 0; s < slotOrder_.size(); ++s) slotOrder_[s] = s;
    std::stable_sort(slotOrder_.begin(), slotOrder_.end(), [&](uint32_t x, uint32_t y) {
        if (meshGroup(x) != meshGroup(y)) return meshGroup(x) < meshGroup(y);
        return casts(x) && !casts(y);
    });
    slotFirst_.resize(slotCounts_.size());
    uint32_t next = base;
    for (uint32_t s : slotOrder_) {
        slotFirst_[s] = next;
        next += slotCounts_[s];
    }
    for (uint32_t s = 0; s < slotCounts_.size(); ++s) {
        Batch b;
        b.phase = DrawPhase::Opaque;
        b.mesh = static_cast<int>((slotKeys_[s] >> 32) & 0x3fffffffu);
        b.material = static_cast<int>(slotKeys_[s] & 0xffffffffu);
        b.sphereImpostor = (slotKeys_[s] & kImpostorBit) != 0;
        b.mirrored = (slotKeys_[s] & kMirroredBit) != 0;
        b.firstInstance = slotFirst_[s];
        b.instanceCount = 0;
        list_.batches.push_back(b);
    }
    pass.firstShadowBatch = static_cast<uint32_t>(list_.shadowBatches.size());
    for (uint32_t s : slotOrder_) {
        if (!casts(s) || slotCounts_[s] == 0) continue;
        const Batch& drawn = list_.batches[pass.firstBatch + s];
        const bool joins = list_.shadowBatches.size() > pass.firstShadowBatch &&
                           list_.shadowBatches.back().mesh == drawn.mesh &&
                           list_.shadowBatches.back().sphereImpostor == drawn.sphereImpostor &&
                           list_.shadowBatches.back().mirrored == drawn.mirrored &&
                           list_.shadowBatches.back().firstInstance + list_.shadowBatches.back().instanceCount == slotFirst_[s];
        if (joins) {
            list_.shadowBatches.back().instanceCount += slotCounts_[s];
        } else {
            list_.shadowBatches.push_back(drawn);
            list_.shadowBatches.back().instanceCount = slotCounts_[s];
        }
    }
    list_.instances.resize(next);
    Batch* slotBatches = list_.batches.data() + pass.firstBatch;
    for (const Visible& v : visible_) {
        const MeshItem& item = items[v.item];
        Batch& b = slotBatches[v.slot];
        // The batch's material is white: each copy carries its own material's colour.
        const glm::vec4 tint = item.tint * list_.materials[static_cast<size_t>(item.material)].color;
        list_.instances[b.firstInstance + b.instanceCount++] = {item.model, tint};
        if (item.sphere) ++stats_.spheres;
    }
    stats_.instances += next - base;
    // Near before far: a hidden surface then fails the depth test before it is shaded, which on
    // a software rasteriser is most of a frame (a row of floor blocks seen along the track was
    // shaded two and a half times over). Sphere impostors keep their quad's depth for the same
    // reason, and the body's hundreds of overlapping spheres gain the most.
    auto depthOf = [&](const Instance& i) { return glm::dot(glm::vec3(i.model[3]) - eye, forward); };
    for (uint32_t s = 0; s < slotCounts_.size(); ++s) {
        Batch& b = slotBatches[s];
        if (b.instanceCount < 2) continue;
        Instance* first = list_.instances.data() + b.firstInstance;
        std::sort(first, first + b.instanceCount,
                  [&](const Instance& x, const Instance& y) { return depthOf(x) < depthOf(y); });
    }
    std::stable_sort(slotBatches, slotBatches + slotCounts_.size(), [&](const Batch& x, const Batch& y) {
        if (x.sphereImpostor != y.sphereImpostor) return !x.sphereImpostor;  // occluders first
        return depthOf(list_.instances[x.firstInstance]) < depthOf(list_.instances[y.firstInstance]);
    });

    // The list's own geometry: opaque runs merged by material, the rest sorted with meshes.
    const auto& geometry = gather_.geometryItems();
    std::vector<Sorted>& sorted = sorted_;
    run_.clear();
    for (uint32_t i = 0; i < geometry.size(); ++i) {
        const GeometryItem& g = geometry[i];
        if (!camera.DrawsLayer(g.layer)) continue;
        if (g.radius > 0.f && (!frustum.Intersects(g.center, g.radius) || occlusion_.Hides(g.center, g.radius))) continue;
        if (g.phase == DrawPhase::Opaque)
            run_.push_back(i);
        else
            sorted.push_back({glm::dot(g.center - eye, forward), i, false});
    }
    // One draw per material and facing (culled back faces, mirrored or not).
    auto facing = [&](uint32_t i) { return (geometry[i].cullBackFaces ? 1 : 0) + (geometry[i].mirrored ? 2 : 0); };
    std::stable_sort(run_.begin(), run_.end(), [&](uint32_t a, uint32_t b) {
        if (geometry[a].material != geometry[b].material) return geometry[a].material < geometry[b].material;
        return facing(a) < facing(b);
    });
    for (size_t i = 0; i < run_.size();) {
        size_t j = i;
        const int material = geometry[run_[i]].material;
        const int face = facing(run_[i]);
        while (j < run_.size() && geometry[run_[j]].material == material && facing(run_[j]) == face) ++j;
        if (EmitGeometryRun(run_.data() + i, j - i, DrawPhase::Opaque, material)) {
            Batch& drawn = list_.batches.back();
            drawn.cullBackFaces = (face & 1) != 0;
            drawn.mirrored = (face & 2) != 0;
            if (list_.castsShadow(drawn)) {
                // Runs are laid one after another in the index array: casting neighbours of one
                // facing are one draw into the shadow map.
                Batch* last = list_.shadowBatches.size() > pass.firstShadowBatch ? &list_.shadowBatches.back() : nullptr;
                if (last && last->mesh < 0 && last->cullBackFaces == drawn.cullBackFaces &&
                    last->mirrored == drawn.mirrored && last->firstIndex + last->indexCount == drawn.firstIndex) {
                    last->indexCount += drawn.indexCount;
                    last->vertexCount += drawn.vertexCount;
                } else {
                    list_.shadowBatches.push_back(drawn);
                }
            }
        }
        i = j;
    }

    // Far to near; particles after every other transparent thing, as they are drawn last.
    particles_.clear();
    auto isParticle = [&](const Sorted& s) { return !s.mesh && geometry[s.item].phase == DrawPhase::Particles; };
    for (const Sorted& s : sorted)
        if (isParticle(s)) particles_.push_back(s);
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(), isParticle), sorted.end());
    EmitSorted(sorted, DrawPhase::Transparent);
    EmitSorted(particles_, DrawPhase::Particles);

    pass.batchCount = static_cast<uint32_t>(list_.batches.size()) - pass.firstBatch;
    pass.shadowBatchCount = static_cast<uint32_t>(list_.shadowBatches.size()) - pass.firstShadowBatch;
    if (pass.light.shadowStrength > 0.f) pass.shadowCasters = ShadowCasterRect(list_, pass);
    list_.passes.push_back(pass);
}

int RenderSystem::ColourlessMaterial(int material) {
    if (static_cast<size_t>(material) >= colourlessOf_.size()) colourlessOf_.resize(size_t(material) + 1, -1);
    if (colourlessOf_[size_t(material)] >= 0) return colourlessOf_[size_t(material)];
    MaterialView v = list_.materials[static_cast<size_t>(material)];
    v.color = glm::vec4(1.f);
    auto same = [&](const MaterialView& m) {
        return m.texture == v.texture && m.uvTransform == v.uvTransform && m.emission == v.emission && m.lit == v.lit &&
               m.castsShadow == v.castsShadow && m.blend == v.blend;
    };
    int found = -1;
    for (int k : colourless_)
        if (same(list_.materials[static_cast<size_t>(k)])) found = k;
    if (found < 0) {
        found = static_cast<int>(list_.materials.size());
        v.key = kColourlessKey + colourless_.size();
        list_.materials.push_back(v);
        colourless_.push_back(found);
    }
    colourlessOf_[size_t(material)] = found;
    return found;
}

bool RenderSystem::EmitGeometryRun(const uint32_t* run, size_t count, DrawPhase phase, int material) {
    const auto& geometry = gather_.geometryItems();
    const auto& indices = gather_.geometryIndices();
    Batch b;
    b.phase = phase;
    b.material = material;
    b.firstIndex = static_cast<uint32_t>(list_.indices.size());
    b.firstVertex = count == 0 ? 0 : geometry[run[0]].firstVertex;
    for (size_t r = 0; r < count; ++r) {
        const GeometryItem& g = geometry[run[r]];
        for (uint32_t k = 0; k < g.indexCount; ++k) list_.indices.push_back(indices[g.firstIndex + k] + g.firstVertex);
        b.vertexCount += g.vertexCount;
    }
    b.indexCount = static_cast<uint32_t>(list_.indices.size()) - b.firstIndex;
    if (b.indexCount == 0) return false;
    list_.batches.push_back(b);
    return true;
}

void RenderSystem::EmitSorted(std::vector<Sorted>& items, DrawPhase phase) {
    std::stable_sort(items.begin(), items.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
    const auto& meshItems = gather_.meshItems();
    const auto& geometry = gather_.geometryItems();
    // Neighbours in depth order that share what they draw with become one draw.
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        if (items[i].mesh) {
            // See-through spheres (a burst's puffs) are drawn as impostors too: only the near
            // half of a sphere shows, from two triangles instead of hundreds, and none of its
            // far side is blended in behind it.
            auto impostor = [&](const MeshItem& m) {
                return ImpostorFits(list_.meshes[size_t(m.mesh)], list_.materials[size_t(m.material)], m.model);
            };
            const MeshItem& first = meshItems[items[i].item];
            const bool firstImpostor = impostor(first);
            while (j < items.size() && items[j].mesh && meshItems[items[j].item].mesh == first.mesh &&
                   meshItems[items[j].item].material == first.material && impostor(meshItems[items[j].item]) == firstImpostor)
                ++j;
            Batch b;
            b.phase = phase;
            b.mesh = first.mesh;
            b.material = first.material;
            b.sphereImpostor = firstImpostor;
            b.firstInstance = static_cast<uint32_t>(list_.instances.size());
            for (size_t k = i; k < j; ++k) {
                const MeshItem& m = meshItems[items[k].item];
                list_.instances.push_back({m.model, m.tint});
                if (m.sphere) ++stats_.spheres;
            }
            b.instanceCount = static_cast<uint32_t>(j - i);
            stats_.instances += b.instanceCount;
            list_.batches.push_back(b);
        } else {
            int material = geometry[items[i].item].material;
            while (j < items.size() && !items[j].mesh && geometry[items[j].item].material == material) ++j;
            scratch_.clear();
            for (size_t k = i; k < j; ++k) scratch_.push_back(items[k].item);
            EmitGeometryRun(scratch_.data(), scratch_.size(), phase, material);
        }
        i = j;
    }
}

void RenderSystem::BuildOverlayPass(glm::ivec2 size) {
    if (gather_.overlay().empty()) return;
    DrawPass pass;
    pass.overlay = true;
    pass.viewport = {0, 0, size.x, size.y};
    pass.clearColor = false;
    pass.clearDepth = false;
    pass.projection = glm::orthoLH_NO(0.f, static_cast<float>(size.x), 0.f, static_cast<float>(size.y), -1.f, 1.f);
    pass.firstBatch = static_cast<uint32_t>(list_.batches.size());
    list_.batches.insert(list_.batches.end(), gather_.overlay().begin(), gather_.overlay().end());
    pass.batchCount = static_cast<uint32_t>(gather_.overlay().size());
    list_.passes.push_back(pass);
}

void RenderSystem::Render() {
    if (!drawing_) return;
    Engine& engine = Engine::Current();
    glm::ivec2 size = engine.screenSize();
    Build(engine.scene(), size);
    auto start = Clock::now();
    stats_.ClearBackendFigures();
    backend_->Execute(list_, stats_);
    stats_.drawMilliseconds = MillisecondsSince(start);
    ++framesDrawn_;
}

}  // namespace engine
