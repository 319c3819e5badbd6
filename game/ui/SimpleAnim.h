// SimpleAnim: the game's tween engine for one UI element (text, image, raw image) or plain
// object. It carries up to three curve plans: On (coming into view), Off (leaving it) and
// After (an idle loop while shown); each plan drives scale, alpha and X / Y / Z position by
// curves over normalized time. The object itself stays active; only those properties change.
//
//   StaticMethod::CustomSetActive(button, true);   // every show and hide goes through here
//   anim->SetAnim(false, /*useSmooth*/ true);       // glide to the Off start pose, then play Off
//
// Life: at creation both poses of every plan are baked (SetEndStatusAndBake) and the element is
// posed hidden (SetStartStatus); an element with only an After plan starts it before its first
// frame. SetAnim starts a play routine on this component: raycast off, the plan's start pose,
// its delay, the curves frame by frame on smoothed frame time, then raycast back to the
// requested state and, when shown, the After loop. While hidden or animating, the object's
// button or event trigger does not take touches (its image stops being a raycast target).
//
// Which property lands where: scale is (v, v, 1); alpha goes to the graphic (the text, else the
// image, else the raw image) and does nothing on a plain object; X / Y are the anchored position
// of a UI element and the local position of a plain object; Z moves plain objects only.
//
// Bad content is reported with the object's path and the plan: a curve without keys is dropped
// at creation (that property is simply not animated), a plan missing for a pose is logged.
//
// Sections of the source: [lifecycle] [posing and baking] [play] [properties] [designer]
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/ui/AnimCurvPlan.h"
#include "game/util/ShowHideAnimation.h"

namespace engine {
class Button;
class EventTrigger;
class Graphic;
class Image;
class RawImage;
class Text;
class Transform;
}  // namespace engine

class SimpleAnim : public engine::Component, public ShowHideAnimation {
    ENGINE_COMPONENT(SimpleAnim)
public:
    static constexpr float kSmoothChangeTime = 0.15f;

    // CustomSetActive: one element, after a panel's SimpleAnimParent.
    int ShowHideRank() const override { return 1; }
    void PlayShowHide(bool b) override { SetAnim(b, false); }

    // Refreshed from the object's components by GetThisUIDiskProperties.
    engine::Ref<engine::Transform> tr;
    engine::Ref<engine::Image> img;
    engine::Ref<engine::RawImage> rawImg;
    engine::Ref<engine::Text> textMesh;
    bool isContainTextmesh = false;
    bool isContainImage = false;
    bool isContainRawImage = false;

    std::vector<AnimCurvPlan> animCurvPlans;  // authored
    engine::RoutineHandle nowAnimRoutine;
    bool isOn = false;            // the last requested state
    bool isAnimChanging = false;  // a play routine is between its start and its completion

    // Requests showing (isOn) or hiding. A repeated request does nothing, except on an
    // only-On element, which replays every time. On an object that is not active in the
    // hierarchy the running animation stops and nothing else happens.
    void SetAnim(bool isOn, bool useSmooth);

    // Poses without animating: hidden (Off at 1; On at 0 for an only-On element, After at 0 for
    // an only-After one), raycast off; shown (Off at 0; On / After at 1), raycast on; halfway.
    void SetStartStatus();
    void SetEndStatus();
    void SetMiddletatus();
    // Bakes both standard value lists of every plan from the shown pose.
    void SetEndStatusAndBake();
    // Writes every curve of the situation's plan at `timeValue` (1 or 0 for the bool form).
    void PreviewAnimStart(AnimCurv_SituationEnum situation, float timeValue);
    void PreviewAnimStart(AnimCurv_SituationEnum situation, bool useEndValue);

    AnimCurvPlan* GetAnimCurvPlan(AnimCurv_SituationEnum situation);
    bool IsContainSituationEnum(AnimCurv_SituationEnum situation) const;
    bool IsOnlyOnAnim() const;
    bool IsOnlyAfterAnim() const;

    engine::Button* ThisButton() const;
    engine::EventTrigger* ThisEventTrigger() const;
    bool IsContainButton() const { return ThisButton() != nullptr; }
    bool IsContainEventTrigger() const { return ThisEventTrigger() != nullptr; }
    // With a button or an event trigger on the object, its image takes pointer hits when b.
    void SetButtonAndEventTriggerRaycastActive(bool b);

    // Designer commands: fill `to`'s curves with copies of `from`'s (reversed: mirrored values).
    void ReplaceAnimPlan(AnimCurv_SituationEnum from, AnimCurv_SituationEnum to, bool isReversedCopy);
    void CopyAnimCurvPlanReversed() { ReplaceAnimPlan(AnimCurv_SituationEnum::On, AnimCurv_SituationEnum::Off, true); }

    void MakeAnimCurvTr(AnimCurv_ControlThingEnum control, float value);
    float GetNowStandardValue(AnimCurv_ControlThingEnum control) const;
    void InitializeTrByStandardValue(const std::vector<StandardValue>& values);
    void UpdateThisAnimCurv(const AnimCurvInfo& info, float time);
    void UpdateAnimCurvPlan(const AnimCurvPlan& plan, float time);
    void GetThisUIDiskProperties();

    // Glides every property from its current value to `standardValuesTo` over totalTime.
    engine::Routine MakeSmoothAnimChangingPerformance(std::vector<StandardValue> standardValuesTo, float totalTime);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine PlayRoutine(bool on, bool useSmooth);
    // The idle loop; `oneRound` for a counted loop (every curve once), else until hidden.
    engine::Routine AfterRoutine(bool oneRound);
    int PlanIndex(AnimCurv_SituationEnum situation) const;
    // Drops curves without keys (they would pin their property at 0), naming each.
    void ValidatePlans();
    engine::Graphic* TargetGraphic() const;
    bool IsPlain() const { return !isContainTextmesh && !isContainImage && !isContainRawImage; }
};
