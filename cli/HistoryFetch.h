#pragma once
// The step rules of a stored-record download, as the record pages follow
// them: start with step 0; after an answer ask for the next record (step 1);
// after a failure ask for the same one again (step 2), without limit, except
// that three missing answers in a row end the download. The end flag and
// the status byte travel back to the controller with every request.

#include <QtGlobal>

class THistoryFetch
{
public:
    static constexpr quint8 StepFirst = 0;
    static constexpr quint8 StepNext = 1;
    static constexpr quint8 StepRepeat = 2;
    static constexpr quint8 StepStop = 3;
    static constexpr int MissingAnswerLimit = 3;

    // In-out values of the fetch command.
    quint8 Step = StepFirst;
    quint8 EndFlag = 0;
    quint8 Status = 0;

    // Takes the result code of a fetch whose end flag and status the
    // command has updated. True when the record it delivered is to be kept:
    // an answer without the end flag.
    bool Take(quint8 result);

    // The controller reported the end, or it stopped answering.
    bool Done() const { return EndFlag != 0; }
    bool EndedWithoutAnswer() const { return NoAnswerEnd; }
    int MissingAnswers() const { return Missing; }
    int Retries() const { return RetryCount; }

private:
    int Missing = 0;
    int RetryCount = 0;
    bool NoAnswerEnd = false;
};
