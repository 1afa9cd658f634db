#ifndef HELPTEXT_H
#define HELPTEXT_H

// What ostrel-split says of itself: the usage line, which also follows every
// refusal, and the --help text.
extern const char usageLine[];
extern const char helpText[];

#endif // HELPTEXT_H
