#ifndef PROCESSSETUP_H
#define PROCESSSETUP_H

// Makes the process safe to split in, before anything else runs: descriptors
// 0, 1 and 2 open (on /dev/null where they were closed), so no output file
// takes their numbers and catches messages meant for them; and SIGXFSZ
// ignored, so a file-size limit makes a write fail with EFBIG, which the run
// reports, instead of killing the process mid-file.
void prepareProcessForSplitting();

#endif // PROCESSSETUP_H
