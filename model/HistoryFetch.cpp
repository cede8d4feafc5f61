/*
 * Updates step and failure counters from each fetch result: an answer moves on and clears the
 * counts, while a failure asks again and can end the download.
 */
#include "model/HistoryFetch.h"

bool THistoryFetch::Take(quint8 result)
{
    Last = result;
    if (result != 0) {
        Step = StepRepeat;
        ++RetryCount;
        ++FailuresInRow;
        if (result == NoResponse)
            ++Missing; // other failures neither count nor reset the missing answers
        if (Missing >= MissingAnswerLimit || FailuresInRow >= FailureLimit)
            FailedEnd = true;
        return false;
    }
    Step = StepNext;
    Missing = 0;
    FailuresInRow = 0;
    return EndFlag == 0;
}
