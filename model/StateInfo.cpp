/*
 * Keeps an ordered list of state kinds, which Add appends to and Clear empties.
 */
#include "model/StateInfo.h"

void TStateInfo::Add(const RStateKind &state)
{
    States.append(state);
}

void TStateInfo::Clear()
{
    States.clear();
}
