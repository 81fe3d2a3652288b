// The log lives in core (everything logs); this name stays for the code that includes it from here.
#pragma once

#include "engine/core/log.h"
