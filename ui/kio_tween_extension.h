// The two shortcuts the coin pop uses: find (or add) the scale or colour driver of an
// object and start it. An object has at most one driver of each kind this way, so a new
// tween replaces what that driver was running; the completion is cleared, so attach one
// with OnComplete after the call:
//
//     KioTweenExtension::KioTweenDoFade(*image, 0.0f, 0.3f).OnComplete([this] { Hide(); });
#pragma once

#include <glm/glm.hpp>

namespace ss {

class Image;
class KioTweenDriverBase;
class Transform;

namespace KioTweenExtension {

KioTweenDriverBase& KioTweenDoScale(Transform& originTrans, glm::vec3 target, float duration);
KioTweenDriverBase& KioTweenDoFade(Image& originTrans, float target, float duration);

}  // namespace KioTweenExtension

}  // namespace ss
