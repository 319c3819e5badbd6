/*
 * Animates one element's scale, alpha and position by writing curve values into its transform and
 * graphic. Awake removes empty curves, bakes the start and end values of the plans and leaves the
 * element hidden. SetAnim then runs one PlayRoutine, which eases to the baked start, plays the On
 * or Off plan and, once shown, goes on into the After plan. The routines share isOn, and clearing
 * it ends the After loop. Poses are written through MakeAnimCurvTr and read through
 * GetNowStandardValue, so these two have to agree on the space they use.
 */
#include "game/ui/SimpleAnim.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/content/DesignerCommands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/util/StaticMethod.h"

using engine::Routine;
using Control = AnimCurv_ControlThingEnum;
using Situation = AnimCurv_SituationEnum;

namespace {
// The enum's value is the index into its name table, so the two have to keep the same order.
std::string_view SituationName(Situation s) { return engine::EnumNames<Situation>::names[static_cast<int>(s)]; }
std::string_view ControlName(Control c) { return engine::EnumNames<Control>::names[static_cast<int>(c)]; }
}  // namespace

// ---- [lifecycle] ---------------------------------------------------------------------------------

void SimpleAnim::Awake() {
    // A copy of a shown element starts as any new one: hidden, nothing playing.
    isOn = false;
    isAnimChanging = false;
    // The order of these three calls matters: empty curves have to be gone before the baking
    // evaluates them, and the baking leaves the element in its shown pose, so the hidden pose is
    // set last.
    ValidatePlans();
    SetEndStatusAndBake();
    SetStartStatus();
}

void SimpleAnim::Start() {
    // With only an After plan there is nothing to play on showing, so the element turns itself on;
    // PlayRoutine finds no On plan and goes straight to the loop.
    if (IsOnlyAfterAnim()) SetAnim(true, false);
}

void SimpleAnim::OnDestroy() {
    // The hide request of a dying element: nothing may play on afterwards.
    StopRoutine(nowAnimRoutine);
    // AfterRoutine tests isOn on each pass and ends once it is false.
    isOn = false;
}

