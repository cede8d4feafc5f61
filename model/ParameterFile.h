#pragma once
// Parameter files (.prt): a parameter set saved as text, one line per defined
// slot, so a pack's settings can be kept and loaded again.
//
// Layout (UTF-8, lines ended by CR LF, fields separated by ","):
//   header: the column titles No., value, unit, minimum, maximum, name in the
//           current language;
//   then, for every defined slot in slot order: the number as "000", the value
//   "0.000", the unit text, minimum "0.000", maximum "0.000", the name.
// Reading uses only the number and the value of each line; the other fields
// serve the human reader.

#include "core/UPSDef.h"

#include <QList>
#include <QString>

class QIODevice;

// What a read of a parameter file stored, beside its error text.
struct RParameterLines
{
    QList<quint8> Numbers;   // the number of every line stored, in file order
    bool OutOfRange = false; // the read stopped at a value outside its range
    bool Malformed = false;  // the read stopped at a line that is no number and value
};

// Writes every defined slot of `set`, names in `language` (0 to 2; another
// index writes the simplified-Chinese names). Returns an empty text on
// success, else the error's message; an existing file is unchanged then.
QString WriteParameterFile(const RParameter &set, const QString &fileName, int language);

// Reads a parameter file into `set`: the first line is the header and is
// ignored; each further line stores its value into the slot of its number.
// Blank lines and lines whose number lies outside 0 to 254 are skipped.
// A value that its parameter's field in the controller's block cannot carry
// (model/ValueRange.h) is refused like a malformed line, so a file never
// loads a value that would be sent cut to its low bits.
// Returns an empty text when the whole file was read, else the error's
// message, naming the line; the values stored from the lines before it stay
// in `set`. `lines`, when given, tells which numbers were stored and why the
// read stopped.
QString ReadParameterFile(RParameter &set, const QString &fileName, RParameterLines *lines = nullptr);
// The same from an open device; `name` names it in messages.
QString ReadParameterData(RParameter &set, QIODevice &device, const QString &name, RParameterLines *lines = nullptr);
