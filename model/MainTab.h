#pragma once
// EMainTab: the main window's tabs, in the order they are shown.

#include <QtGlobal>

enum class EMainTab : quint8 {
    LiveMonitor,     // one pack's live values
    ParallelMonitor, // every pack side by side, with the rack summary
    RealTimeData,    // the real-time log pages, one per pack
    Trends,
    Parameters,
    SystemConfig,
    DataRecords,  // stored data records
    AlarmRecords, // stored alarm records
};

constexpr int MainTabCount = 8;

// The tab's index in the tab bar.
constexpr int TabIndex(EMainTab tab) { return int(tab); }

// The first tab whose page sends its own commands (parameters); the live tabs
// before it (monitor, parallel monitor, log, trends) keep polling. From this
// tab on the pages act on one pack and are hidden while several are polled.
constexpr EMainTab FirstOnDemandPage = EMainTab::Parameters;
