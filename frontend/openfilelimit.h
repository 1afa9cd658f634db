#ifndef OPENFILELIMIT_H
#define OPENFILELIMIT_H

// Raises the soft limit on open files to the hard one, so that a large
// cohort can keep all its files open at once where the system allows.
void raiseOpenFileLimit();

#endif // OPENFILELIMIT_H
