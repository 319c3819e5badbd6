#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// Sections: [Types] [Lifetime and registration] [Layers] [Step] [Contacts] [Solver]
//           [Triggers] [Queries]

namespace engine {

// ---- [Types] --------------------------------------------------------------------------------

// One registered collider as the step sees it. Kept in one contiguous array (the broad phase
// and the narrow phase walk it every step); the component itself is only read at sync time.
struct PhysicsWorld::Proxy {
    Collider* collider = nullptr;
    const GameObject* object = nullptr;  // the collider's, for good: read without the collider
    // What the shape was computed from: the collider's transform and its change count, and the
    // body found above it (valid while the collider's bodyValid_ holds: a body leaving the
    // world clears that flag on every collider below it).
    const Transform* transform = nullptr;
    uint32_t transformChanges = 0;
    Rigidbody* rb = nullptr;
    WorldShape shape;
    Aabb box;  // exact bounds at the last sync
    Aabb fat;  // box grown by the distance its body may move in one step
    uint32_t serial = 0;  // new for every registration, so re-enabling makes a new contact
    int body = -1;        // index into bodies_ / solver_
    int layer = 0;
    bool trigger = false;
    bool active = true;   // false when its body does not detect collisions
};

struct PhysicsWorld::SolverBody {
    vec3 position{0.f};
    quat rotation{1.f, 0.f, 0.f, 0.f};
    vec3 v{0.f}, w{0.f};
    float invMass = 0.f;
    float invInertia = 0.f;
    float maxRadius = 0.f;
    bool dynamic = false;  // not kinematic
    bool awake = false;
    bool retired = false;  // below the fall limit: pairs with nothing
    int contacts = 0;
};

struct PhysicsWorld::Contact {
    int a = -1, b = -1;  // solver bodies; b is -1 against a static collider
    vec3 normal{0.f};    // from b toward a
    vec3 rA{0.f}, rB{0.f};
    float separation = 0.f;
    float friction = 0.f, restitution = 0.f;
    bool skip = false;  // neither side moves
};

// A contact as the solver's iterations read it: everything in one place, the bodies' velocities
// in their own compact array (BodyVelocity) instead of behind pointers.
struct PhysicsWorld::SolverRow {
    vec3 normal{0.f};
    vec3 rA{0.f}, rB{0.f};
    vec3 t1{0.f}, t2{0.f};
    float normalMass = 0.f, tangentMass1 = 0.f, tangentMass2 = 0.f;
    float friction = 0.f, restitution = 0.f;
    float bias = 0.f;  // the velocity the normal row aims at beyond zero approach
    float normalImpulse = 0.f, tangentImpulse1 = 0.f, tangentImpulse2 = 0.f, maxNormalImpulse = 0.f;
    float relativeVelocity = 0.f;  // along the normal before the iterations
    float separation = 0.f;
    int a = -1, b = -1;
    bool movesA = false, movesB = false;
    bool againstStatic = false;  // b is a static collider: no velocity on that side
};

struct PhysicsWorld::BodyVelocity {
    vec3 v{0.f}, w{0.f};
    float invMass = 0.f, invInertia = 0.f;
};

struct PhysicsWorld::Overlap {
    uint32_t serialA = 0, serialB = 0;  // serialA < serialB
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    friend bool operator<(const Overlap& x, const Overlap& y) {
        return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
    }
};

struct PhysicsWorld::TriggerEvent {
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    bool enter = true;
};

// ---- [Lifetime and registration] ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    std::fill(std::begin(masks_), std::end(masks_), 0xffffffffu);
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here (the scene is cleared first), but a stray one must not
    // keep a pointer to a dead world.
    for (Proxy& p : proxies_) {
        p.collider->world_ = nullptr;
        p.collider->proxy_ = -1;
    }
    for (Rigidbody* b : bodies_) {
        b->world_ = nullptr;
        b->index_ = -1;
    }
}

PhysicsWorld& PhysicsWorld::Get(Engine& engine) {
    if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
    return engine.AddSystem<PhysicsWorld>(engine);
}

void PhysicsWorld::Add(Collider* c) {
    if (c->world_) return;
    c->world_ = this;
    c->proxy_ = static_cast<int>(proxies_.size());
    c->bodyValid_ = false;
    Proxy& p = proxies_.emplace_back();
    p.collider = c;
    p.object = c->gameObject();
    p.serial = nextSerial_++;
    RefreshProxy(p);
    p.fat = p.box;
    if (p.rb && p.rb->retired_) p.rb->WakeUp();
    fresh_.emplace_back(c);
    structureChanged_ = true;
    queryDirty_ = true;
}

