/*
 * Chains one add per component type onto the single global ClassRegistry; a component left out of
 * this chain is not registered here, and each type listed needs its header included above.
 */
#include "engine/render/render_classes.h"

#include "engine/core/component.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_lines.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/polygon_piece_renderer.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace bb {

void registerRenderClasses() {
  ClassRegistry::global()
      .add<Camera>()
      .add<SpriteRenderer>()
      .add<SpriteMask>()
      .add<PolygonPieceRenderer>()
      .add<LineRenderer>()
      .add<MeshLines>()
      .add<ParticleEmitter>()
      .add<Animator>();
}

}  // namespace bb
