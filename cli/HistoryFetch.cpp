/*
 * Takes the result of each record fetch and sets the next step, counting retries and consecutive
 * missing answers.
 */
#include "cli/HistoryFetch.h"

#include "link/DevOper.h"

bool THistoryFetch::Take(quint8 result)
{
    if (result != ResultCode::Success) {
        Step = StepRepeat;
        ++RetryCount;
        // Only NoResponse counts toward the limit, and only a success resets the count. Any other
        // failure neither counts nor resets it.
        if (result == ResultCode::NoResponse && ++Missing >= MissingAnswerLimit) {
            EndFlag = 1;
            NoAnswerEnd = true;
        }
        return false;
    }
    Step = StepNext;
    Missing = 0;
    return EndFlag == 0;
}
