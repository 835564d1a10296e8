// Must not compile for game-side targets: Bullet is the engine's private back end.
#include <btBulletDynamicsCommon.h>