void SimpleAnim::ValidatePlans() {
    for (size_t p = 0; p < animCurvPlans.size(); ++p) {
        auto& infos = animCurvPlans[p].animCurvInfos;
        // i moves on only past an entry that is kept. Erasing entry 1 of three brings the third
        // into slot 1, which has to be tested next.
        for (size_t i = 0; i < infos.size();) {
            if (!infos[i].animCurv.empty()) {
                ++i;
                continue;
            }
            // Logged before the erase, because the message still reads the entry.
            engine::Log::Error("SimpleAnim ", transform()->Path(), ": animCurvPlans[", p, "] (",
                               SituationName(animCurvPlans[p].animCurv_situationEnum), ") animCurvInfos[", i, "] (",
                               ControlName(infos[i].animCurv_controlThing),
                               ") has a curve without keys; that property is shown without animation");
            infos.erase(infos.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// ---- [posing and baking] ---------------------------------------------------------------------------

int SimpleAnim::PlanIndex(Situation situation) const {
    // The first plan of a situation wins; a second one for the same situation is not found. -1
    // means there is none.
    for (size_t i = 0; i < animCurvPlans.size(); ++i)
        if (animCurvPlans[i].animCurv_situationEnum == situation) return static_cast<int>(i);
    return -1;
}

// The pointer reaches into the animCurvPlans vector, so adding or removing plans can leave it
// dangling. Don't keep it across a wait.
AnimCurvPlan* SimpleAnim::GetAnimCurvPlan(Situation situation) {
    const int i = PlanIndex(situation);
    return i < 0 ? nullptr : &animCurvPlans[static_cast<size_t>(i)];
}

bool SimpleAnim::IsContainSituationEnum(Situation situation) const { return PlanIndex(situation) >= 0; }

bool SimpleAnim::IsOnlyOnAnim() const {
    return IsContainSituationEnum(Situation::On) && !IsContainSituationEnum(Situation::Off) &&
           !IsContainSituationEnum(Situation::After);
}

bool SimpleAnim::IsOnlyAfterAnim() const {
    return IsContainSituationEnum(Situation::After) && !IsContainSituationEnum(Situation::On) &&
           !IsContainSituationEnum(Situation::Off);
}

void SimpleAnim::PreviewAnimStart(Situation situation, float timeValue) {
    const AnimCurvPlan* plan = GetAnimCurvPlan(situation);
    if (!plan) {
        engine::Log::Warning(transform()->Path(), " (", SituationName(situation), ")이 이상");
        return;
    }
    // Only the properties that have a curve in the plan are written; the others stay as they are.
    UpdateAnimCurvPlan(*plan, timeValue);
}

// Pass true or false for an end of the curves and a float for a time: a plain int 1 fits both
// overloads equally well and does not compile.
void SimpleAnim::PreviewAnimStart(Situation situation, bool useEndValue) {
    PreviewAnimStart(situation, useEndValue ? 1.f : 0.f);
}

// The hidden pose is where hiding ends, time 1 of the Off curves. An element with only an On or
// only an After plan takes time 0 of that plan instead.
void SimpleAnim::SetStartStatus() {
    GetThisUIDiskProperties();
    if (IsOnlyOnAnim())
        PreviewAnimStart(Situation::On, 0.f);
    else if (IsOnlyAfterAnim())
        PreviewAnimStart(Situation::After, 0.f);
    else
        PreviewAnimStart(Situation::Off, 1.f);
    // A hidden element must not catch touches.
    SetButtonAndEventTriggerRaycastActive(false);
}

// The mirror of SetStartStatus: the shown pose is where hiding begins, so Off is taken at 0 and a
// lone On or After plan at 1.
void SimpleAnim::SetEndStatus() {
    GetThisUIDiskProperties();
    if (IsOnlyOnAnim())
        PreviewAnimStart(Situation::On, 1.f);
    else if (IsOnlyAfterAnim())
        PreviewAnimStart(Situation::After, 1.f);
    else
        PreviewAnimStart(Situation::Off, 0.f);
    SetButtonAndEventTriggerRaycastActive(true);
}

// Halfway through the curves, chosen by the same rule as the two poses above; raycasts are left as
// they were.
void SimpleAnim::SetMiddletatus() {
    GetThisUIDiskProperties();
    if (IsOnlyOnAnim())
        PreviewAnimStart(Situation::On, 0.5f);
    else if (IsOnlyAfterAnim())
        PreviewAnimStart(Situation::After, 0.5f);
    else
        PreviewAnimStart(Situation::Off, 0.5f);
}

void SimpleAnim::SetEndStatusAndBake() {
    GetThisUIDiskProperties();
    // The element has to stand in its shown pose before the passes below, because a property
    // without a curve is read from the live element.
    SetEndStatus();
    // Pass 0 fills the start lists and pass 1 the end lists. Nothing is posed in between, so a
    // property without a curve gets the same value in both.
    for (int pass = 0; pass < 2; ++pass) {
        for (AnimCurvPlan& plan : animCurvPlans) {
            std::vector<StandardValue>& list = pass == 0 ? plan.standardValues_start : plan.standardValues_end;
            list.clear();
            for (int c = 0; c < kAnimCurvControlThingCount; ++c) {
                const auto control = static_cast<Control>(c);
                float value;
                if (AnimCurvInfo* info = plan.GetAnimCurvInfo(control)) {
                    value = info->animCurv.Evaluate(pass == 0 ? 0.f : 1.f);
                    // At speed 0 a curve would never reach its end and PlayRoutine would wait on
                    // it forever, so the default speed is put in.
                    if (info->playSpeedPerone == 0.f) info->playSpeedPerone = AnimCurvInfo::kDefaultPlaySpeed;
                } else {
                    value = GetNowStandardValue(control);
                }
                // One entry is added for each control, in enum order, so an entry's index equals
                // its control's value; MakeSmoothAnimChangingPerformance relies on that.
                list.push_back({control, value});
            }
        }
    }
}

// ---- [play] ------------------------------------------------------------------------------------------

void SimpleAnim::SetAnim(bool on, bool useSmooth) {
    GetThisUIDiskProperties();
    // A request for the state already reached is ignored, also while its animation still runs,
    // because PlayRoutine sets isOn at its start. An element with only an On plan skips this test
    // so that it can be replayed.
    if (!IsOnlyOnAnim() && on == isOn) return;
    StopRoutine(nowAnimRoutine);
    // On an inactive object the request only stops what was running. isOn keeps its value, so the
    // same request is not taken for a repeat later.
    if (!gameObject()->activeInHierarchy()) return;
    nowAnimRoutine = StartRoutine(PlayRoutine(on, useSmooth));
}

Routine SimpleAnim::PlayRoutine(bool on, bool useSmooth) {
    isAnimChanging = true;
    isOn = on;
    // No clicks while the element moves; they come back after the curves, and only if it was
    // shown.
    SetButtonAndEventTriggerRaycastActive(false);
    const Situation situation = on ? Situation::On : Situation::Off;
    // The plan is found again after every wait: a designer command may have changed the list.
    if (AnimCurvPlan* plan = GetAnimCurvPlan(situation)) {
        // The progress is stored in the plan's infos and still stands at the end of the last play,
        // so it goes back to 0 first.
        plan->MakeAllAnimCurvDeltimePerone(0.f);
        if (useSmooth) co_await StartRoutine(MakeSmoothAnimChangingPerformance(plan->standardValues_start, kSmoothChangeTime));
        if ((plan = GetAnimCurvPlan(situation))) {
            // Written even after the smooth change, since without it nothing else sets the start
            // pose. The element then holds this pose through the delay.
            InitializeTrByStandardValue(plan->standardValues_start);
            co_await engine::WaitForSeconds(static_cast<float>(on ? plan->onDelaySec : plan->offDelaySec));
        }
        while ((plan = GetAnimCurvPlan(situation))) {
            const float step = engine::Time::smoothDeltaTime();
            for (AnimCurvInfo& info : plan->animCurvInfos) {
                // playSpeedPerone is progress per second: at speed 2 a curve goes from 0 to 1 in
                // half a second.
                info.deltimePerone += step * info.playSpeedPerone;
                // Not clamped: the last write evaluates the curve at or past its end, where it
                // holds the last key's value.
                UpdateThisAnimCurv(info, info.deltimePerone);
            }
            // Tested after the writes, so the end pose is on the element before the loop ends. A
            // faster curve goes on being written at its end until the slowest one is done.
            if (plan->IsAllAnimCurvsCompleted()) break;
            co_await engine::WaitForFrame{};
        }
    }
    // Without a plan for the situation this is reached at once, and the change counts as done.
    isAnimChanging = false;
    SetButtonAndEventTriggerRaycastActive(on);
    if (IsOnlyOnAnim()) isOn = false;  // so the next SetAnim(true) plays it again
    // The After plan follows showing only; a hidden element is finished here.
    if (!isOn || !GetAnimCurvPlan(Situation::After)) co_return;
    const AnimCurvPlan& after = *GetAnimCurvPlan(Situation::After);
    if (after.useInfiniteLoop) {
        // isOn is re-read on every round: an After routine that ends at once (the element was
        // hidden meanwhile) must not be started again in the same frame.
        while (isOn && GetAnimCurvPlan(Situation::After)) co_await StartRoutine(AfterRoutine(false));
    } else {
        // A loopingCount of 3 plays three rounds and 0 plays none; hiding the element ends the
        // count early.
        for (int i = 0; i < after.loopingCount && isOn && GetAnimCurvPlan(Situation::After); ++i)
            co_await StartRoutine(AfterRoutine(true));
    }
}

Routine SimpleAnim::AfterRoutine(bool oneRound) {
    if (AnimCurvPlan* plan = GetAnimCurvPlan(Situation::After)) plan->MakeAllAnimCurvDeltimePerone(0.f);
    // A counted loop is `loopingCount` rounds: this routine then ends once every curve has come
    // to its end. (Ending only when the element hides would make every count loop forever.)
    std::vector<bool> finished;
    for (;;) {
        AnimCurvPlan* plan = GetAnimCurvPlan(Situation::After);
        if (!plan) co_return;
        // Resized on each pass to match the plan's present number of curves; new entries start as
        // unfinished.
        finished.resize(plan->animCurvInfos.size(), false);
        const float step = engine::Time::smoothDeltaTime();
        for (size_t i = 0; i < plan->animCurvInfos.size(); ++i) {
            AnimCurvInfo& info = plan->animCurvInfos[i];
            // In a counted round a curve that is done rests at its end until the slowest one
            // arrives. In the endless loop nothing is skipped and a fast curve simply comes round
            // more often.
            if (oneRound && finished[i]) continue;
            info.deltimePerone += step * info.playSpeedPerone;
            UpdateThisAnimCurv(info, info.deltimePerone);
            // Each curve loops on its own, restarting exactly at 0.
            if (info.deltimePerone >= AnimCurvInfo::TotalAnimTime) {
                info.deltimePerone = 0.f;
                finished[i] = true;
            }
        }
        // Tested after the writes, so the pass in which the element was hidden is still drawn.
        if (!isOn) co_return;
        // all_of is true for an empty list, so a plan without curves ends a counted round in its
        // first pass; in the endless loop it waits frame by frame until the element is hidden.
        if (oneRound && std::all_of(finished.begin(), finished.end(), [](bool f) { return f; })) co_return;
        co_await engine::WaitForFrame{};
    }
}

// The targets are taken by value: this routine runs on over many frames, and a reference into the
// plan could go stale if the plans are baked or changed meanwhile.
Routine SimpleAnim::MakeSmoothAnimChangingPerformance(std::vector<StandardValue> standardValuesTo, float totalTime) {
    float current[kAnimCurvControlThingCount];
    // The starting values are read once, so each step is a straight blend from them: from alpha
    // 0.2 to 1, t = 0.5 gives 0.6.
    for (int c = 0; c < kAnimCurvControlThingCount; ++c) current[c] = GetNowStandardValue(static_cast<Control>(c));
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::smoothDeltaTime();
        // A totalTime of 0 jumps to the targets instead of dividing by zero.
        const float t = totalTime > 0.f ? std::clamp(elapsed / totalTime, 0.f, 1.f) : 1.f;
        for (int c = 0; c < kAnimCurvControlThingCount && c < static_cast<int>(standardValuesTo.size()); ++c)
            MakeAnimCurvTr(static_cast<Control>(c),
                           current[c] + (standardValuesTo[static_cast<size_t>(c)].standardValue - current[c]) * t);
        // Beyond totalTime t was already 1 in this pass, so the targets have been written exactly.
        if (elapsed > totalTime) co_return;
        co_await engine::WaitForFrame{};
    }
}

// ---- [properties] --------------------------------------------------------------------------------------

void SimpleAnim::GetThisUIDiskProperties() {
    // Looked up anew on each call, so components added or removed since the last one are noticed.
    // TargetGraphic uses these references, so this has to run before alpha is read or written.
    engine::GameObject* go = gameObject();
    tr = transform();
    img = go->GetComponent<engine::Image>();
    rawImg = go->GetComponent<engine::RawImage>();
    textMesh = go->GetComponent<engine::Text>();
    isContainTextmesh = textMesh.Get() != nullptr;
    isContainImage = img.Get() != nullptr;
    isContainRawImage = rawImg.Get() != nullptr;
}

// A single graphic carries the alpha: a Text comes before an Image and an Image before a RawImage.
// Null means the element has none.
engine::Graphic* SimpleAnim::TargetGraphic() const {
    if (engine::Text* t = textMesh.Get()) return t;
    if (engine::Image* i = img.Get()) return i;
    return rawImg.Get();
}

void SimpleAnim::MakeAnimCurvTr(Control control, float value) {
    engine::Transform* t = transform();
    auto* rect = dynamic_cast<engine::RectTransform*>(t);
    // The same test as in GetNowStandardValue. If the two chose different spaces, a value read
    // there and written back here would move the element.
    const bool plain = IsPlain() || !rect;
    switch (control) {
        // One curve drives x and y alike, with z fixed at 1.
        case Control::LocalScale: t->SetLocalScale({value, value, 1.f}); break;
        case Control::Alpha:
            // The red, green and blue of the graphic are kept; without a graphic an alpha curve
            // has no effect.
            if (engine::Graphic* g = TargetGraphic()) g->SetColor(StaticMethod::ModifiedAlpha(g->color(), value));
            break;
        // Only this axis is replaced, so curves for X, Y and Z can run side by side without
        // undoing each other.
        case Control::PositionX:
            if (plain)
                t->SetLocalPosition(StaticMethod::ModifiedX(t->localPosition(), value));
            else
                rect->SetAnchoredPosition(StaticMethod::ModifiedX(rect->anchoredPosition(), value));
            break;
        case Control::PositionY:
            if (plain)
                t->SetLocalPosition(StaticMethod::ModifiedY(t->localPosition(), value));
            else
                rect->SetAnchoredPosition(StaticMethod::ModifiedY(rect->anchoredPosition(), value));
            break;
        case Control::PositionZ:
            // A UI element lies in the canvas plane: its anchored position is written back as it is.
            if (plain)
                t->SetLocalPosition(StaticMethod::ModifiedZ(t->localPosition(), value));
            else
                rect->SetAnchoredPosition(rect->anchoredPosition());
            break;
    }
}

float SimpleAnim::GetNowStandardValue(Control control) const {
    engine::Transform* t = transform();
    auto* rect = dynamic_cast<engine::RectTransform*>(t);
    const bool plain = IsPlain() || !rect;
    switch (control) {
        // x stands for the whole scale, as x and y are written with the same value.
        case Control::LocalScale: return t->localScale().x;
        case Control::Alpha: {
            const engine::Graphic* g = TargetGraphic();
            // An element without a graphic counts as fully opaque, which gives the baking a
            // defined value.
            return g ? g->color().a : 1.f;
        }
        // A plain object is read where it is written, in its parent's space: read in world
        // space, a glide under a moved parent would first jump by the parent's offset.
        case Control::PositionX: return plain ? t->localPosition().x : rect->anchoredPosition().x;
        case Control::PositionY: return plain ? t->localPosition().y : rect->anchoredPosition().y;
        // Matches the write: a UI element's z is not animated, so it reads as 0.
        case Control::PositionZ: return plain ? t->localPosition().z : 0.f;
    }
    return 0.f;
}

// Each entry names its own control, so the order of the list does not matter here.
void SimpleAnim::InitializeTrByStandardValue(const std::vector<StandardValue>& values) {
    for (const StandardValue& v : values) MakeAnimCurvTr(v.controlThingEnums, v.standardValue);
}

void SimpleAnim::UpdateThisAnimCurv(const AnimCurvInfo& info, float time) {
    MakeAnimCurvTr(info.animCurv_controlThing, info.animCurv.Evaluate(time));
}

void SimpleAnim::UpdateAnimCurvPlan(const AnimCurvPlan& plan, float time) {
    // All curves are taken at the same time, without their speeds. This serves fixed poses;
    // PlayRoutine advances each curve by itself.
    for (const AnimCurvInfo& info : plan.animCurvInfos) UpdateThisAnimCurv(info, time);
}

engine::Button* SimpleAnim::ThisButton() const { return gameObject()->GetComponent<engine::Button>(); }
engine::EventTrigger* SimpleAnim::ThisEventTrigger() const { return gameObject()->GetComponent<engine::EventTrigger>(); }

void SimpleAnim::SetButtonAndEventTriggerRaycastActive(bool b) {
    // An element that is neither a button nor an event trigger keeps its raycastTarget, so a plain
    // picture is not turned into something that blocks touches.
    if (!IsContainButton() && !IsContainEventTrigger()) return;
    if (engine::Image* image = gameObject()->GetComponent<engine::Image>()) image->raycastTarget = b;
}

// ---- [designer] ----------------------------------------------------------------------------------------

void SimpleAnim::ReplaceAnimPlan(Situation from, Situation to, bool isReversedCopy) {
    const AnimCurvPlan* source = GetAnimCurvPlan(from);
    AnimCurvPlan* target = GetAnimCurvPlan(to);
    // Both plans have to exist already; a missing target is not created.
    if (!source || !target) {
        engine::Log::Warning("SimpleAnim ", transform()->Path(), ": ReplaceAnimPlan needs both an ", SituationName(from),
                             " and an ", SituationName(to), " plan");
        return;
    }
    // The copies are gathered aside and moved in at the end, so reading stays sound even when both
    // situations name the same plan.
    std::vector<AnimCurvInfo> copies;
    for (const AnimCurvInfo& info : source->animCurvInfos) {
        AnimCurvInfo copy;
        copy.animCurv_controlThing = info.animCurv_controlThing;
        copy.animCurv = info.CopiedAnimCurv(isReversedCopy);
        copy.playSpeedPerone = info.playSpeedPerone;
        copies.push_back(std::move(copy));
    }
    // Only the curves are replaced. Delays, loop settings and the baked values of the target stay,
    // so the plan has to be baked again before its start and end values match; Awake does this at
    // run time.
    target->animCurvInfos = std::move(copies);
}

void SimpleAnim::Visit(engine::Archive& a) {
    a.Field("animCurvPlans", animCurvPlans);
    // Stored with the element, but Awake sets both flags back to false.
    a.Field("isOn", isOn);
    a.Field("isAnimChanging", isAnimChanging);
}

ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SimpleAnim, "CopyAnimCurvPlanReversed",
                                      "Fills the Off plan with the On plan's curves, reversed",
                                      [](SimpleAnim& anim, engine::CommandContext&) {
                                          anim.CopyAnimCurvPlanReversed();
                                          return true;
                                      });
// Run as a command, this leaves the element standing in its shown pose, because the baking poses
// it and does not put it back.
ENGINE_REGISTER_COMMAND_FOR_COMPONENT(SimpleAnim, "SetEndStatusAndBake", "Bakes both poses of every curve plan",
                                      [](SimpleAnim& anim, engine::CommandContext&) {
                                          anim.SetEndStatusAndBake();
                                          return true;
                                      });