void PhysicsWorld::Remove(Collider* c) {
    if (c->world_ != this) return;
    const size_t i = static_cast<size_t>(c->proxy_);
    if (i + 1 != proxies_.size()) {
        proxies_[i] = proxies_.back();
        proxies_[i].collider->proxy_ = static_cast<int>(i);
    }
    proxies_.pop_back();
    c->world_ = nullptr;
    c->proxy_ = -1;
    structureChanged_ = true;
    queryDirty_ = true;
}

void PhysicsWorld::Add(Rigidbody* b) {
    if (b->world_) return;
    b->world_ = this;
    b->index_ = static_cast<int>(bodies_.size());
    b->hasPrevious_ = false;
    // A retired body enabled again is back in the world.
    if (b->retired_) b->WakeUp();
    bodies_.push_back(b);
    InvalidateBodiesBelow(b->gameObject());
}

void PhysicsWorld::Remove(Rigidbody* b) {
    if (b->world_ != this) return;
    const size_t i = static_cast<size_t>(b->index_);
    if (i + 1 != bodies_.size()) {
        bodies_[i] = bodies_.back();
        bodies_[i]->index_ = static_cast<int>(i);
    }
    bodies_.pop_back();
    b->world_ = nullptr;
    b->index_ = -1;
    InvalidateBodiesBelow(b->gameObject());
}

void PhysicsWorld::InvalidateBodiesBelow(GameObject* root) {
    if (!root) return;
    // Bodies come and go with every thrown sphere: the list is kept to keep its memory.
    collidersBelow_.clear();
    root->GetComponentsInChildren<Collider>(collidersBelow_, true);
    for (Collider* c : collidersBelow_) c->bodyValid_ = false;
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) {
    Collider& mc = const_cast<Collider&>(c);
    return Collider::FindBodyAbove(c.transform(), &mc.chain_);
}

void PhysicsWorld::RefreshProxy(Proxy& p) {
    Collider& c = *p.collider;
    if (!c.bodyValid_ || !c.ChainUnchanged()) {
        c.body_ = FindBody(c);
        c.hasBody_ = !c.body_.IsEmpty();
        c.bodyValid_ = true;
    }
    Rigidbody* rb = c.hasBody_ ? c.body_.Get() : nullptr;
    p.rb = rb;
    p.body = rb && rb->world_ == this ? rb->index_ : -1;
    p.shape = c.ComputeWorldShape();
    p.box = geometry::Bounds(p.shape);
    // Computing the shape read the world matrix, so the transform is clean: any later change
    // raises its count.
    p.transform = c.transform();
    p.transformChanges = p.transform->changeCount();
    c.KeepShapeFields();
    p.layer = c.gameObject()->layer();
    p.trigger = c.isTrigger();
    p.active = !rb || rb->detectCollisions;
}

inline bool PhysicsWorld::ProxyCurrent(Proxy& p) {
    const Collider& c = *p.collider;
    // An object's transform may be replaced (a RectTransform added): then the one the proxy was
    // read from is gone. The change count covers the chain of ancestors too: a new parent
    // anywhere above is a change of this node.
    const Transform* t = p.object->transform();
    if (!c.bodyValid_ || t != p.transform || t->changeCount() != p.transformChanges || c.ShapeFieldsChanged() ||
        c.isTrigger_ != p.trigger || p.object->layer() != p.layer)
        return false;
    if (p.rb) {
        // Bodies are swapped into freed places when others leave; the flag is a public field.
        p.body = p.rb->world_ == this ? p.rb->index_ : -1;
        p.active = p.rb->detectCollisions;
    }
    return true;
}

// ---- [Layers] -------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("physics: IgnoreLayerCollision(", a, ", ", b, "): layers are 0..31");
        return;
    }
    if (ignore) {
        masks_[a] &= ~(1u << b);
        masks_[b] &= ~(1u << a);
    } else {
        masks_[a] |= 1u << b;
        masks_[b] |= 1u << a;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !Collides(a, b);
}

// ---- [Step] ---------------------------------------------------------------------------------

void PhysicsWorld::FixedStep() {
    if (settings.autoSimulation) Step(engine_.time().fixedDeltaTime);
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0.f)) return;
    if (delivering_) {
        Log::Error("physics: Step called from a trigger callback; ignored");
        return;
    }
    SyncBodies(dt);
    SyncProxies(dt);
    UpdateBroadPhase();
    FindContactsAndTriggers(dt);
    IntegrateVelocities(dt);
    SolveContacts(dt);
    IntegratePositions(dt);
    UpdateTriggers();
    stats_.colliders = static_cast<int>(proxies_.size());
    stats_.bodies = static_cast<int>(bodies_.size());
    stats_.contacts = static_cast<int>(contacts_.size());
    stats_.triggerOverlaps = static_cast<int>(previousOverlaps_.size());
    stats_.triggerPairs = static_cast<int>(triggerPairs_.size());
    stats_.awakeBodies = stats_.sleepingBodies = stats_.retiredBodies = 0;
    for (size_t i = 0; i < solver_.size(); ++i) {
        if (!solver_[i].dynamic) continue;
        if (bodies_[i]->retired_)
            ++stats_.retiredBodies;
        else if (bodies_[i]->sleeping_)
            ++stats_.sleepingBodies;
        else if (solver_[i].awake)
            ++stats_.awakeBodies;
    }
    stats_.solvedContacts = static_cast<int>(rows_.size());
    DeliverTriggerEvents();
}

