#pragma once
// A run of fixed length in the batch runner: the patient from its file (or the default
// one) with the --set edits, run for --cycles, one report line per completed cycle on
// standard output, with its value files (--record) and its save (--save).

#include "CliOptions.h"
#include "study/BatchRun.h"

// The exit status of the run (ExitStatus.h). A signal given to stop (SIGTERM, SIGINT)
// ends it between two cycles' appends of its value files and outside its save: it keeps
// its report, its whole cycles and its save, and one line says how far it came.
int RunAlone(const CliOptions& options, BatchStop& stop);
