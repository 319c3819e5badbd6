// RegisterBodyComponents(): makes the components of game/body (the sphere bodies: bake, spheres,
// the pool of thrown copies) and, first, those of the rooms it uses known to the content loader,
// copies and the tool by their type names. Idempotent; also run when the program loads.
#pragma once

void RegisterBodyComponents();