void PhysicsWorld::SyncBodies(float dt) {
    solver_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        SolverBody& sb = solver_[i];
        const Transform* t = rb->transform();
        sb.position = t->position();
        sb.rotation = t->rotation();
        sb.maxRadius = 0.f;
        sb.contacts = 0;
        if (rb->isKinematic) {
            // Kinematic bodies are placed by code; how far they went since the last step is the
            // velocity they push with.
            sb.v = rb->hasPrevious_ ? (sb.position - rb->previousPosition_) / dt : vec3(0.f);
            sb.w = vec3(0.f);
            sb.invMass = 0.f;
            sb.invInertia = 0.f;
            sb.dynamic = false;
            sb.awake = false;
            sb.retired = false;
        } else {
            // A retired body whose transform code wrote since is back in the world.
            if (rb->retired_ && t->changeCount() != rb->retiredChanges_) rb->WakeUp();
            sb.v = rb->velocity_;
            sb.w = rb->angularVelocity_;
            sb.invMass = 1.f / rb->mass_;
            sb.dynamic = true;
            sb.awake = !rb->sleeping_;
            sb.retired = rb->retired_;
        }
    }
}

void PhysicsWorld::SyncProxies(float dt) {
    fresh_.clear();
    const float fall = glm::length(settings.gravity) * dt;
    int refreshed = 0;
    // After colliders came or went every box goes to the broad phase again; otherwise only the
    // moving ones and the static ones that changed.
    const bool whole = structureChanged_ || queryDirty_ || broadPhase_.count() != static_cast<int>(proxies_.size());
    broadPhase_.Begin(static_cast<int>(proxies_.size()));
    bodyProxies_.clear();
    for (size_t i = 0; i < proxies_.size(); ++i) {
        Proxy& p = proxies_[i];
        // The check reads the collider, its object and its transform, which lie apart in
        // memory: fetch a few proxies ahead so the walk over a still track does not wait on
        // each of them (the object is kept in the proxy, so it need not wait on the collider).
        if (i + 4 < proxies_.size()) {
            __builtin_prefetch(proxies_[i + 4].collider);
            __builtin_prefetch(proxies_[i + 4].object);
            __builtin_prefetch(proxies_[i + 4].transform);  // only read if still the collider's
        }
        // Colliders that did not move or change keep their shape and bounds: most of a track.
        const bool current = ProxyCurrent(p);
        if (!current) {
            RefreshProxy(p);
            ++refreshed;
        }
        if (p.body < 0) {
            if (whole || !current) {
                p.fat = p.box;
                broadPhase_.Set(static_cast<int>(i), p.fat, false);
            }
            continue;
        }
        bodyProxies_.push_back(static_cast<int>(i));
        SolverBody& sb = solver_[static_cast<size_t>(p.body)];
        if (p.shape.type == ShapeType::Sphere) sb.maxRadius = std::max(sb.maxRadius, p.shape.radius);
        if (sb.dynamic && sb.awake)
            p.fat = p.box.Expanded((glm::length(sb.v) + fall) * dt + settings.contactOffset);
        else
            p.fat = p.box.Expanded(settings.contactOffset);
        // A retired body touches nothing: queries still find it, pairs never do.
        broadPhase_.Set(static_cast<int>(i), p.fat, true, !sb.retired);
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        SolverBody& sb = solver_[i];
        if (!sb.dynamic) continue;
        Rigidbody* rb = bodies_[i];
        // A solid sphere about its centre: I = 2/5 m r^2, with the largest sphere the body has.
        float r = sb.maxRadius > 0.f ? sb.maxRadius : 0.5f;
        sb.invInertia = rb->freezeRotation ? 0.f : 1.f / (0.4f * rb->mass_ * r * r);
        rb->invInertia_ = sb.invInertia;
    }
    stats_.refreshedColliders = refreshed;
}

void PhysicsWorld::UpdateBroadPhase() {
    // SyncProxies handed over the boxes.
    broadPhase_.Finish(structureChanged_);
    structureChanged_ = false;
    queryDirty_ = false;
}

// ---- [Contacts] -----------------------------------------------------------------------------

