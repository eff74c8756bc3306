// The RenderFlags vocabulary: one 32-bit word per draw call holding render-state bits
// (RF_), texture-mode bits (TF_) and mesh-build bits (MF_). Each consumer ANDs the word
// with its group's mask first. Scene code passes literal numbers, so the values are fixed.
#pragma once

#include <cstdint>

using RenderFlags = uint32_t;

inline constexpr RenderFlags TF_NEAREST = 0x00000001;
inline constexpr RenderFlags TF_CLAMP = 0x00000002;
inline constexpr RenderFlags TF_SPHERE_MAP = 0x00000004;
inline constexpr RenderFlags TF_EYE_LINEAR = 0x00000008;
inline constexpr RenderFlags TF_OBJECT_LINEAR = 0x00000010;
inline constexpr RenderFlags TF_NO_MIPMAP = 0x00000020;
inline constexpr RenderFlags RF_NO_CULL = 0x00000040;
inline constexpr RenderFlags RF_CULL_FRONT = 0x00000080;
inline constexpr RenderFlags RF_NO_DEPTH_TEST = 0x00000100;
inline constexpr RenderFlags RF_NO_DEPTH_WRITE = 0x00000200;
inline constexpr RenderFlags RF_BLEND_ADD = 0x00000400;
inline constexpr RenderFlags RF_BLEND_MUL_INV = 0x00000800;
inline constexpr RenderFlags RF_BLEND_MUL = 0x00001000;
inline constexpr RenderFlags RF_BLEND_ALPHA = 0x00002000;
inline constexpr RenderFlags RF_FLAT = 0x00008000;
inline constexpr RenderFlags RF_BLEND_SCREEN = 0x00040000;
inline constexpr RenderFlags RF_BLEND_INVERT = 0x00080000;
inline constexpr RenderFlags RF_STENCIL_DEC = 0x00200000;
inline constexpr RenderFlags MF_SEAM_FIX = 0x00800000;
inline constexpr RenderFlags MF_NORMAL_COLOURS = 0x01000000;
inline constexpr RenderFlags MF_NORMAL_TEXCOORDS = 0x02000000;
inline constexpr RenderFlags TF_MIPMAP_ALT = 0x04000000;
inline constexpr RenderFlags TF_CUBE_MAP = 0x08000000;
inline constexpr RenderFlags RF_BLEND_EXCLUDE = 0x10000000;
inline constexpr RenderFlags RF_BLEND_DST_ALPHA = 0x20000000;
inline constexpr RenderFlags RF_BLEND_INV_DST_ALPHA = 0x40000000;

inline constexpr RenderFlags RENDER_STATE_MASK = 0x702CBFC0;
inline constexpr RenderFlags TEXTURE_MODE_MASK = 0x0C00003F;
inline constexpr RenderFlags TEXTURE_CREATE_MASK = 0x08000020;
inline constexpr RenderFlags MESH_BUILD_MASK = 0x03808000;

void applyRenderFlags(RenderFlags flags);
void disableTextureUnits();
void disableClientArrays();
// Coordinate generation off for S, T, R and Q on the active unit.
void disableTexGen();
