/*
 * Keeps records in a bounded deque and numbers them by sequence: FirstSeq is the front record's
 * number, so a walk's cursor keeps naming the same record while old ones drop off.
 */
#include "sim/SimHistory.h"

void TSimHistory::Add(RSimRecord record)
{
    Records.push_back(std::move(record));
    while (int(Records.size()) > Capacity && !Records.empty()) {
        Records.pop_front();
        ++FirstSeq;
    }
}

void TSimHistory::Clear()
{
    // Moving FirstSeq past the cleared records keeps an old cursor from landing on new ones.
    FirstSeq += Records.size();
    Records.clear();
    Active = false;
}

const RSimRecord *TSimHistory::AtCursor()
{
    // Records dropped while the walk was under way are skipped.
    if (Cursor < FirstSeq)
        Cursor = FirstSeq;
    const quint64 index = Cursor - FirstSeq;
    if (index >= Records.size()) {
        Active = false;
        return nullptr;
    }
    return &Records[std::size_t(index)];
}

std::optional<RSimRecord> TSimHistory::Step(quint8 step)
{
    switch (step) {
    case SimStep::Start:
        Active = true;
        Cursor = FirstSeq;
        break;
    case SimStep::Next:
        if (Active)
            ++Cursor;
        break;
    case SimStep::Repeat: break;
    // Any unknown step byte ends the walk, like Stop.
    default: Active = false; break;
    }
    if (!Active)
        return std::nullopt;
    const RSimRecord *r = AtCursor();
    return r ? std::optional<RSimRecord>(*r) : std::nullopt;
}