void PhysicsWorld::FindContactsAndTriggers(float dt) {
    gravityLength_ = glm::length(settings.gravity);
    contacts_.clear();
    triggerPairs_.clear();
    int candidates = 0;
    broadPhase_.FindPairs([&](int i, int j) {
        ++candidates;
        const Proxy& a = proxies_[static_cast<size_t>(i)];
        const Proxy& b = proxies_[static_cast<size_t>(j)];
        if (!a.active || !b.active) return;
        if (a.body >= 0 && a.body == b.body) return;
        if (!Collides(a.layer, b.layer)) return;
        if (a.trigger || b.trigger) {
            triggerPairs_.emplace_back(i, j);
            return;
        }
        const bool aDynamic = a.body >= 0 && solver_[static_cast<size_t>(a.body)].dynamic;
        const bool bDynamic = b.body >= 0 && solver_[static_cast<size_t>(b.body)].dynamic;
        if (!aDynamic && !bDynamic) return;
        if (aDynamic && a.shape.type == ShapeType::Sphere) {
            AddSphereContacts(i, j, dt);
        } else if (bDynamic && b.shape.type == ShapeType::Sphere) {
            AddSphereContacts(j, i, dt);
        } else {
            Rigidbody* rb = bodies_[static_cast<size_t>(aDynamic ? a.body : b.body)];
            if (!rb->warnedShapes_) {
                rb->warnedShapes_ = true;
                Log::Warning("physics: body \"", rb->transform()->Path(),
                             "\": only sphere colliders of dynamic bodies are pushed by solid colliders; "
                             "its other colliders take part in triggers and ray casts only");
            }
        }
    });
    stats_.candidatePairs = candidates;

    // A sleeping body that lost everything it rested on falls again. A retired one rests on
    // nothing and stays put away while it is below the limit (one cleared or moved below it
    // gives it back).
    for (size_t i = 0; i < solver_.size(); ++i) {
        SolverBody& sb = solver_[i];
        if (sb.dynamic && !sb.awake && sb.contacts == 0 && !(bodies_[i]->retired_ && BelowFallLimit(sb))) {
            sb.awake = true;
            bodies_[i]->WakeUp();
        }
    }
}

void PhysicsWorld::AddSphereContacts(int sphereIndex, int otherIndex, float dt) {
    const Proxy& s = proxies_[static_cast<size_t>(sphereIndex)];
    const Proxy& o = proxies_[static_cast<size_t>(otherIndex)];
    SolverBody& A = solver_[static_cast<size_t>(s.body)];
    SolverBody* B = o.body >= 0 ? &solver_[static_cast<size_t>(o.body)] : nullptr;
    vec3 relative = A.v - (B ? B->v : vec3(0.f));
    float margin = (glm::length(relative) + gravityLength_ * dt) * dt + settings.contactOffset;

    SphereContact found[4];
    int n = geometry::SphereContacts(s.shape.center, s.shape.radius, o.shape, margin, found, 4);
    const PhysicsMaterial& ma = s.collider->material;
    const PhysicsMaterial& mb = o.collider->material;
    for (int k = 0; k < n; ++k) {
        Contact& c = contacts_.emplace_back();
        c.a = s.body;
        c.b = o.body;
        c.normal = found[k].normal;
        c.separation = found[k].separation;
        c.rA = (s.shape.center - c.normal * s.shape.radius) - A.position;
        c.rB = B ? found[k].point - B->position : vec3(0.f);
        c.friction = PhysicsMaterial::Combine(ma.dynamicFriction, mb.dynamicFriction, ma.frictionCombine,
                                              mb.frictionCombine);
        c.restitution =
            PhysicsMaterial::Combine(ma.bounciness, mb.bounciness, ma.bounceCombine, mb.bounceCombine);
        ++A.contacts;
        if (B) ++B->contacts;
    }
}

void PhysicsWorld::IntegrateVelocities(float dt) {
    for (size_t i = 0; i < solver_.size(); ++i) {
        SolverBody& sb = solver_[i];
        Rigidbody* rb = bodies_[i];
        if (!sb.dynamic || !sb.awake) {
            rb->force_ = rb->torque_ = vec3(0.f);
            continue;
        }
        vec3 acceleration = (rb->useGravity ? settings.gravity : vec3(0.f)) + rb->force_ * sb.invMass;
        sb.v += acceleration * dt;
        sb.w += rb->torque_ * sb.invInertia * dt;
        sb.v *= 1.f / (1.f + std::max(rb->drag, 0.f) * dt);
        sb.w *= 1.f / (1.f + std::max(rb->angularDrag, 0.f) * dt);
        rb->force_ = rb->torque_ = vec3(0.f);
    }
}

// ---- [Solver] -------------------------------------------------------------------------------

namespace {
// Velocity of a body's point at offset r.
vec3 PointVelocity(vec3 v, vec3 w, vec3 r) { return v + glm::cross(w, r); }
}  // namespace

