// AnimatorController: the state machine an Animator runs, as data.
//
// Parameters (bool, int, float, trigger) with defaults; states that each play one clip (or
// none) at a speed, looping or holding their last pose; transitions from a state, and
// transitions from any state, that fire when all their conditions hold (and, with an exit
// time, once the state's normalised time reaches it), cross-fading over `duration` seconds.
// Content files are `*.controller.json`:
//   {"parameters": [{"name": "Run", "type": "Bool"}, {"name": "Idle", "type": "Trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "clip": "Models/Tiger#Idle"},
//               {"name": "Run", "clip": "Models/Tiger#Run", "speed": 1.2,
//                "transitions": [{"to": "Idle", "duration": 0.1,
//                                 "conditions": [{"parameter": "Run", "mode": "IfNot"}]}]}],
//    "anyStateTransitions": [{"to": "Idle", "conditions": [{"parameter": "Idle", "mode": "If"}]}]}
// A clip is named by content path: "Models/Tiger#Run" is the clip "Run" of the glTF model
// Models/Tiger, "Animations/PanelOn" a clip file. Condition modes: "If" / "IfNot" (bool or
// trigger), "Greater" / "Less" (int or float against `threshold`), "Equals" / "NotEqual" (int).
//
// Loading a file resolves it; one built in code calls Resolve() once it is complete. Resolve looks
// up the names, reports what does not fit (unknown states or parameters, modes that do not suit
// the parameter type, a transition with neither a condition nor an exit time) and disables what
// it cannot use. Clip paths are loaded through Resources (LoadClip) unless a state already
// holds its clip. Controllers are shared assets; an Animator keeps its own parameters and state.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/content/AssetRef.h"

namespace engine {

class Archive;

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
enum class AnimatorConditionMode { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

template <class E>
struct EnumNames;
template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr std::string_view names[] = {"Float", "Int", "Bool", "Trigger"};
};
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr std::string_view names[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;

    void Visit(Archive& a);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;

    int parameterIndex = -1;  // set by Resolve

    void Visit(Archive& a);
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;        // normalised time of the source state
    float duration = 0.25f;    // cross-fade, seconds
    float offset = 0;          // normalised time the destination starts at
    // Any-state transitions only: whether it may restart the state it would leave. A trigger
    // is consumed when its transition fires, so a trigger-driven transition to self restarts
    // once; one driven by a bool would restart every frame while the bool holds.
    bool canTransitionToSelf = true;

    int destination = -1;      // state index, set by Resolve; -1 disables the transition

    void Visit(Archive& a);
};

struct AnimatorState {
    std::string name;
    std::string clipPath;
    float speed = 1;
    bool loop = true;
    std::vector<AnimatorTransition> transitions;

    AssetRef<AnimationClip> clip;  // loaded by Resolve from clipPath (or set in code)

    // The clip's length, or one second for a state without a clip.
    float length() const;
    void Visit(Archive& a);
};

class AnimatorController final : public Asset {
    ENGINE_ASSET(AnimatorController)
public:
    using ClipResolver = std::function<AssetRef<AnimationClip>(const std::string& path)>;

    // "Models/Tiger#Run" (the clip "Run" of a model) or "Animations/PanelOn" (a clip file);
    // empty (logged by the loader) when nothing of that name exists.
    static AssetRef<AnimationClip> LoadClip(const std::string& path);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::string defaultState;  // empty: the first state

    // Name lookups; -1 when absent.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int defaultStateIndex() const { return defaultStateIndex_; }

    // Resolves names and clips and checks the machine; `where` names the file in error lines.
    // States whose clip is set already keep it; a clip path the resolver (LoadClip when none is
    // given) cannot load is reported and leaves the state without a clip. Returns false when
    // anything was reported.
    bool Resolve(const std::string& where, const ClipResolver& resolver = LoadClip);
    bool resolved() const { return resolved_; }

    void Visit(Archive& a) override;
    bool Save(const std::string& file, std::string& error) override;

private:
    bool ResolveTransition(AnimatorTransition& t, const std::string& where, const std::string& from);
    int defaultStateIndex_ = -1;
    bool resolved_ = false;
};

}  // namespace engine
