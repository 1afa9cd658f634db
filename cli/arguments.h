#ifndef ARGUMENTS_H
#define ARGUMENTS_H

// ostrel-split's command line: what it takes, and why it refuses what it does
// not.

#include "options.h"

enum class Parse { Run, Help, Version, Refused };

Parse parseArguments(int argc, char **argv, Options &options);

#endif // ARGUMENTS_H
