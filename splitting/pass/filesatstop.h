#ifndef FILESATSTOP_H
#define FILESATSTOP_H

#include <QtGlobal>

// Where a stop left the files, in the plan's order: the first `complete`
// hold every data line, the next `partial` the first `partialLines`, the
// last `empty` none. Counted once, so that every telling of a stop agrees.
struct FilesAtStop
{
    int complete = 0;
    int partial = 0;
    qint64 partialLines = 0;
    int empty = 0;

    // A stop while `cut` files after the first `complete` were being
    // written, `lines` data lines into their pass: files the stop left at
    // their first line (a stop at a pass boundary) hold none, as those of
    // the passes not reached.
    static FilesAtStop at(int complete, int cut, qint64 lines, int fileCount)
    {
        if (lines == 0)
            return {complete, 0, 0, fileCount - complete};
        return {complete, cut, lines, fileCount - complete - cut};
    }
    static FilesAtStop allComplete(int fileCount) { return {fileCount, 0, 0, 0}; }
};

#endif // FILESATSTOP_H
