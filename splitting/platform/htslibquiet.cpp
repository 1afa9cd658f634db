/*
 * Sets htslib's log level once, even when threads race here.
 */
#include "htslibquiet.h"

#include <htslib/hts_log.h>

#include <mutex>

void silenceHtslib()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] { hts_set_log_level(HTS_LOG_OFF); });
}
