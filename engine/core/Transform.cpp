#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Transform::~Transform() = default;

void Transform::MarkDirty() {
    // A dirty node's descendants are all dirty already (a node is only cleaned after its
    // ancestors), so the walk can stop there.
    if (dirty_) return;
    dirty_ = true;
    ++changeCount_;
    OnTransformChanged();
    MarkChildrenDirty();
}

void Transform::MarkChildrenDirty() {
    // Children are only visited when one of them was cleaned since the last visit: a bone
    // written every frame does not walk the thousand spheres under it that nobody read.
    if (!cleanBelow_) return;
    cleanBelow_ = false;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Values owed by a deferred writer are written first, this node's and then (in the
    // parent's update, before this node's local matrix is built) those above.
    Settle();
    if (parent_) parent_->UpdateWorld();
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position
    // as the last column (the same numbers the three matrix products give, at a third of the work).
    glm::mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = vec4(localPosition_, 1.f);
    if (parent_ && !parent_->worldIdentity_) {
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else if (parent_) {
        // Below an identity (the holders of a scene's objects sit at the origin) the products
        // would give the local values back exactly.
        localToWorld_ = local;
        worldRotation_ = glm::normalize(localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldIdentity_ = worldRotation_ == quat(1.f, 0.f, 0.f, 0.f) && localToWorld_ == glm::mat4(1.f);
    dirty_ = false;
    if (inverse_) inverse_->matrixValid = inverse_->rotationValid = false;
    if (parent_) parent_->cleanBelow_ = true;
}

void Transform::Changed() {
    // This node changed even if its cache was already stale; its children are told as far as
    // any of them is clean.
    dirty_ = true;
    ++changeCount_;
    OnTransformChanged();
    MarkChildrenDirty();
}

void Transform::MarkPendingPose(DeferredPose* writer) {
    pending_ = writer;
    Changed();
}

void Transform::SetLocalPosition(vec3 p) {
    Settle();
    localPosition_ = p;
    Changed();
}

void Transform::SetLocalRotation(quat q) {
    Settle();
    localRotation_ = glm::normalize(q);
    Changed();
}

void Transform::SetLocalScale(vec3 s) {
    Settle();
    localScale_ = s;
    Changed();
}

void Transform::SetLocalPositionAndRotation(vec3 p, quat q) {
    Settle();
    localPosition_ = p;
    SetLocalRotation(q);
}

vec3 Transform::position() const {
    UpdateWorld();
    return vec3(localToWorld_[3]);
}

void Transform::SetPosition(vec3 p) {
    SetLocalPosition(UnderIdentity() ? p : vec3(parent_->worldToLocalMatrix() * vec4(p, 1.f)));
}

quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Transform::WorldInverse& Transform::Inverse() const {
    UpdateWorld();
    if (!inverse_) inverse_ = std::make_unique<WorldInverse>();
    return *inverse_;
}

const quat& Transform::inverseRotation() const {
    WorldInverse& inv = Inverse();
    if (!inv.rotationValid) {
        inv.rotation = glm::inverse(worldRotation_);
        inv.rotationValid = true;
    }
    return inv.rotation;
}

void Transform::SetRotation(quat q) {
    SetLocalRotation(UnderIdentity() ? q : parent_->inverseRotation() * q);
}

void Transform::SetPositionAndRotation(vec3 p, quat q) {
    Settle();
    // One change for both (each setter alone would walk the children).
    if (!UnderIdentity()) {
        localPosition_ = vec3(parent_->worldToLocalMatrix() * vec4(p, 1.f));
        localRotation_ = glm::normalize(parent_->inverseRotation() * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    Changed();
}

vec3 Transform::lossyScale() const {
    vec3 s = localScale();
    for (Transform* t = parent_; t; t = t->parent_) s *= t->localScale();
    return s;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    WorldInverse& inv = Inverse();
    if (!inv.matrixValid) {
        inv.matrix = glm::inverse(localToWorld_);
        inv.matrixValid = true;
    }
    return inv.matrix;
}

vec3 Transform::TransformPoint(vec3 p) const { return vec3(localToWorldMatrix() * vec4(p, 1.f)); }
vec3 Transform::InverseTransformPoint(vec3 p) const { return vec3(worldToLocalMatrix() * vec4(p, 1.f)); }
vec3 Transform::TransformVector(vec3 v) const { return vec3(localToWorldMatrix() * vec4(v, 0.f)); }

void Transform::Translate(vec3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(vec3 eulerDegrees, Space space) {
    quat r = Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation() * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(vec3 axis, float angleDegrees, Space space) {
    quat r = AngleAxis(angleDegrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation() * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(vec3 worldTarget, vec3 worldUp) {
    vec3 d = worldTarget - position();
    if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    assert(index >= 0 && index < childCount() && "child index out of range");
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject()->name() == name) {
                next = c;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto& roots = gameObject()->scene().roots();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        Scene& s = gameObject()->scene();
        s.RemoveRoot(gameObject());
        s.AddRoot(gameObject(), index);
        return;
    }
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->childCount() : static_cast<int>(gameObject()->scene().roots().size()));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

std::string Transform::Path() const {
    std::string path = gameObject()->name();
    for (const Transform* t = parent_; t; t = t->parent_) path = t->gameObject()->name() + "/" + path;
    return path;
}

void Transform::DetachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
        parent_ = nullptr;
    } else {
        gameObject()->scene().RemoveRoot(gameObject());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        assert(false && "SetParent would make an object its own ancestor");
        return;
    }
    vec3 worldPos = position();
    quat worldRot = rotation();
    vec3 worldScale = lossyScale();

    DetachFromParent();
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
    else
        gameObject()->scene().AddRoot(gameObject());

    if (worldPositionStays) {
        if (parent) {
            localPosition_ = vec3(parent->worldToLocalMatrix() * vec4(worldPos, 1.f));
            localRotation_ = glm::normalize(parent->inverseRotation() * worldRot);
            vec3 ps = parent->lossyScale();
            localScale_ = vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                               ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    Changed();
    gameObject()->scene().RefreshActive(gameObject());
}

}  // namespace engine