void PhysicsWorld::SolveContacts(float dt) {
    const float invDt = 1.f / dt;
    SolverBody staticBody;  // zero velocity, zero inverse mass: stands for every static collider

    auto bodyOf = [&](int index) -> SolverBody& {
        return index >= 0 ? solver_[static_cast<size_t>(index)] : staticBody;
    };
    auto moves = [](const SolverBody& b) { return b.dynamic && b.awake; };

    // Masses are taken with the bodies that move at this contact's turn: a body woken by a
    // later contact is light to the earlier ones' masses but pushed by them (below).
    rows_.clear();
    for (Contact& c : contacts_) {
        SolverBody& A = bodyOf(c.a);
        SolverBody& B = bodyOf(c.b);
        // Something awake pushes a sleeping body: it wakes up.
        if (moves(A) && B.dynamic && !B.awake) {
            B.awake = true;
            bodies_[static_cast<size_t>(c.b)]->WakeUp();
        } else if (moves(B) && A.dynamic && !A.awake) {
            A.awake = true;
            bodies_[static_cast<size_t>(c.a)]->WakeUp();
        }
        c.skip = !moves(A) && !moves(B);
        if (c.skip) continue;
        const float imA = moves(A) ? A.invMass : 0.f, iiA = moves(A) ? A.invInertia : 0.f;
        const float imB = moves(B) ? B.invMass : 0.f, iiB = moves(B) ? B.invInertia : 0.f;
        auto effectiveMass = [&](vec3 dir) {
            vec3 ra = glm::cross(c.rA, dir), rb = glm::cross(c.rB, dir);
            float k = imA + imB + iiA * glm::dot(ra, ra) + iiB * glm::dot(rb, rb);
            return k > 0.f ? 1.f / k : 0.f;
        };
        SolverRow& r = rows_.emplace_back();
        r.a = c.a;
        r.b = c.b;
        r.normal = c.normal;
        r.rA = c.rA;
        r.rB = c.rB;
        const vec3 n = c.normal;
        r.t1 = std::fabs(n.x) < 0.57f ? glm::normalize(glm::cross(n, kRight)) : glm::normalize(glm::cross(n, kUp));
        r.t2 = glm::cross(n, r.t1);
        r.normalMass = effectiveMass(n);
        r.tangentMass1 = effectiveMass(r.t1);
        r.tangentMass2 = effectiveMass(r.t2);
        vec3 rel = PointVelocity(A.v, A.w, c.rA) - PointVelocity(B.v, B.w, c.rB);
        r.relativeVelocity = glm::dot(rel, n);
        r.friction = c.friction;
        r.restitution = c.restitution;
        r.separation = c.separation;
    }
    if (rows_.empty()) return;

    // The iterations work on a copy of the velocities laid out for them; which side moves is
    // settled now that every wake-up of this step happened, and so are the targets.
    velocities_.resize(solver_.size());
    for (size_t i = 0; i < solver_.size(); ++i) {
        const SolverBody& sb = solver_[i];
        velocities_[i] = {sb.v, sb.w, sb.invMass, sb.invInertia};
    }
    for (SolverRow& r : rows_) {
        r.movesA = moves(bodyOf(r.a));
        r.movesB = moves(bodyOf(r.b));
        // A static side has no velocity: the row needs only its own body's. Every row has a
        // side that moves, and a static one never does, so such a row always moves its body.
        r.againstStatic = r.b < 0;
        // Normal: a gap may be closed within this step but not crossed; an overlap beyond the
        // slop is pushed out a share at a time.
        r.bias = r.separation > 0.f ? r.separation * invDt
                                    : std::max(settings.baumgarte * (r.separation + settings.penetrationSlop) * invDt,
                                               -settings.maxDepenetrationVelocity);
    }

    // Both paths do the same arithmetic in the same order; against a static collider the
    // other side's terms are zeros and are left out (x - 0 and x + 0 are x).
    auto relativeVelocity = [&](const SolverRow& r, const BodyVelocity& A) {
        if (r.againstStatic) return PointVelocity(A.v, A.w, r.rA);
        const BodyVelocity& B = velocities_[static_cast<size_t>(r.b)];
        return PointVelocity(A.v, A.w, r.rA) - PointVelocity(B.v, B.w, r.rB);
    };
    auto apply = [&](const SolverRow& r, BodyVelocity& A, vec3 impulse) {
        if (r.movesA) {
            A.v += impulse * A.invMass;
            A.w += glm::cross(r.rA, impulse) * A.invInertia;
        }
        if (r.movesB) {
            BodyVelocity& B = velocities_[static_cast<size_t>(r.b)];
            B.v -= impulse * B.invMass;
            B.w -= glm::cross(r.rB, impulse) * B.invInertia;
        }
    };

    for (int iteration = 0; iteration < std::max(settings.solverIterations, 1); ++iteration) {
        for (SolverRow& r : rows_) {
            BodyVelocity& A = velocities_[static_cast<size_t>(r.a)];
            vec3 rel = relativeVelocity(r, A);
            float vn = glm::dot(rel, r.normal);
            float lambda = -r.normalMass * (vn + r.bias);
            float total = std::max(r.normalImpulse + lambda, 0.f);
            // A contact that pushes nothing and has no friction to take back changes nothing
            // (a gap not closed this iteration): its impulses would all be zeros.
            if (total == 0.f && r.normalImpulse == 0.f && r.tangentImpulse1 == 0.f && r.tangentImpulse2 == 0.f)
                continue;
            lambda = total - r.normalImpulse;
            r.normalImpulse = total;
            r.maxNormalImpulse = std::max(r.maxNormalImpulse, total);
            apply(r, A, r.normal * lambda);

            // Friction, bounded by the normal impulse (a disc in the tangent plane).
            rel = relativeVelocity(r, A);
            float l1 = -r.tangentMass1 * glm::dot(rel, r.t1);
            float l2 = -r.tangentMass2 * glm::dot(rel, r.t2);
            float n1 = r.tangentImpulse1 + l1, n2 = r.tangentImpulse2 + l2;
            float limit = r.friction * r.normalImpulse;
            // Well inside the disc (by more than the square root's rounding) the impulse is
            // kept without taking the root; at the rim the root decides as it always did.
            float squared = n1 * n1 + n2 * n2;
            if (!(limit >= 0.f && static_cast<double>(squared) <
                  static_cast<double>(limit) * static_cast<double>(limit) * (1.0 - 1e-6))) {
                float len = std::sqrt(squared);
                if (len > limit && len > 0.f) {
                    n1 *= limit / len;
                    n2 *= limit / len;
                }
            }
            l1 = n1 - r.tangentImpulse1;
            l2 = n2 - r.tangentImpulse2;
            r.tangentImpulse1 = n1;
            r.tangentImpulse2 = n2;
            apply(r, A, r.t1 * l1 + r.t2 * l2);
        }
    }

    // Restitution once the contacts hold: contacts that stopped a fast approach give back the
    // bounciness' share of the approach speed.
    for (SolverRow& r : rows_) {
        if (r.restitution <= 0.f || r.maxNormalImpulse <= 0.f) continue;
        if (r.relativeVelocity > -settings.bounceThreshold) continue;
        BodyVelocity& A = velocities_[static_cast<size_t>(r.a)];
        float vn = glm::dot(relativeVelocity(r, A), r.normal);
        float lambda = -r.normalMass * (vn + r.restitution * r.relativeVelocity);
        float total = std::max(r.normalImpulse + lambda, 0.f);
        lambda = total - r.normalImpulse;
        r.normalImpulse = total;
        apply(r, A, r.normal * lambda);
    }

    for (size_t i = 0; i < solver_.size(); ++i) {
        SolverBody& sb = solver_[i];
        if (!moves(sb)) continue;
        sb.v = velocities_[i].v;
        sb.w = velocities_[i].w;
    }
}

