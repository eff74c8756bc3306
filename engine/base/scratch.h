// The scratch arena: one 32 MiB static block with a single top pointer and strict stack
// discipline. Take a mark with tempmalloc(0), allocate, release with tmpfree(mark).
#pragma once

#include <cstdint>

inline constexpr uint32_t kScratchSize = 33554432;

void* tempmalloc(uint32_t size);
void tmpfree(void* mark);
