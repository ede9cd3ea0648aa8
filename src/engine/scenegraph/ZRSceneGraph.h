// The `scenegraph` script module: scenes, spaces and nodes, ports reached by name, attribute nodes owned by the
// scripts, and connections between ports.
#pragma once

struct lua_State;

// Builds the six registry metatables and the global table `scenegraph`; returns no values.
int luaopen_scenegraph(lua_State* L);
