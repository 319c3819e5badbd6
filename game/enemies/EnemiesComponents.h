// RegisterEnemiesComponents(): makes the components of game/enemies (the enemy humans) and,
// first, those of the rooms it uses known to the content loader, copies and the tool by their
// type names. Idempotent. Called by the rooms above; also run when the program loads, for the
// tool, which links the rooms whole and never calls into them.
#pragma once

void RegisterEnemiesComponents();
