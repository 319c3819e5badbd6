// IRewardedVideoReceiver: the game's side of a watched rewarded video. The game's ad manager
// implements it (as a scene component); the ads provider's success handler finds it in the
// scene and calls OnVideoSuccess() right after raising its VideoSuccessEvent. That call is the
// only way a reward reaches the game.
#pragma once

namespace Vexolin::HyperCasual {

class IRewardedVideoReceiver {
public:
    virtual ~IRewardedVideoReceiver() = default;
    virtual void OnVideoSuccess() = 0;
};

}  // namespace Vexolin::HyperCasual
