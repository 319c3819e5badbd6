/*
 * Runs an animation state machine and writes the resulting poses to transforms and component
 * fields. An evaluation makes sure the controller is current and its tracks are bound, advances
 * the playback times, lets at most one transition fire, then writes the pose or marks the targets
 * as owed it. Poses are vectors running parallel to bindings_, which sampling, fading and writing
 * share. An owed pose is not stored but computed from current_, next_ and the fade values when
 * asked for, so code that changes those outside the normal advance has to flush first.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/FieldAccessArchive.h"
#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Rotations travel through the pose vectors as x, y, z, w, while the quaternion constructor used
// here takes w first; these two conversions keep the orders apart.
glm::vec4 FromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec3 Xyz(const glm::vec4& v) { return {v.x, v.y, v.z}; }

// "localPosition.y" -> the binding kind and element a Transform curve drives.
bool ParseTransformField(std::string_view field, int& kind, int& element) {
    size_t dot = field.find('.');
    // Exactly one character must follow the first dot: in "localScale.x" the dot is at 10 and the
    // size is 12. A bare "localScale" or a longer suffix is refused.
    if (dot == std::string_view::npos || dot + 2 != field.size()) return false;
    std::string_view name = field.substr(0, dot);
    char axis = field.back();
    if (axis < 'x' || axis > 'z') return false;
    element = axis - 'x';
    // Bind casts these numbers to BindingKind, so they have to follow its order: Position 0,
    // Rotation 1, Scale 2, Euler 3. "localRotation" is refused; quaternions come in through the
    // transform tracks.
    if (name == "localPosition") kind = 0;
    else if (name == "localScale") kind = 2;
    else if (name == "localEulerAngles") kind = 3;
    else return false;
    return true;
}

// Evaluations written eagerly after something asked for a deferred pose (it will likely ask
// again next frame, and marking then writing would cost more than writing).
constexpr int kEagerFrames = 4;

}  // namespace

// Marked transforms call back into this object when read, so the marks have to be gone before it
// is. Nothing is written here, unlike in OnDisable.
Animator::~Animator() { DropPendingPose(); }

// ---- parameters ----------------------------------------------------------------------------

AnimatorController* Animator::GetController() const { return controller.Get(); }

// The controller field is public and may change without any call to this class, so a change is
// noticed here, on the next use. The method is const to let the getters trigger the reset too,
// hence the mutable members and the const_cast.
const AnimatorController* Animator::Active() const {
    AnimatorController* c = controller.Get();
    // One built in code and handed over before Resolve: resolve it now rather than run a
    // machine whose transitions all point nowhere.
    if (c && !c->resolved()) c->Resolve("controller of the Animator on " + (transform() ? transform()->Path() : std::string("?")));
    // The uid as well as the address: a freed controller's memory may hold a new one.
    if (c != active_ || (c && c->uid() != activeUid_)) {
        // A pose owed under the old controller is written first (pendingController_ keeps it).
        if (posePending_) const_cast<Animator*>(this)->FlushPose();
        // The order matters from here: ResetParameters and Restart read the new active_, and
        // clearing bound_ makes the next Evaluate build bindings for the new states before
        // stateBindings_ is indexed by them.
        active_ = c;
        activeUid_ = c ? c->uid() : 0;
        ResetParameters();
        bound_ = false;
        Restart();
    }
    return active_;
}

// Keeps parameters_ parallel to the controller's own list, so an index found by name or held by a
// condition serves for both.
void Animator::ResetParameters() const {
    parameters_.clear();
    if (!active_) return;
    for (const AnimatorParameter& p : active_->parameters)
        parameters_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
}

Animator::ParameterValue* Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
    if (const AnimatorController* c = Active()) {
        int index = c->FindParameter(name);
        // The type has to match exactly, so GetBool on a trigger finds nothing and answers false.
        // The size test covers a parameter added to the controller after the values were set up
        // here.
        if (index >= 0 && c->parameters[static_cast<size_t>(index)].type == type &&
            static_cast<size_t>(index) < parameters_.size())
            return &parameters_[static_cast<size_t>(index)];
    }
    // The list is not cleared when the controller changes and does not record the type, so a name
    // once reported stays quiet under another controller as well.
    if (std::find(reportedNames_.begin(), reportedNames_.end(), name) == reportedNames_.end()) {
        reportedNames_.emplace_back(name);
        Log::Warning("Animator on ", transform() ? transform()->Path() : std::string("?"), ": no ",
                     EnumNames<AnimatorParameterType>::names[static_cast<int>(type)], " parameter \"", name,
                     "\"; ignored");
    }
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = Parameter(name, AnimatorParameterType::Bool)) p->b = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = Parameter(name, AnimatorParameterType::Int)) p->i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = Parameter(name, AnimatorParameterType::Float)) p->f = value;
}
// A trigger lives in the same bool as a Bool parameter, so If and IfNot conditions can test
// either; FireTransitions clears it when it is used.
void Animator::SetTrigger(std::string_view name) {
    if (auto* p = Parameter(name, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = Parameter(name, AnimatorParameterType::Trigger)) p->b = false;
}
bool Animator::GetBool(std::string_view name) const {
    auto* p = Parameter(name, AnimatorParameterType::Bool);
    return p && p->b;
}
int Animator::GetInteger(std::string_view name) const {
    auto* p = Parameter(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
float Animator::GetFloat(std::string_view name) const {
    auto* p = Parameter(name, AnimatorParameterType::Float);
    return p ? p->f : 0.f;
}
// Matches the name alone, whatever the type, and logs nothing, so it can be asked before a
// parameter is set.
bool Animator::HasParameter(std::string_view name) const {
    const AnimatorController* c = Active();
    return c && c->FindParameter(name) >= 0;
}

// ---- states --------------------------------------------------------------------------------

void Animator::Restart() const {
    if (posePending_) const_cast<Animator*>(this)->FlushPose();
    // State -1 means nothing is playing, as without a controller. When the default index is
    // negative the first state is taken instead, if there is one.
    current_ = {active_ ? active_->defaultStateIndex() : -1, 0.f};
    if (active_ && current_.state < 0 && !active_->states.empty()) current_.state = 0;
    next_ = {};
    fading_ = fadeFromFrozen_ = false;
    fadeElapsed_ = fadeDuration_ = 0;
}

const std::string& Animator::currentStateName() const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (!Active() || current_.state < 0) return none;
    return active_->states[static_cast<size_t>(current_.state)].name;
}

const std::string& Animator::nextStateName() const {
    static const std::string none;
    if (!Active() || !fading_) return none;
    // fading_ is switched on only after next_ has been given a target, so the index is valid here.
    return active_->states[static_cast<size_t>(next_.state)].name;
}

float Animator::NormalizedTime(const Playback& p) const {
    if (!active_ || p.state < 0) return 0.f;
    // The lower bound avoids a division by zero: with length 0 and 0.016 s played the result is
    // 160, well past an exit time of 1.
    float length = active_->states[static_cast<size_t>(p.state)].length();
    // A clip of one pose (length 0) is over as soon as it starts.
    return p.time / std::max(length, 1e-4f);
}

float Animator::currentNormalizedTime() const {
    // Called for its effect: a changed controller resets current_ before it is measured.
    Active();
    return NormalizedTime(current_);
}

// Playback time counts on unwrapped and is folded into the clip only here. On a 2 s clip, 4.5 s
// gives 0.5 when looping and 2 when not; -0.5 s looping gives 1.5, because fmod keeps the sign of
// the time. p.state must be a valid index.
float Animator::ClipTime(const Playback& p) const {
    const AnimatorState& s = active_->states[static_cast<size_t>(p.state)];
    float length = s.clip ? s.clip->length : 0.f;
    if (length <= 0.f) return 0.f;
    if (!s.loop) return std::clamp(p.time, 0.f, length);
    float t = std::fmod(p.time, length);
    return t < 0.f ? t + length : t;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    const AnimatorController* c = Active();
    int index = c ? c->FindState(state) : -1;
    if (index < 0) {
        Log::Warning("Animator on ", transform()->Path(), ": Play: no state \"", state, "\"");
        return false;
    }
    // The pose owed is that of the state playing until now.
    FlushPose();
    // Duration 0 takes the immediate path, which also ends a fade in progress. The new state's
    // pose reaches the targets with the next evaluation.
    StartTransition(index, 0.f, normalizedTime);
    return true;
}

bool Animator::CrossFade(std::string_view state, float duration, float normalizedTime) {
    const AnimatorController* c = Active();
    int index = c ? c->FindState(state) : -1;
    if (index < 0) {
        Log::Warning("Animator on ", transform()->Path(), ": CrossFade: no state \"", state, "\"");
        return false;
    }
    // Besides writing what is owed, this brings output_ up to date, which StartTransition copies
    // when a fade is already running.
    FlushPose();
    StartTransition(index, duration, normalizedTime);
    return true;
}

void Animator::StartTransition(int state, float duration, float normalizedOffset) {
    // The offset is a fraction of the state's length: 0.25 into a 2 s state starts at 0.5 s.
    Playback target{state, normalizedOffset * active_->states[static_cast<size_t>(state)].length()};
    // The negated comparison sends NaN down the immediate path along with zero and negative
    // values. A fade therefore has a duration above zero, which ApplyPose divides by.
    if (!(duration > 0.f)) {
        current_ = target;
        fading_ = fadeFromFrozen_ = false;
        return;
    }
    if (fading_) {
        // Interrupting a fade: blend on from where the pose is now rather than jumping back to
        // either end of the old fade.
        frozen_ = output_;
        fadeFromFrozen_ = true;
        // The old target becomes the current state, so its name is reported and its time runs on,
        // but while fadeFromFrozen_ is set ApplyPose blends from frozen_ and does not sample it.
        current_ = next_;
    }
    next_ = target;
    fading_ = true;
    fadeElapsed_ = 0.f;
    fadeDuration_ = duration;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // All conditions must hold. An empty list passes, which leaves the decision to the exit time
    // where one is used.
    for (const AnimatorCondition& c : t.conditions) {
        // A bad index fails the whole transition. FireTransitions relies on this when it uses the
        // same indices without testing them again.
        if (c.parameterIndex < 0 || static_cast<size_t>(c.parameterIndex) >= parameters_.size()) return false;
        const ParameterValue& v = parameters_[static_cast<size_t>(c.parameterIndex)];
        bool isInt = active_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorParameterType::Int;
        float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = v.b; break;
            case AnimatorConditionMode::IfNot: holds = !v.b; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            case AnimatorConditionMode::Equals: holds = v.i == static_cast<int32_t>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: holds = v.i != static_cast<int32_t>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, float previousNormalized, float normalized) const {
    // With exit time 0.75, a step from 0.70 to 0.80 raises the floor from -1 to 0 and fires, while
    // 0.80 to 0.90 stays at 0. One loop later, 1.70 to 1.80 raises it from 0 to 1 and fires again.
    const AnimatorState& s = active_->states[static_cast<size_t>(current_.state)];
    // Below 1 on a looping state the exit time comes round once a loop: fire on crossing it.
    if (s.loop && t.exitTime < 1.f)
        return std::floor(normalized - t.exitTime) > std::floor(previousNormalized - t.exitTime);
    // Once passed, this stays true while time runs forward, so a condition that comes to hold
    // later can still fire. Normalized time is not wrapped: exit time 2 on a looping state means
    // after two loops.
    return normalized >= t.exitTime;
}

void Animator::FireTransitions(float previousNormalized) {
    // Measured on current_ even during a fade, so the exit time of an any-state transition refers
    // to the state being left.
    const float normalized = NormalizedTime(current_);
    auto tryList = [&](const std::vector<AnimatorTransition>& list, bool anyState) {
        for (const AnimatorTransition& t : list) {
            if (t.destination < 0) continue;
            // During a fade the state being entered counts as self. Otherwise a condition that
            // stays true would start the fade into it afresh at each evaluation.
            if (anyState && !t.canTransitionToSelf && t.destination == (fading_ ? next_.state : current_.state))
                continue;
            if (!ConditionsHold(t)) continue;
            if (t.hasExitTime && !ExitTimeReached(t, previousNormalized, normalized)) continue;
            // Triggers are used up only once every test has passed; a transition held back by its
            // exit time leaves them set for a later evaluation.
            for (const AnimatorCondition& c : t.conditions)
                if (active_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorParameterType::Trigger)
                    parameters_[static_cast<size_t>(c.parameterIndex)].b = false;
            StartTransition(t.destination, t.duration, t.offset);
            return true;
        }
        return false;
    };
    // Any-state transitions go first and may interrupt a fade. Within a list the first transition
    // that passes wins, so the order in the controller is its priority.
    if (tryList(active_->anyStateTransitions, true)) return;
    // A state's own transitions wait until the fade into it has finished.
    if (!fading_) tryList(active_->states[static_cast<size_t>(current_.state)].transitions, false);
}

void Animator::Evaluate(float deltaTime) {
    if (!Active() || active_->states.empty()) return;
    // Has to precede sampling, since it sizes the pose vectors and fills stateBindings_.
    if (!bound_) Bind();
    if (current_.state < 0) Restart();
    // A fade that a transition of this evaluation interrupts blends on from the pose last
    // written (output_): have it written.
    if (fading_) FlushPose();

    const float delta = deltaTime * speed_;
    // Taken before the time advances, because a looping exit time is detected as a crossing
    // between the two values.
    const float previousNormalized = NormalizedTime(current_);
    current_.time += delta * active_->states[static_cast<size_t>(current_.state)].speed;
    if (fading_) {
        next_.time += delta * active_->states[static_cast<size_t>(next_.state)].speed;
        // The fade follows the animator's speed but not the speeds of its states. The absolute
        // value lets it finish while playing backwards: 0.1 s at speed -2 adds 0.2.
        fadeElapsed_ += std::fabs(delta);
    }
    FireTransitions(previousNormalized);
    // Checked after the transitions, so the entered state's own transitions are first tried in the
    // following evaluation. next_ is taken over with its time, and playback continues without a
    // jump.
    if (fading_ && fadeElapsed_ >= fadeDuration_) {
        current_ = next_;
        fading_ = fadeFromFrozen_ = false;
    }
    if (deferrable_ && eagerFrames_ == 0) {
        DeferPose();
    } else {
        // No marks can be standing on this path: WritePending flushes before it sets the count,
        // and Bind flushes before it changes deferrable_.
        if (eagerFrames_ > 0) --eagerFrames_;
        ApplyPose();
    }
}

void Animator::Rebind() {
    // The owed pose needs the present bindings, which the next evaluation throws away.
    FlushPose();
    bound_ = false;
}

void Animator::DeferPose() {
    // Marks that nobody answered since the last evaluation still stand: the transforms are
    // still dirty and counted as changed, and the pose they are owed is now this one.
    if (posePending_) return;
    posePending_ = true;
    pendingController_ = AssetRef<AnimatorController>(const_cast<AnimatorController*>(active_));
    for (const Ref<Transform>& r : targets_)
        if (Transform* t = r.Get()) t->MarkPendingPose(this);
}

void Animator::FlushPose() {
    if (!posePending_) return;
    // The marks go first: the writes below read the transforms, which must not call back.
    posePending_ = false;
    for (const Ref<Transform>& r : targets_)
        if (Transform* t = r.Get()) t->ClearPendingPose(this);
    ApplyPose();
    pendingController_ = {};
}

// Only a request from a transform raises the eager count; the flushes this class makes for itself
// leave it alone.
void Animator::WritePending() {
    FlushPose();
    eagerFrames_ = kEagerFrames;
}

void Animator::DropPendingPose() {
    if (!posePending_) return;
    posePending_ = false;
    for (const Ref<Transform>& r : targets_)
        if (Transform* t = r.Get()) t->ClearPendingPose(this);
    pendingController_ = {};
}

// ---- binding and poses ---------------------------------------------------------------------

int Animator::BindingFor(BindingKind kind, Transform* target, Component* component, std::string_view field) {
    // Clips that animate the same property share one binding. A fade can then blend the two poses
    // index by index, and the property is written once per pose.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        if (b.kind == kind && b.transform.Get() == target && b.component.Get() == component && b.field == field)
            return static_cast<int>(i);
    }
    Binding b{kind, target, component, std::string(field), nullptr};
    if (kind == BindingKind::Field) {
        b.access = std::make_shared<FieldAccessArchive>(field);
        // A trial read decides whether the field can be animated. The -1 leaves the curve unbound,
        // and Bind reports it.
        float probe;
        if (!b.access->Read(*component, probe)) return -1;
    }
    bindings_.push_back(std::move(b));
    return static_cast<int>(bindings_.size() - 1);
}

void Animator::Bind() {
    FlushPose();
    bindings_.clear();
    stateBindings_.assign(active_->states.size(), {});
    const std::string where = "Animator on " + transform()->Path();
    for (size_t s = 0; s < active_->states.size(); ++s) {
        const AnimationClip* clip = active_->states[s].clip.Get();
        if (!clip) continue;
        StateBinding& sb = stateBindings_[s];
        sb.tracks.resize(clip->transformTracks.size());
        // Position, rotation and scale of track i use cursors 3i, 3i+1 and 3i+2, so track 2 has 6,
        // 7 and 8.
        sb.cursors.assign(clip->transformTracks.size() * 3, 0);
        for (size_t i = 0; i < clip->transformTracks.size(); ++i) {
            const TransformTrack& track = clip->transformTracks[i];
            Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
            if (!t) {
                Log::Warning(where, ": clip \"", clip->name, "\" animates \"", track.path, "\", which is not below it");
                continue;
            }
            TrackBinding& tb = sb.tracks[i];
            // An empty curve keeps the index -1, which SamplePose skips, so this clip leaves the
            // property at its rest value.
            if (!track.position.empty()) tb.position = BindingFor(BindingKind::Position, t, nullptr, {});
            if (!track.rotation.empty()) tb.rotation = BindingFor(BindingKind::Rotation, t, nullptr, {});
            if (!track.scale.empty()) tb.scale = BindingFor(BindingKind::Scale, t, nullptr, {});
        }
        for (const CurveTrack& track : clip->curveTracks) {
            CurveBinding cb;
            Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
            if (!t) {
                Log::Warning(where, ": clip \"", clip->name, "\" animates \"", track.path, "\", which is not below it");
            } else if (track.component == Transform::kTypeName) {
                int kind = 0;
                if (ParseTransformField(track.field, kind, cb.element))
                    cb.binding = BindingFor(static_cast<BindingKind>(kind), t, nullptr, {});
            } else {
                std::vector<Component*> components;
                t->gameObject()->GetComponents(components);
                // The first component with a matching type name is taken; a second one of the same
                // type on the object is not animated.
                for (Component* c : components)
                    if (track.component == c->TypeName()) {
                        cb.binding = BindingFor(BindingKind::Field, t, c, track.field);
                        break;
                    }
            }
            if (t && cb.binding < 0)
                Log::Warning(where, ": clip \"", clip->name, "\" animates ", track.component, ".", track.field, " of \"",
                             track.path, "\", which it has not (or not as a number)");
            // Added even when unbound, to keep sb.curves at the same indices as the clip's
            // curveTracks.
            sb.curves.push_back(cb);
        }
    }
    targets_.clear();
    deferrable_ = true;
    for (const Binding& b : bindings_) {
        Transform* t = b.transform.Get();
        // A field may be read by anything, and a RectTransform tells the layout of each change
        // as it happens: those poses are written at once.
        if (b.kind == BindingKind::Field || (t && std::string_view(t->TypeName()) != Transform::kTypeName))
            deferrable_ = false;
        if (t && std::find(targets_.begin(), targets_.end(), t) == targets_.end()) targets_.emplace_back(t);
    }
    if (targets_.empty()) deferrable_ = false;
    rest_.resize(bindings_.size());
    // Rest is whatever the targets hold now, so after a Rebind it includes the last pose written.
    // Copying it to the other vectors also gives them the size of bindings_, which the copy in
    // SamplePose depends on.
    for (size_t i = 0; i < bindings_.size(); ++i) rest_[i] = ReadBinding(bindings_[i]);
    output_ = rest_;
    poseFrom_ = poseTo_ = frozen_ = rest_;
    bound_ = true;
}

glm::vec4 Animator::ReadBinding(const Binding& b) const {
    Transform* t = b.transform.Get();
    if (!t) return {};
    switch (b.kind) {
        case BindingKind::Position: return glm::vec4(t->localPosition(), 0.f);
        case BindingKind::Rotation: return FromQuat(t->localRotation());
        case BindingKind::Scale: return glm::vec4(t->localScale(), 0.f);
        case BindingKind::Euler: return glm::vec4(t->localEulerAngles(), 0.f);
        case BindingKind::Field: {
            float v = 0;
            if (Component* c = b.component.Get()) b.access->Read(*c, v);
            return {v, 0, 0, 0};
        }
    }
    return {};
}

void Animator::WriteBinding(const Binding& b, const glm::vec4& v) {
    Transform* t = b.transform.Get();
    if (!t) return;
    // Unchanged values are not written, so an idle pose does not dirty the bone hierarchy.
    switch (b.kind) {
        case BindingKind::Position:
            if (t->localPosition() != Xyz(v)) t->SetLocalPosition(Xyz(v));
            break;
        case BindingKind::Rotation:
            if (FromQuat(t->localRotation()) != v) t->SetLocalRotation(ToQuat(v));
            break;
        case BindingKind::Scale:
            if (t->localScale() != Xyz(v)) t->SetLocalScale(Xyz(v));
            break;
        case BindingKind::Euler:
            t->SetLocalEulerAngles(Xyz(v));
            break;
        case BindingKind::Field:
            if (Component* c = b.component.Get()) b.access->Write(*c, v.x);
            break;
    }
}

void Animator::SamplePose(const Playback& p, std::vector<glm::vec4>& pose) {
    // Starting from rest puts back what other states moved. It also fills the elements without a
    // curve: one on localPosition.y leaves x and z at rest.
    std::copy(rest_.begin(), rest_.end(), pose.begin());
    if (p.state < 0) return;
    const AnimationClip* clip = active_->states[static_cast<size_t>(p.state)].clip.Get();
    if (!clip) return;
    StateBinding& sb = stateBindings_[static_cast<size_t>(p.state)];
    const float t = ClipTime(p);
    for (size_t i = 0; i < sb.tracks.size(); ++i) {
        const TransformTrack& track = clip->transformTracks[i];
        const TrackBinding& tb = sb.tracks[i];
        if (tb.position >= 0) pose[static_cast<size_t>(tb.position)] = glm::vec4(track.position.Sample(t, &sb.cursors[3 * i]), 0.f);
        if (tb.rotation >= 0) pose[static_cast<size_t>(tb.rotation)] = FromQuat(track.rotation.Sample(t, &sb.cursors[3 * i + 1]));
        if (tb.scale >= 0) pose[static_cast<size_t>(tb.scale)] = glm::vec4(track.scale.Sample(t, &sb.cursors[3 * i + 2]), 0.f);
    }
    for (size_t i = 0; i < sb.curves.size(); ++i) {
        const CurveBinding& cb = sb.curves[i];
        if (cb.binding >= 0) pose[static_cast<size_t>(cb.binding)][cb.element] = clip->curveTracks[i].curve.Evaluate(t);
    }
}

void Animator::ApplyPose() {
    if (fading_) {
        if (!fadeFromFrozen_) SamplePose(current_, poseFrom_);
        const std::vector<glm::vec4>& from = fadeFromFrozen_ ? frozen_ : poseFrom_;
        SamplePose(next_, poseTo_);
        const float w = std::clamp(fadeElapsed_ / fadeDuration_, 0.f, 1.f);
        for (size_t i = 0; i < bindings_.size(); ++i) {
            if (bindings_[i].kind == BindingKind::Rotation) {
                // A quaternion and its negative are the same rotation, so the target's sign is
                // chosen to blend the shorter way. From (0,0,0,1) to (0,0,0,-1) the dot is -1 and
                // the flip leaves nothing to turn; without it the halfway value would be all
                // zeros.
                glm::vec4 to = glm::dot(from[i], poseTo_[i]) < 0.f ? -poseTo_[i] : poseTo_[i];
                glm::vec4 q = from[i] + (to - from[i]) * w;
                float len = glm::length(q);
                // A straight blend shortens the quaternion: halfway between two unit ones at right
                // angles its length is about 0.707, so it is scaled back to 1. A length near zero
                // takes the target instead of dividing.
                output_[i] = len > 1e-12f ? q / len : to;
            } else {
                output_[i] = from[i] + (poseTo_[i] - from[i]) * w;
            }
        }
    } else {
        SamplePose(current_, output_);
    }
    // Either branch leaves the complete pose in output_, which is what an interrupted fade later
    // freezes.
    for (size_t i = 0; i < bindings_.size(); ++i) WriteBinding(bindings_[i], output_[i]);
}

// ---- component -----------------------------------------------------------------------------

void Animator::Visit(Archive& a) {
    // Only settings go through the archive. Parameters, playback and bindings are rebuilt when the
    // controller is first used.
    a.Field("controller", controller);
    a.Field("speed", speed_);
    a.Enum("updateMode", updateMode_);
    a.Field("keepStateOnDisable", keepStateOnDisable_);
}

void Animator::OnEnable() {
    // Restart does not touch parameters_, so values set earlier survive. When the state is kept, a
    // changed controller is picked up by LateUpdate instead.
    if (!keepStateOnDisable_ && Active()) Restart();
    // OnEnable may run inside another system's hook (a scene load activating its objects in
    // ContentSystem::BeginFrame), while the engine walks its systems: adding the animation
    // system there would change the list under the walk. Without one, LateUpdate adds it.
    if (auto* s = scene().engine().GetSystem<AnimationSystem>()) {
        s->Register(this);
        registered_ = true;
    }
}

void Animator::LateUpdate() {
    // The component pass runs outside the systems' walk, and just before the system's own
    // late pass, so an animator enabled this frame is still evaluated this frame. Loading the
    // controller here too keeps Resources from attaching its system during that walk.
    Active();
    if (registered_) return;
    AnimationSystem::Of(scene().engine()).Register(this);
    registered_ = true;
}

void Animator::OnDisable() {
    // What was owed is written: an animator switched off leaves its last pose, as when it wrote
    // at once.
    FlushPose();
    // An animator enabled while no system existed and disabled before its first LateUpdate was
    // never registered.
    if (!registered_) return;
    registered_ = false;
    if (auto* s = scene().engine().GetSystem<AnimationSystem>()) s->Unregister(this);
}

namespace {
// Initialising this constant at program start runs the registration; the comma expression supplies
// the value to store.
[[maybe_unused]] const bool kRegistered = (RegisterAnimationTypes(), true);
}

}  // namespace engine
