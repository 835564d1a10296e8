#include "level/register_game_components.h"

#include "combat/gun_controller.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "pool/pool_label.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"

namespace ss {

void RegisterGameComponents(ComponentTypes& types) {
    types.Register<GunController>("GunController");
    types.Register<Solider>("Solider");
    types.Register<SolidersManager>("SolidersManager");
    types.Register<SolidersParent>("SolidersParent");

    types.Register<ObjectPoolManager>("ObjectPoolManager");
    types.Register<ObjectPool>("ObjectPool");
    types.Register<PoolLabel>("PoolLabel");
}

}  // namespace ss
