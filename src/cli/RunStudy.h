#pragma once
// A study in the batch runner: every point of the share asked for (all of them without
// --shard), each a fresh patient from the file (read once, before anything runs) with the
// --set edits and then the point's values, run on --jobs threads; one row per point on
// standard output, in point order.
// A run until settled without --sweep is a study of one point.

#include "CliOptions.h"

// The exit status of the study (ExitStatus.h).
int RunStudy(const CliOptions& options);
