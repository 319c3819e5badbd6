// Transform: position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Local values are stored; world values are derived and cached, and the cache of a whole
// subtree is invalidated when a node changes. Rotations follow MathUtil.h: Euler degrees applied
// Z, then X, then Y; +z forward, +y up, +x right.
//
// A writer may owe a node its values and write them only when somebody looks (an animator
// whose pose nothing read): MarkPendingPose(writer) marks the node changed, and any read or
// change of the node's values, or of a node below it, first has the writer write them.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"

namespace engine {

enum class Space { Self, World };

// What a Transform calls back when a deferred write is due (see MarkPendingPose).
class DeferredPose {
public:
    // Writes every value the writer owes, and clears its marks (ClearPendingPose).
    virtual void WritePending() = 0;

protected:
    ~DeferredPose() = default;
};

class Transform : public Component {
    ENGINE_COMPONENT(Transform)
public:
    Transform() = default;
    ~Transform() override;

    vec3 localPosition() const {
        Settle();
        return localPosition_;
    }
    void SetLocalPosition(vec3 p);
    quat localRotation() const {
        Settle();
        return localRotation_;
    }
    void SetLocalRotation(quat q);
    vec3 localScale() const {
        Settle();
        return localScale_;
    }
    void SetLocalScale(vec3 s);
    vec3 localEulerAngles() const { return ToEuler(localRotation()); }
    void SetLocalEulerAngles(vec3 degrees) { SetLocalRotation(Euler(degrees)); }

    vec3 position() const;
    void SetPosition(vec3 p);
    quat rotation() const;
    void SetRotation(quat q);
    vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(vec3 degrees) { SetRotation(Euler(degrees)); }
    // World scale, ignoring any shear from rotated non-uniform parents.
    vec3 lossyScale() const;
    void SetLocalPositionAndRotation(vec3 p, quat q);
    void SetPositionAndRotation(vec3 p, quat q);

    const glm::mat4& localToWorldMatrix() const;
    // The inverse of localToWorldMatrix, computed at its first read after a change and kept
    // (setting a child's world position reads the parent's on every write).
    const glm::mat4& worldToLocalMatrix() const;

    vec3 forward() const { return rotation() * kForward; }
    vec3 up() const { return rotation() * kUp; }
    vec3 right() const { return rotation() * kRight; }

    vec3 TransformPoint(vec3 p) const;
    vec3 InverseTransformPoint(vec3 p) const;
    vec3 TransformDirection(vec3 d) const { return rotation() * d; }
    vec3 InverseTransformDirection(vec3 d) const { return glm::inverse(rotation()) * d; }
    vec3 TransformVector(vec3 v) const;

    void Translate(vec3 delta, Space space = Space::Self);
    void Rotate(vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(vec3 axis, float angleDegrees, Space space = Space::Self);
    void LookAt(vec3 worldTarget, vec3 worldUp = kUp);

    // Hierarchy. With worldPositionStays the world position, rotation and (as far as possible)
    // scale are kept; otherwise the local values are kept. Moving under an inactive parent
    // deactivates the subtree (OnDisable, routines stopped) and the reverse activates it.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A child by name, or a path of names separated by '/'. Searches direct children only at
    // each step, inactive ones included.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    // "Root/Child/Grandchild", for log lines.
    std::string Path() const;

    // Grows whenever this node's world values may have changed (its own change, one of an
    // ancestor's, a new parent). A reader that read the world values and kept the count knows
    // nothing moved while the count is the same: reading them cleans the node, and every change
    // reaches a clean node. Wraps after 2^32 changes, far beyond any two reads apart.
    uint32_t changeCount() const { return changeCount_; }

    // `writer` owes this node new local values: the node counts as changed from now on (its
    // world values and those below are recomputed at their next read), and the first read or
    // change of its values, or a world read below it, calls writer->WritePending() first. The
    // writer clears the mark as it writes (or drops it when it goes) with ClearPendingPose.
    void MarkPendingPose(DeferredPose* writer);
    void ClearPendingPose(const DeferredPose* writer) {
        if (pending_ == writer) pending_ = nullptr;
    }
    bool posePending() const { return pending_ != nullptr; }

protected:
    // Called after any change of this node's world values (including through an ancestor).
    virtual void OnTransformChanged() {}

private:
    friend class GameObject;
    friend class Scene;

    // Has a pending writer write this node's values (a node marked pending is always dirty).
    void Settle() const {
        if (pending_) [[unlikely]]
            pending_->WritePending();
    }
    void MarkDirty();
    void MarkChildrenDirty();
    void Changed();
    void UpdateWorld() const;
    // Whether the parent's world matrix is exactly the identity (or there is none): then world
    // values below it are the local ones and writes need no inverse.
    bool UnderIdentity() const {
        if (!parent_) return true;
        parent_->UpdateWorld();
        return parent_->worldIdentity_;
    }
    // The inverse of rotation(), kept like the world-to-local matrix.
    const quat& inverseRotation() const;
    void DetachFromParent();

    vec3 localPosition_{0.f};
    quat localRotation_{1.f, 0.f, 0.f, 0.f};
    vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable glm::mat4 localToWorld_{1.f};
    mutable quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    // The inverses follow the matrix and the rotation, each computed at its first read after
    // they changed (a child's world writes read its parent's). Few nodes are ever asked (the
    // parents of moving bodies), so they live apart, made at the first question.
    struct WorldInverse {
        glm::mat4 matrix{1.f};
        quat rotation{1.f, 0.f, 0.f, 0.f};
        bool matrixValid = false;
        bool rotationValid = false;
    };
    WorldInverse& Inverse() const;
    mutable std::unique_ptr<WorldInverse> inverse_;
    mutable bool dirty_ = true;
    // Some child was cleaned since the children were last marked dirty (otherwise all of them,
    // and so everything below, are dirty and a change need not walk them).
    mutable bool cleanBelow_ = false;
    // The world matrix is exactly the identity (a holder at the origin): nodes below it skip
    // the matrix product, the same numbers for these.
    mutable bool worldIdentity_ = false;
    uint32_t changeCount_ = 0;
    DeferredPose* pending_ = nullptr;
};

}  // namespace engine
