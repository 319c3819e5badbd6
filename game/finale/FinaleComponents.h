// RegisterFinaleComponents(): makes the components of game/finale (the town, its houses, the multiplier row) and, first, those of the rooms it uses known to the
// content loader, copies and the tool by their type names. Idempotent. Called by whoever loads
// game content (the program's GameSession, the tests' scenes); also run when the program loads,
// for the tool, which links the rooms whole and never calls into them.
#pragma once

void RegisterFinaleComponents();
