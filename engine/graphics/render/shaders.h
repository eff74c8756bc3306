// The shader programs: the runtime's start-up with its profile choice, and the loaders
// for vertex and fragment programs. Programs are created once at load time and never
// freed; every failure here is fatal.
#pragma once

#include "platform/shader/shader_runtime.h"

extern ShaderContext* cgContext;
extern ShaderProfile vertexProfile;
extern ShaderProfile fragmentProfile;

// The two program texts the demo compiles at start-up.
extern const char* const vertexProgramSource;
extern const char* const edgeProgramSource;

// Checks the program extensions, picks the profiles and creates cgContext.
void plixInitShaders();

// Compiles source when given, else the file; fatal on any error. Returns the loaded program.
ShaderProgram* plixLoadVS(const char* source, const char* fileName);
ShaderProgram* plixLoadPS(const char* source, const char* fileName);
