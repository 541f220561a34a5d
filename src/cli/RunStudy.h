#pragma once
// A study in the batch runner: every point of the share asked for (all of them without
// --shard), each a fresh patient from the file (read once, before anything runs) with the
// --set edits and then the point's values, run on --jobs threads; one row per point on
// standard output, in point order.
// A run until settled without --sweep is a study of one point.

#include "CliOptions.h"
#include "study/BatchRun.h"

// The exit status of the study (ExitStatus.h). A signal given to stop (SIGTERM, SIGINT)
// ends it as it ends a run: the points in hand stop within a moment and are dropped whole
// (a study of one point keeps its whole cycles, its value files and its save, as a run
// does), no point starts after it, every finished point's row is written and one line
// says what was stopped.
int RunStudy(const CliOptions& options, BatchStop& stop);