void PhysicsWorld::IntegratePositions(float dt) {
    for (size_t i = 0; i < solver_.size(); ++i) {
        SolverBody& sb = solver_[i];
        Rigidbody* rb = bodies_[i];
        if (!sb.dynamic) {
            rb->previousPosition_ = sb.position;
            rb->hasPrevious_ = true;
            continue;
        }
        if (!sb.awake) {
            if (BelowFallLimit(sb) && !rb->retired_) Retire(*rb);
            continue;
        }
        float wl = glm::length(sb.w);
        if (wl > rb->maxAngularVelocity && wl > 0.f) sb.w *= rb->maxAngularVelocity / wl;
        sb.position += sb.v * dt;
        Transform* t = rb->transform();
        if (sb.invInertia > 0.f && glm::dot(sb.w, sb.w) > 0.f) {
            quat spin(0.f, sb.w.x, sb.w.y, sb.w.z);
            sb.rotation = glm::normalize(sb.rotation + (spin * sb.rotation) * (0.5f * dt));
            t->SetPositionAndRotation(sb.position, sb.rotation);
        } else {
            t->SetPosition(sb.position);
        }
        rb->velocity_ = sb.v;
        rb->angularVelocity_ = sb.w;
        if (BelowFallLimit(sb)) {
            Retire(*rb);
            continue;
        }

        // Sleep once the body has been nearly still for a while (kinetic energy per unit mass,
        // with the rotation of a solid sphere of its largest radius).
        float r = sb.maxRadius > 0.f ? sb.maxRadius : 0.5f;
        float energy = 0.5f * (glm::dot(sb.v, sb.v) + 0.4f * r * r * glm::dot(sb.w, sb.w));
        if (energy < settings.sleepThreshold && sb.contacts > 0) {
            rb->sleepTimer_ += dt;
            if (rb->sleepTimer_ >= settings.sleepTime) rb->Sleep();
        } else {
            rb->sleepTimer_ = 0.f;
        }
    }
}

