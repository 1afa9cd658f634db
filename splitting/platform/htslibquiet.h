#ifndef HTSLIBQUIET_H
#define HTSLIBQUIET_H

// Turns htslib's own messages off for the process, the first time it is
// called: they would mix with the run's on stderr, and what htslib refuses
// is the run's to report, once, in its own words. Every stage that calls
// htslib calls this first, so a test that drives one stage alone gets the
// same quiet htslib as a run.
void silenceHtslib();

#endif // HTSLIBQUIET_H
