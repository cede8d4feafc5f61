#pragma once
// TStateInfo: the process-wide list of named state codes. Nothing adds to it
// yet; it exists so that state names can be looked up in one place later.

#include "core/UPSDef.h"

#include <QList>

class TStateInfo
{
public:
    const QList<RStateKind> &Items() const { return States; }
    qsizetype Count() const { return States.size(); }
    void Add(const RStateKind &state);
    void Clear();

private:
    QList<RStateKind> States;
};
