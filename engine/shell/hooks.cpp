// The hook record itself; empty until start-up fills it.
#include "engine/shell/hooks.h"

EngineHooks plixHooks = {nullptr, nullptr, nullptr};
