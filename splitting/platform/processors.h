#ifndef PROCESSORS_H
#define PROCESSORS_H

// How many processors this process may run on (its affinity mask), at least 1.
int usableProcessors();

#endif // PROCESSORS_H
