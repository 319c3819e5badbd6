// Animator: plays an AnimatorController's state machine on the object tree below it.
//
//   auto* anim = body->AddComponent<Animator>();
//   anim->SetController(controller);     // or the "controller" field of a content file
//   anim->SetBool("Run", true);          // the run state is entered in this frame's late pass
//   anim->SetSpeed(1.3f);
//
// Animators evaluate in the late pass (after every LateUpdate): the AnimationSystem, created in
// the first late pass that has an active animator, advances each active and enabled animator by the frame's delta (scaled, or
// unscaled with UpdateMode::UnscaledTime) times `speed`, fires at most one transition, and
// writes the pose to the bound transforms and fields. Tracks are bound by object path below
// this object the first time it evaluates (Rebind() binds again after the tree changed); a path
// that matches nothing is reported once and ignored. Values a state does not animate go back
// to what they were when bound, so every state starts from the same rest pose.
//
// The pose is written lazily where nothing can tell: an animator whose bindings all write
// plain Transforms only marks them (Transform::MarkPendingPose) and writes the pose when one
// of them, or something below them, is read or changed (a bone the game asks for, a renderer
// skinning, physics reading a collider). An animator whose pose was asked for writes eagerly
// for a while after, since something reads it every frame.
//
// Setting or reading a parameter the controller lacks (or of another type) does nothing and
// reads the default; each such name is reported once per animator. Triggers stay set until a
// transition that tests them fires (or ResetTrigger). Parameters keep their values while the
// object is inactive; re-activating restarts the default state unless keepStateOnDisable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class FieldAccessArchive;

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 1 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr std::string_view names[] = {"Normal", "UnscaledTime"};
};

class Animator : public Component, private DeferredPose {
    ENGINE_COMPONENT(Animator)
public:
    Animator() = default;
    ~Animator() override;

    // The state machine ("controller" in content files). Changing it (here or through a
    // loaded or copied field) gives the parameters its defaults, starts its default state and
    // binds the tracks again at the next evaluation.
    AssetRef<AnimatorController> controller;

    AnimatorController* GetController() const;
    void SetController(AssetRef<AnimatorController> c) { controller = std::move(c); }

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
    bool keepStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (normalisedTime 0 is its start). False for an unknown state.
    bool Play(std::string_view state, float normalizedTime = 0.f);
    // Cross-fades to a state over `duration` seconds. False for an unknown state.
    bool CrossFade(std::string_view state, float duration, float normalizedTime = 0.f);

    // The state being played (the one faded from, during a cross-fade); empty without one.
    const std::string& currentStateName() const;
    // The state being faded to, or empty.
    const std::string& nextStateName() const;
    bool IsInState(std::string_view state) const { return currentStateName() == state; }
    bool IsInTransition() const { return fading_; }
    // Time in the current state over its length (it counts on past 1 while looping).
    float currentNormalizedTime() const;

    // Advances by `deltaTime` seconds (before `speed`) and writes the pose. The late pass calls
    // it; tools and tests may call it directly.
    void Evaluate(float deltaTime);
    // Binds the tracks again (after objects below were added, removed or renamed).
    void Rebind();
    // Whether the pose of the last evaluation is still owed to the bound transforms.
    bool posePending() const { return posePending_; }

    void Visit(Archive& a) override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    enum class BindingKind : uint8_t { Position, Rotation, Scale, Euler, Field };
    struct Binding {
        BindingKind kind;
        Ref<Transform> transform;
        Ref<Component> component;  // Field bindings
        std::string field;
        std::shared_ptr<FieldAccessArchive> access;
    };
    struct TrackBinding {
        int position = -1, rotation = -1, scale = -1;
    };
    struct CurveBinding {
        int binding = -1;
        int element = 0;  // which of the binding's four numbers the curve drives
    };
    struct StateBinding {
        std::vector<TrackBinding> tracks;
        std::vector<CurveBinding> curves;
        std::vector<size_t> cursors;  // three per transform track
    };
    struct Playback {
        int state = -1;
        float time = 0;  // seconds into the state, at the state's own speed
    };
    struct ParameterValue {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };

    // The controller, with the parameters and the state reset when it changed since last used.
    const AnimatorController* Active() const;
    void ResetParameters() const;
    void Restart() const;
    void Bind();
    int BindingFor(BindingKind kind, Transform* target, Component* component, std::string_view field);
    glm::vec4 ReadBinding(const Binding& b) const;
    void WriteBinding(const Binding& b, const glm::vec4& v);
    void SamplePose(const Playback& p, std::vector<glm::vec4>& pose);
    void ApplyPose();
    // Marks the targets as owed the pose (or keeps the marks of a pose nobody read yet).
    void DeferPose();
    // Writes a pose owed to the targets, if any.
    void FlushPose();
    // A transform that was read calls this: the pose is written, and the next evaluations
    // write eagerly.
    void WritePending() override;
    // Drops the marks without writing (the animator goes away).
    void DropPendingPose();

    // Finds a parameter of the type; reports an unknown or mistyped name once.
    ParameterValue* Parameter(std::string_view name, AnimatorParameterType type) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, float previousNormalized, float normalized) const;
    void StartTransition(int state, float duration, float normalizedOffset);
    void FireTransitions(float previousNormalized);
    float NormalizedTime(const Playback& p) const;
    float ClipTime(const Playback& p) const;

    mutable const AnimatorController* active_ = nullptr;
    mutable uint64_t activeUid_ = 0;
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable_ = false;

    mutable std::vector<ParameterValue> parameters_;
    mutable std::vector<std::string> reportedNames_;
    mutable Playback current_;
    mutable Playback next_;
    mutable bool fading_ = false;
    mutable bool fadeFromFrozen_ = false;  // a fade was interrupted: fade from the pose it had reached
    mutable float fadeElapsed_ = 0;
    mutable float fadeDuration_ = 0;

    mutable bool bound_ = false;
    std::vector<Binding> bindings_;
    std::vector<glm::vec4> rest_;
    std::vector<glm::vec4> poseFrom_;
    std::vector<glm::vec4> poseTo_;
    std::vector<glm::vec4> output_;
    std::vector<glm::vec4> frozen_;
    std::vector<StateBinding> stateBindings_;
    // The transforms the bindings write, each once; deferrable_ when the bindings write
    // nothing but plain Transforms (a field or a RectTransform is written at once).
    std::vector<Ref<Transform>> targets_;
    bool deferrable_ = false;
    mutable bool posePending_ = false;
    int eagerFrames_ = 0;
    // Keeps the controller (and its clips) of an owed pose alive until it is written, should
    // the controller field change in between.
    AssetRef<AnimatorController> pendingController_;
    bool registered_ = false;
};

}  // namespace engine
