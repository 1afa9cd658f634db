#ifndef DESCRIPTORS_H
#define DESCRIPTORS_H

// How many more descriptors the process may open under its current limit;
// -1 when the limit is unknown or unlimited.
int freeDescriptors();

#endif // DESCRIPTORS_H
