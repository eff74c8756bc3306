// The hook record itself; empty until start-up fills it.
#include "engine/base/hooks.h"

EngineHooks plixHooks = {nullptr, nullptr, nullptr};
