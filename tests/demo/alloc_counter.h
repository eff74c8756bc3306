// Counts the C++ allocations a stretch of code makes: every plain and nothrow form of new
// and delete is replaced (in alloc_counter.cpp, compiled into the suites that use it), so
// that they all pair malloc with free and the sanitizers see matched pairs.
#pragma once

void startCountingAllocations();
// The number of allocations since startCountingAllocations.
int stopCountingAllocations();
