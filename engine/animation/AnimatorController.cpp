/*
 * Moves an animator state machine to and from named fields, and turns the names in it into
 * indices. The Visit methods carry just the authored data; Resolve then fills in clips, transition
 * destinations, condition parameter indices and the default state, with ResolveTransition doing
 * the work for one transition at a time. Problems are logged and the part concerned is disabled or
 * given a fallback, so a controller with errors still ends up resolved. The indices point into the
 * parameters and states vectors, so Resolve has to run again after entries are added, removed or
 * reordered.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Model.h"
#include "engine/content/Archive.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace engine {

// The quoted strings are the keys of the controller files, so renaming one stops existing files
// from filling that member.
void AnimatorParameter::Visit(Archive& a) {
    a.Field("name", name);
    a.Enum("type", type);
    a.Field("defaultFloat", defaultFloat);
    a.Field("defaultInt", defaultInt);
    a.Field("defaultBool", defaultBool);
}

void AnimatorCondition::Visit(Archive& a) {
    a.Field("parameter", parameter);
    a.Enum("mode", mode);
    a.Field("threshold", threshold);
}

void AnimatorTransition::Visit(Archive& a) {
    a.Field("to", to);
    a.Field("conditions", conditions);
    a.Field("hasExitTime", hasExitTime);
    a.Field("exitTime", exitTime);
    a.Field("duration", duration);
    a.Field("offset", offset);
    a.Field("canTransitionToSelf", canTransitionToSelf);
}

float AnimatorState::length() const {
    const AnimationClip* c = clip.Get();
    return c ? c->length : 1.f;
}

void AnimatorState::Visit(Archive& a) {
    a.Field("name", name);
    // The key "clip" stands for the path, not for the loaded asset in clip, which Resolve fetches.
    a.Field("clip", clipPath);
    a.Field("speed", speed);
    a.Field("loop", loop);
    a.Field("transitions", transitions);
}

void AnimatorController::Visit(Archive& a) {
    a.Field("parameters", parameters);
    a.Field("defaultState", defaultState);
    a.Field("states", states);
    a.Field("anyStateTransitions", anyStateTransitions);
}

// Stops at the first match, which is what makes the first of two equally named states the one in
// use.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Checks the destination and the conditions before giving a verdict, so one pass logs all the
// problems of a transition. One bad condition disables the whole transition, since ignoring it
// would loosen the rule for firing.
bool AnimatorController::ResolveTransition(AnimatorTransition& t, const std::string& where, const std::string& from) {
    bool ok = true;
    t.destination = FindState(t.to);
    if (t.destination < 0) {
        Log::Error(where, ": transition from ", from, " goes to unknown state \"", t.to, "\"; disabled");
        ok = false;
    }
    for (AnimatorCondition& c : t.conditions) {
        c.parameterIndex = FindParameter(c.parameter);
        if (c.parameterIndex < 0) {
            Log::Error(where, ": transition from ", from, " to \"", t.to, "\" tests unknown parameter \"",
                       c.parameter, "\"; disabled");
            ok = false;
            // The index is -1 here and must not reach the subscript below.
            continue;
        }
        AnimatorParameterType type = parameters[static_cast<size_t>(c.parameterIndex)].type;
        bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        bool fits = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
            case AnimatorConditionMode::IfNot: fits = boolish; break;
            case AnimatorConditionMode::Greater:
            case AnimatorConditionMode::Less: fits = !boolish; break;
            case AnimatorConditionMode::Equals:
            case AnimatorConditionMode::NotEqual: fits = type == AnimatorParameterType::Int; break;
        }
        if (!fits) {
            Log::Error(where, ": transition from ", from, " to \"", t.to, "\": mode ",
                       EnumNames<AnimatorConditionMode>::names[static_cast<int>(c.mode)], " does not suit ",
                       EnumNames<AnimatorParameterType>::names[static_cast<int>(type)], " parameter \"",
                       c.parameter, "\"; disabled");
            ok = false;
        }
    }
    if (t.conditions.empty() && !t.hasExitTime) {
        // It would fire every frame and the machine would never settle.
        Log::Error(where, ": transition from ", from, " to \"", t.to,
                   "\" has neither a condition nor an exit time; disabled");
        ok = false;
    }
    if (!ok) t.destination = -1;
    return ok;
}

bool AnimatorController::Resolve(const std::string& where, const ClipResolver& resolver) {
    bool ok = true;
    // Compares i with each earlier j, so a name used three times is logged three times: (1,0),
    // (2,0) and (2,1).
    for (size_t i = 0; i < parameters.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (parameters[i].name == parameters[j].name) {
                Log::Error(where, ": parameter \"", parameters[i].name, "\" is declared twice; the first is used");
                ok = false;
            }
    for (size_t i = 0; i < states.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (states[i].name == states[j].name) {
                Log::Error(where, ": state \"", states[i].name, "\" is declared twice; the first is used");
                ok = false;
            }

    for (AnimatorState& s : states) {
        // A clip set in code wins over the path, and a state with neither is legal and goes
        // unreported.
        if (!s.clip.Get() && !s.clipPath.empty()) {
            if (resolver) s.clip = resolver(s.clipPath);
            if (!s.clip.Get()) {
                Log::Error(where, ": state \"", s.name, "\": clip \"", s.clipPath, "\" not found; the state plays nothing");
                ok = false;
            }
        }
        // The &= does not short-circuit, so the remaining transitions are still resolved after one
        // has failed.
        for (AnimatorTransition& t : s.transitions) ok &= ResolveTransition(t, where, "\"" + s.name + "\"");
    }
    for (AnimatorTransition& t : anyStateTransitions) ok &= ResolveTransition(t, where, "any state");

    // An empty name picks state 0, or -1 when there are no states, and neither counts as an error.
    defaultStateIndex_ = defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState);
    if (defaultStateIndex_ < 0 && !defaultState.empty()) {
        Log::Error(where, ": default state \"", defaultState, "\" does not exist; the first state is used");
        defaultStateIndex_ = states.empty() ? -1 : 0;
        ok = false;
    }
    // Set even after errors: it says that the lookups have run, while the return value says
    // whether something was reported.
    resolved_ = true;
    return ok;
}

AssetRef<AnimationClip> AnimatorController::LoadClip(const std::string& path) {
    // In "Models/Tiger#Run" the '#' is at 12, so characters 0 to 11 name the model and the text
    // from 13 on names the clip.
    size_t hash = path.find('#');
    if (hash == std::string::npos) return AssetRef<AnimationClip>(Resources::Load<AnimationClip>(path));
    Model* model = Resources::Load<Model>(std::string_view(path).substr(0, hash));
    return model ? model->FindClip(std::string_view(path).substr(hash + 1)) : AssetRef<AnimationClip>();
}

bool AnimatorController::Save(const std::string& file, std::string& error) { return SaveJsonAsset(*this, file, error); }

namespace {
// Exists for its side effect: RegisterAnimationTypes runs during static initialisation.
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
