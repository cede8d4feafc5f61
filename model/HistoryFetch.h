#pragma once
// The step rules of a stored-record download, shared by the record pages and
// the command-line tool: start with step 0; after an answer ask for the next
// record (step 1); after a failure ask for the same one again (step 2). The
// end flag and the status byte travel back to the controller with every
// request.
//
// The download ends
//   - complete, when the controller reports that no record is left;
//   - failed, at the third missing answer (0xAF) in a row, or at the tenth
//     failure of any kind in a row (a controller that answers every request
//     with an error would otherwise be asked for ever). The last failure's
//     code tells why; the records read until then stay valid.
// Retries are paced: a caller waits RetryPauseMs before repeating a request
// (the record pages' tick).

#include <QtGlobal>

class THistoryFetch
{
public:
    static constexpr quint8 StepFirst = 0;
    static constexpr quint8 StepNext = 1;
    static constexpr quint8 StepRepeat = 2;
    static constexpr quint8 StepStop = 3;
    static constexpr int MissingAnswerLimit = 3;
    static constexpr int FailureLimit = 10;
    static constexpr int RetryPauseMs = 500;

    // In-out values of the fetch command.
    quint8 Step = StepFirst;
    quint8 EndFlag = 0;
    quint8 Status = 0;

    // Takes the result code of a fetch whose end flag and status the
    // command has updated. True when the record it delivered is to be kept:
    // an answer without the end flag.
    bool Take(quint8 result);

    // The download is over, either way.
    bool Done() const { return EndFlag != 0 || FailedEnd; }
    // The controller reported that no record is left.
    bool Complete() const { return EndFlag != 0 && !FailedEnd; }
    // It ended on failures; LastResult() is the last failure's code.
    bool Failed() const { return FailedEnd; }
    bool EndedWithoutAnswer() const { return FailedEnd && Last == NoResponse; }
    quint8 LastResult() const { return Last; }
    int MissingAnswers() const { return Missing; }
    int Failures() const { return FailuresInRow; }
    int Retries() const { return RetryCount; }

private:
    static constexpr quint8 NoResponse = 0xAF;

    int Missing = 0;
    int FailuresInRow = 0;
    int RetryCount = 0;
    quint8 Last = 0;
    bool FailedEnd = false;
};
