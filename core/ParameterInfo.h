#pragma once
// TParameterInfo: the catalogue of the controller's configurable parameters
// (names in three languages, unit, display, grid row, limits) and the value
// operations on a parameter set. Lookups take the set to search as an
// argument; the catalogue supplies only its entries and the formatting.
//
// A program holds one catalogue (the window: the process-wide ParameterInfo;
// the command-line tool: its session's) and hands it to the device model,
// which takes its fresh sets from it. Built once by the constructor and never
// changed afterwards, it may be read from any thread.

#include "core/UPSDef.h"

#include <QString>

#include <array>

class TParameterInfo
{
public:
    static constexpr int EntryCount = 94;

    TParameterInfo();

    // Makes `set` a fresh set for the pack: every catalogue slot copied, every
    // value 0.
    void InitParameter(quint8 pack, RParameter &set) const;
    const std::array<RParameterKind, ParameterSlots> &Catalogue() const { return Kinds; }

    // ---- lookups: by Number, through FindKind; 0 or empty when no slot has it ----
    // Copy of the first slot whose Number equals `number`, else a cleared slot.
    static RParameterKind FindKind(quint8 number, const RParameter &set);
    // Name in language 0 (simplified), 1 (English) or 2 (traditional).
    static QString GetName(quint8 number, int language, const RParameter &set);
    // The value rounded to a whole number, halves away from zero, saturated to 32 bits.
    static qint32 GetIntValue(quint8 number, const RParameter &set);
    static Decimal4 GetValue(quint8 number, const RParameter &set);
    // True when the value is above 0.
    static bool IsSwitchOn(quint8 number, const RParameter &set);
    // True for a slot without an entry, else when Minimum <= Value <= Maximum.
    static bool IsInRange(const RParameterKind &kind);

    // ---- setters: write Items[number] directly; number 255 has no slot and
    // changes nothing ----
    static void SetIntValue(quint8 number, qint64 value, RParameter &set);
    static void SetValue(quint8 number, RParameter &set, Decimal4 value);
    static void SetSwitch(quint8 number, bool on, RParameter &set);

    // Display text: kind 0 with "0", kind 1 with 0 to 3 decimals; empty for
    // switches, other kinds and other decimals.
    static QString FormatValue(quint8 displayKind, quint8 decimals, Decimal4 value);

private:
    // Names by language index: simplified, English, traditional.
    using Names = std::array<QStringView, LanguageCount>;

    void BuildCatalogue();
    RParameterKind &BeginKind(quint8 number, const Names &names);
    void AddIntegerKind(quint8 number, const Names &names, quint8 unit, qint8 grid, bool limited, qint64 defaultValue,
                        qint64 minimum, qint64 maximum);
    void AddDecimalKind(quint8 number, const Names &names, quint8 unit, quint8 decimals, bool limited,
                        Decimal4 defaultValue, Decimal4 minimum, Decimal4 maximum);
    void AddSwitchKind(quint8 number, const Names &names, bool on);

    std::array<RParameterKind, ParameterSlots> Kinds;
};
