// RegisterGameComponents(): makes every game component known to the content loader, copies and
// the tool by its type name. Call once before loading a game scene or template (GameSession
// and stampede-tool do). Registering from a called function, not from static initialisers, keeps
// the registrations from being dropped with unreferenced object files of the static library.
#pragma once

void RegisterGameComponents();
