/*
 * Fills gaps among descriptors 0 to 2 in rising order, because open takes the lowest free number.
 */
#include "processsetup.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void prepareProcessForSplitting()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}