bool PhysicsWorld::BelowFallLimit(const SolverBody& sb) const { return hasFallLimit_ && sb.position.y < fallLimit_; }

void PhysicsWorld::Retire(Rigidbody& rb) {
    rb.Sleep();
    rb.retired_ = true;
    // Read, so the node is clean and any later change of it or above it raises its count.
    (void)rb.transform()->position();
    rb.retiredChanges_ = rb.transform()->changeCount();
}

// ---- [Triggers] -----------------------------------------------------------------------------

void PhysicsWorld::UpdateTriggers() {
    // Bodies moved: their colliders' shapes are re-read for the overlap tests.
    for (int index : bodyProxies_) {
        Proxy& p = proxies_[static_cast<size_t>(index)];
        const SolverBody& sb = solver_[static_cast<size_t>(p.body)];
        if (sb.dynamic && sb.awake) {
            p.shape = p.collider->ComputeWorldShape();
            p.box = geometry::Bounds(p.shape);
            // Read after the body's own move, so the next step need not read it again unless
            // something else moves it.
            if (p.transform == p.collider->transform()) p.transformChanges = p.transform->changeCount();
        }
    }
    overlaps_.clear();
    for (auto [i, j] : triggerPairs_) {
        const Proxy& a = proxies_[static_cast<size_t>(i)];
        const Proxy& b = proxies_[static_cast<size_t>(j)];
        if (!a.box.Overlaps(b.box) || !geometry::Overlap(a.shape, b.shape)) continue;
        Overlap& o = overlaps_.emplace_back();
        const Proxy& first = a.serial < b.serial ? a : b;
        const Proxy& second = a.serial < b.serial ? b : a;
        o.serialA = first.serial;
        o.serialB = second.serial;
        o.a = first.collider;
        o.b = second.collider;
        o.bodyA = first.body >= 0 ? bodies_[static_cast<size_t>(first.body)] : nullptr;
        o.bodyB = second.body >= 0 ? bodies_[static_cast<size_t>(second.body)] : nullptr;
    }
    std::sort(overlaps_.begin(), overlaps_.end());

    // A contact whose collider left the world (disabled, deactivated, destroyed) ends without
    // an exit call: only a contact between two colliders still present can be said to end.
    auto stillPresent = [this](const Ref<Collider>& ref, uint32_t serial) {
        Collider* c = ref.Get();
        return c && c->world_ == this && proxies_[static_cast<size_t>(c->proxy_)].serial == serial;
    };
    auto event = [&](const Overlap& o, bool enter) {
        events_.push_back({o.a, o.b, o.bodyA, o.bodyB, enter});
    };
    size_t i = 0, j = 0;
    while (i < previousOverlaps_.size() || j < overlaps_.size()) {
        if (j == overlaps_.size() || (i < previousOverlaps_.size() && previousOverlaps_[i] < overlaps_[j])) {
            const Overlap& gone = previousOverlaps_[i++];
            if (stillPresent(gone.a, gone.serialA) && stillPresent(gone.b, gone.serialB)) event(gone, false);
        } else if (i == previousOverlaps_.size() || overlaps_[j] < previousOverlaps_[i]) {
            event(overlaps_[j++], true);
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(previousOverlaps_, overlaps_);
    // Exits first, so leaving one trigger and entering the next reads in that order.
    std::stable_partition(events_.begin(), events_.end(), [](const TriggerEvent& e) { return !e.enter; });
}

void PhysicsWorld::DeliverTriggerEvents() {
    if (events_.empty()) return;
    delivering_ = true;
    // A collider switched off or destroyed by an earlier call of this batch (a spent item, a
    // player that just died) hears nothing more, and nobody hears of it.
    auto present = [this](const Ref<Collider>& ref) {
        Collider* c = ref.Get();
        return c && c->world_ == this ? c : nullptr;
    };
    for (size_t k = 0; k < events_.size(); ++k) {
        // Copied: the list is cleared after the loop and nothing appends during it.
        TriggerEvent e = events_[k];
        Collider* a = present(e.a);
        Collider* b = present(e.b);
        if (!a || !b) continue;
        SendTrigger(*a, e.bodyA.Get(), *b, e.enter);
        a = present(e.a);
        b = present(e.b);
        if (!a || !b) continue;
        SendTrigger(*b, e.bodyB.Get(), *a, e.enter);
    }
    events_.clear();
    delivering_ = false;
}

void PhysicsWorld::SendTrigger(Collider& self, Rigidbody* body, Collider& other, bool enter) {
    Ref<Collider> selfRef(&self), otherRef(&other);
    GameObject* objects[2] = {self.gameObject(), nullptr};
    if (body && body->gameObject() != self.gameObject()) objects[1] = body->gameObject();
    for (GameObject* o : objects) {
        if (!o || !o->alive() || !o->activeInHierarchy()) continue;
        receivers_.clear();
        for (auto& c : o->components())
            if (c.get() != o->transform()) receivers_.emplace_back(c.get());
        for (const Ref<Component>& r : receivers_) {
            Component* c = r.Get();
            Collider* otherNow = otherRef.Get();
            Collider* selfNow = selfRef.Get();
            if (!otherNow || !selfNow || otherNow->world_ != this || selfNow->world_ != this) return;
            if (!c || !c->isActiveAndEnabled()) continue;
            if (enter)
                c->OnTriggerEnter(*otherNow);
            else
                c->OnTriggerExit(*otherNow);
        }
    }
}

// ---- [Queries] ------------------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    fresh_.clear();
    for (Proxy& p : proxies_) {
        RefreshProxy(p);
        p.fat = p.box;
    }
    queryDirty_ = true;
}

void PhysicsWorld::EnsureQueryStructure() {
    if (settings.autoSyncTransforms) SyncTransforms();
    for (const Ref<Collider>& ref : fresh_) {
        Collider* c = ref.Get();
        if (!c || c->world_ != this) continue;
        Proxy& p = proxies_[static_cast<size_t>(c->proxy_)];
        RefreshProxy(p);
        p.fat = p.box;
        queryDirty_ = true;
    }
    if (!queryDirty_) return;
    broadPhase_.Begin(static_cast<int>(proxies_.size()));
    for (size_t i = 0; i < proxies_.size(); ++i)
        broadPhase_.Set(static_cast<int>(i), proxies_[i].fat, proxies_[i].body >= 0);
    broadPhase_.Finish(structureChanged_);
    structureChanged_ = false;
    queryDirty_ = false;
}

template <class Fn>
void PhysicsWorld::ForEachRayCandidate(vec3 origin, vec3 direction, float maxDistance, uint32_t layerMask,
                                       QueryTriggerInteraction triggers, Fn&& fn) {
    EnsureQueryStructure();
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.f)) return;
    const Ray ray{origin, direction / length};
    const float reach = std::min(maxDistance, kInfinity);
    // An endless ray is cut where it leaves the bounds of everything, so the z range to visit
    // stays finite.
    float t0, t1;
    if (!broadPhase_.bounds().valid() || !geometry::RayAabb(ray, broadPhase_.bounds(), reach, t0, t1)) return;
    Aabb span;
    span.Grow(ray.At(t0));
    span.Grow(ray.At(t1));
    const bool withTriggers = HitsTriggers(triggers);
    broadPhase_.Query(span, [&](int i) {
        const Proxy& p = proxies_[static_cast<size_t>(i)];
        if (!p.active || !(layerMask & LayerMask::Of(p.layer)) || (p.trigger && !withTriggers)) return;
        float enter, exit;
        if (!geometry::RayAabb(ray, p.box, reach, enter, exit)) return;
        fn(ray, i);
    });
}

