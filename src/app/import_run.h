// The command-line import: a progress line on the terminal, the outcome in words, one JSON line on stdout.
#pragma once

#include "app/app_options.h"

// Exit code: k_exit_ok imported, k_exit_already_imported (the JSON line names that song), k_exit_failed nothing
// added.
int run_import(const AppOptions& options);

// --remove-song: the outcome in words, one JSON line on stdout. Exit code: k_exit_ok removed, k_exit_failed when
// the list cannot be rewritten (nothing removed).
int run_remove(const AppOptions& options);
