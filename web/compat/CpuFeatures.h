// Included before every source of the WebAssembly build: it has no processor to ask for
// x86 features, so every question about one answers no and the core takes its plain path.
#pragma once

#define __builtin_cpu_init() ((void)0)
#define __builtin_cpu_supports(feature) 0
