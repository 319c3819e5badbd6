#include "DemoScene.h"

#include <cmath>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/desktop/AppRunner.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

// A blob of spheres that runs along +z over the track and starts again at its end, its
// spheres bobbing like a running body.
class DemoHerd : public Component {
    ENGINE_COMPONENT(DemoHerd)
public:
    int32_t count = 400;
    float radius = 1.4f;
    float sphereSize = 0.32f;
    float speed = 6.f;
    float trackEnd = 110.f;
    std::vector<AssetRef<Material>> materials;

    void Visit(Archive& a) override {
        a.Field("count", count);
        a.Field("radius", radius);
        a.Field("sphereSize", sphereSize);
        a.Field("speed", speed);
        a.Field("trackEnd", trackEnd);
        a.Field("materials", materials);
    }

    void Start() override {
        RandomGenerator& random = Engine::Current().random();
        for (int i = 0; i < count; ++i) {
            GameObject* s = CreatePrimitive(scene(), PrimitiveType::Sphere, gameObject());
            // Points in a squashed ball: a body longer than it is tall.
            vec3 p;
            do {
                p = {random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)};
            } while (glm::dot(p, p) > 1.f);
            p *= vec3(radius * 0.8f, radius * 0.6f, radius * 1.2f);
            p.y += radius * 0.6f + sphereSize * 0.5f;
            s->transform()->SetLocalPosition(p);
            s->transform()->SetLocalScale(vec3(sphereSize));
            if (!materials.empty())
                s->GetComponent<MeshRenderer>()->SetMaterial(materials[size_t(i) % materials.size()]);
            rest_.push_back(p);
            spheres_.push_back(s->transform());
        }
    }

    void Update() override {
        Transform* t = transform();
        vec3 p = t->position() + vec3(0, 0, speed * Time::deltaTime());
        if (p.z > trackEnd) p.z = 0.f;
        t->SetPosition(p);
        float phase = Time::time() * 9.f;
        for (size_t i = 0; i < spheres_.size(); ++i) {
            Transform* s = spheres_[i].Get();
            if (!s) continue;
            float bob = std::sin(phase + rest_[i].z * 2.f) * 0.08f;
            s->SetLocalPosition(rest_[i] + vec3(0, bob, 0));
        }
    }

private:
    std::vector<vec3> rest_;
    std::vector<Ref<Transform>> spheres_;
};

// Keeps the camera at a fixed offset from its target, easing towards it.
class DemoFollowCamera : public Component {
    ENGINE_COMPONENT(DemoFollowCamera)
public:
    Ref<Transform> target;
    vec3 offset{0, 9, -12};
    float sharpness = 6.f;

    void Visit(Archive& a) override {
        a.Field("target", target);
        a.Field("offset", offset);
        a.Field("sharpness", sharpness);
    }
    void LateUpdate() override {
        Transform* t = target.Get();
        if (!t) return;
        vec3 wanted = t->position() + offset;
        float k = 1.f - std::exp(-sharpness * Time::deltaTime());
        vec3 p = transform()->position();
        // Jump instead of gliding across the whole track when the target starts again.
        if (glm::distance(p, wanted) > 20.f) k = 1.f;
        transform()->SetPosition(p + (wanted - p) * k);
    }
};

// Fills the Image beside it with how far the herd has run along the track.
class DemoProgressBar : public Component {
    ENGINE_COMPONENT(DemoProgressBar)
public:
    std::string herdName = "Herd";

    void Visit(Archive& a) override { a.Field("herdName", herdName); }
    void Start() override {
        if (GameObject* o = scene().Find(herdName)) herd_ = o->GetComponent<DemoHerd>();
    }
    void Update() override {
        DemoHerd* herd = herd_.Get();
        Image* image = GetComponent<Image>();
        if (!herd || !image || herd->trackEnd <= 0.f) return;
        image->SetFillAmount(herd->transform()->position().z / herd->trackEnd);
    }

private:
    Ref<DemoHerd> herd_;
};

}  // namespace

bool SetUpDemoScene(AppContext& context) {
    ComponentRegistry::Get().Register<DemoHerd>();
    ComponentRegistry::Get().Register<DemoFollowCamera>();
    ComponentRegistry::Get().Register<DemoProgressBar>();
    (void)context;
    return SceneManager::LoadScene("Demo/Demo");
}
