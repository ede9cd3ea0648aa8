// The `physics` script module: rigid-body worlds, bodies, fixtures and shapes in pixels, with collision
// categories and script callbacks for contacts.
#pragma once

struct lua_State;

// Registers the module table `physics` (also a global) with its eight object types; returns the table.
int luaopen_physics(lua_State* L);
