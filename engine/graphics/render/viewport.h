// Viewports and the letterbox rule, the orthographic 2D set-up, state push and pop,
// screen quads, cameras and projections, fog and the loading bar.
#pragma once

#include "engine/base/mathx.h"
#include "engine/graphics/render/flags.h"

struct Texture;

// The texture the current pass renders into, or null for the letterboxed screen.
extern Texture* currentTarget;

// Steps of the loading bar drawn so far; the bar is full at 18.
extern int loadingSteps;

struct Camera {
    float eye[3];
    float centre[3];
    float up[3];
    float shiftX, shiftY;
    float zNear, zFar;
    float fovY;
    float roll;
};

struct Viewport {
    int x, y, width, height;
};

// The viewport the rule gives for the current target (computed, not applied).
Viewport currentViewport();
void applyViewport(); // glViewport(currentViewport())

void setOrthoViewport();
void pushAllState();
void popAllState();
void drawScreenQuad();
Camera defaultCamera(float distance);
void applyCamera(const Camera& camera);
// A camera on a recorded path: the 60-degree perspective for the current viewport and a
// view whose rotation rows and translation are the path's four tables at fraction x.
void pathCamera(float x, const Splinept* postab, const Splinept* xtab, const Splinept* ytab, const Splinept* ztab,
                int32_t count);
void setPerspective(float fovY, float shiftX, float shiftY, float zNear, float zFar, float roll);
void setLinearFog(const float colour[4], float start, float end);
void drawLoadingStep();