bool PhysicsWorld::Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    bool found = false;
    float best = maxDistance;
    ForEachRayCandidate(origin, direction, maxDistance, layerMask, triggers,
                        [&](const Ray& ray, int i) {
                            const Proxy& p = proxies_[static_cast<size_t>(i)];
                            RayResult r;
                            if (!geometry::RayShape(ray, p.shape, best, r)) return;
                            best = r.distance;
                            hit.point = ray.At(r.distance);
                            hit.normal = r.normal;
                            hit.distance = r.distance;
                            hit.triangleIndex = r.triangle;
                            hit.colliderRef = p.collider;
                            found = true;
                        });
    return found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(vec3 origin, vec3 direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    ForEachRayCandidate(origin, direction, maxDistance, layerMask, triggers, [&](const Ray& ray, int i) {
        const Proxy& p = proxies_[static_cast<size_t>(i)];
        RayResult r;
        if (!geometry::RayShape(ray, p.shape, maxDistance, r)) return;
        RaycastHit& h = hits.emplace_back();
        h.point = ray.At(r.distance);
        h.normal = r.normal;
        h.distance = r.distance;
        h.triangleIndex = r.triangle;
        h.colliderRef = p.collider;
    });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    EnsureQueryStructure();
    std::vector<Collider*> out;
    WorldShape sphere;
    sphere.type = ShapeType::Sphere;
    sphere.center = center;
    sphere.radius = std::max(radius, 0.f);
    const bool withTriggers = HitsTriggers(triggers);
    broadPhase_.Query(geometry::Bounds(sphere), [&](int i) {
        const Proxy& p = proxies_[static_cast<size_t>(i)];
        if (!p.active || !(layerMask & LayerMask::Of(p.layer)) || (p.trigger && !withTriggers)) return;
        if (geometry::Overlap(sphere, p.shape)) out.push_back(p.collider);
    });
    return out;
}

}  // namespace engine
