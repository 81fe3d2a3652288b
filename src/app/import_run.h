// The command-line import: a progress line on the terminal, the outcome in words, one JSON line on stdout.
#pragma once

#include "app/app_options.h"

// Exit code: 0 imported, 2 already imported (the JSON line names that song), 1 nothing added.
int run_import(const AppOptions& options);
