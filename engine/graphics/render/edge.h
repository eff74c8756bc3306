// The edge pass the scenes share: the frame is copied into a source texture and redrawn
// through the edge program as a grey outline, into the target's viewport. Also the two
// programs it runs and their parameter handles, loaded once by the asset loader.
#pragma once

#include "platform/shader/shader_runtime.h"

struct Texture;

extern ShaderProgram* vertexProgram;
extern ShaderProgram* edgeProgram;

// vertexProgram's parameters.
extern ShaderParameter* modelViewParam;
extern ShaderParameter* modelViewProjParam;
extern ShaderParameter* textureMatrixParam;
// edgeProgram's parameters.
extern ShaderParameter* colortexParam;
extern ShaderParameter* radiusxParam;
extern ShaderParameter* radiusyParam;
extern ShaderParameter* biasParam;
extern ShaderParameter* scaleParam;
extern ShaderParameter* cthruParam;

// Loads vertexProgram and edgeProgram from their texts and looks up their parameters.
void loadEdgePrograms();

// Binds the two programs for a draw with source as the edge program's texture, in the
// order the runtime reads its state (matrices first, as they are at this moment).
void bindEdgePrograms(const Texture* source, float bias, float scale, float cthru);
// Undoes bindEdgePrograms: texture, fragment stage, vertex stage.
void unbindEdgePrograms();

// Copies the frame into source, clears the colour buffer and draws source through the
// edge program into target's viewport (null: the letterboxed screen). The projection and
// modelview matrices are as before afterwards; currentTarget is target.
void edgePass(const Texture* source, Texture* target, float bias, float scale, float cthru);
