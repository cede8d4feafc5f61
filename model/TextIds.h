#pragma once
// Numbers of every text the program looks up through TTextOper, in one place:
// pages use the named constants, and the completeness test checks that every
// number of AllLanguageTextIds has a text in each language. A new caption
// gets its constant here, its entry in the list, and a line in each of the
// three data files platform/texts/*.txt.

#include <QtGlobal>

#include <array>

namespace TextId {

// Language buttons of the main window.
constexpr quint16 LanguageChinese = 257;
constexpr quint16 LanguageEnglish = 258;
// Parameter page: balance mode choices for the values 0 to 3 (BalanceMode0 + value).
constexpr quint16 BalanceMode0 = 272;
constexpr quint16 BalanceMode1 = 273;
constexpr quint16 BalanceMode2 = 274;
constexpr quint16 BalanceMode3 = 275;
// Program identity texts (RSoftInfo Text515 to Text517).
constexpr quint16 SoftInfoText515 = 515;
constexpr quint16 SoftInfoText516 = 516;
constexpr quint16 SoftInfoText517 = 517;

// Message boxes and buttons.
constexpr quint16 MessageCaption = 13568; // caption of every message box
constexpr quint16 ButtonOk = 13569;
constexpr quint16 ButtonCancel = 13570;
constexpr quint16 PortNotOpen = 13571;
constexpr quint16 OperationSucceeded = 13572;
constexpr quint16 ButtonReadRecords = 13573;
constexpr quint16 ButtonStop = 13574;
constexpr quint16 ButtonExport = 13575;
constexpr quint16 ReadingFinished = 13576;
constexpr quint16 ButtonRead = 13577;
constexpr quint16 ButtonWrite = 13578;
constexpr quint16 ButtonDeleteData = 13579;
constexpr quint16 ButtonDeleteAlarms = 13580;
constexpr quint16 AskCloseProgram = 13581;
constexpr quint16 NoSerialDevice = 13582;
constexpr quint16 ButtonOpenPort = 13583;
constexpr quint16 ButtonClosePort = 13584;
constexpr quint16 ButtonLock = 13585;
constexpr quint16 ButtonUnlock = 13586;
constexpr quint16 PasswordChanged = 13587;

// Main window groups. The window appends " (℃)" and " (mV)" to the last two.
constexpr quint16 GroupCommunication = 13588;
constexpr quint16 GroupSerialPort = 13589;
constexpr quint16 GroupBatteryInfo = 13590;
constexpr quint16 GroupTemperature = 13591;
constexpr quint16 GroupCellVoltage = 13592;
// Tab pages, in tab order 0 to 6.
constexpr quint16 TabLiveMonitor = 13593;
constexpr quint16 TabParallelMonitor = 13594;
constexpr quint16 TabRealTimeData = 13608;
constexpr quint16 TabParameters = 13595;
constexpr quint16 TabSystemConfig = 13596;
constexpr quint16 TabDataRecords = 13597;
constexpr quint16 TabAlarmRecords = 13598;
// Main window labels.
constexpr quint16 LabelPackQuantity = 13599;
constexpr quint16 LabelPackAddress = 13600;
constexpr quint16 LabelPortNumber = 13601;
constexpr quint16 LabelPackNumber = 13602;
// Record pages: the button that clears the grid.
constexpr quint16 ButtonDelete = 13603;

// Alarm panel group captions.
constexpr quint16 GroupSystemState = 20480;
constexpr quint16 GroupAlarmState = 20496;
constexpr quint16 GroupProtectState = 20528;
constexpr quint16 GroupControlState = 20560;
constexpr quint16 GroupControlTest = 20576;
// Alarm panel box captions, named after the flags they show.
constexpr quint16 CfetOn = 20481;
constexpr quint16 DfetOn = 20482;
constexpr quint16 FullyCharged = 20483;
constexpr quint16 Charging = 20484;
constexpr quint16 Discharging = 20485;
constexpr quint16 Precharge = 20486;
constexpr quint16 Heating = 20487;
constexpr quint16 Cooling = 20488;
constexpr quint16 Buzzer = 20489;
constexpr quint16 AcInput = 20490;
constexpr quint16 PackUnderVoltageAlarm = 20497;
constexpr quint16 PackOverVoltageAlarm = 20498;
constexpr quint16 CellLowTempAlarm = 20499;
constexpr quint16 CellHighTempAlarm = 20500;
constexpr quint16 SocLowAlarm = 20501;
constexpr quint16 CellUnderVoltageAlarm = 20502;
constexpr quint16 CellOverVoltageAlarm = 20503;
constexpr quint16 AmbientLowTempAlarm = 20504;
constexpr quint16 AmbientHighTempAlarm = 20505;
constexpr quint16 ChargeOverCurrentAlarm = 20506;
constexpr quint16 ChargeLowTempAlarm = 20507;
constexpr quint16 ChargeHighTempAlarm = 20508;
constexpr quint16 MosLowTempAlarm = 20509;
constexpr quint16 MosHighTempAlarm = 20510;
constexpr quint16 DischargeOverCurrentAlarm1 = 20511;
constexpr quint16 DischargeLowTempAlarm = 20512;
constexpr quint16 DischargeHighTempAlarm = 20513;
constexpr quint16 CfetFaultAlarm = 20514;
constexpr quint16 DfetFaultAlarm = 20515;
constexpr quint16 PackUnderVoltageProtect = 20529;
constexpr quint16 PackOverVoltageProtect = 20530;
constexpr quint16 ChargeOverCurrentProtect = 20531;
constexpr quint16 ShortCircuitProtect = 20532;
constexpr quint16 ReverseChargeProtect = 20533;
constexpr quint16 CellUnderVoltageProtect = 20534;
constexpr quint16 CellOverVoltageProtect = 20535;
constexpr quint16 AmbientLowTempProtect = 20536;
constexpr quint16 AmbientHighTempProtect = 20537;
constexpr quint16 ChargeLowTempProtect = 20538;
constexpr quint16 ChargeHighTempProtect = 20539;
constexpr quint16 MosLowTempProtect = 20540;
constexpr quint16 MosHighTempProtect = 20541;
constexpr quint16 DischargeLowTempProtect = 20542;
constexpr quint16 DischargeHighTempProtect = 20543;
constexpr quint16 DischargeOverCurrentProtect1 = 20544;
constexpr quint16 DischargeOverCurrentProtect2 = 20545;
constexpr quint16 ChargeLimitEnabled = 20561;
constexpr quint16 LedEnabled = 20562;
constexpr quint16 HeatingEnabled = 20563;
constexpr quint16 CoolingEnabled = 20564;
constexpr quint16 BuzzerEnabled = 20565;
constexpr quint16 GprsEnabled = 20566;
// Control test switches, one per bit of the control flag byte.
constexpr quint16 SwitchCfet = 20577;        // bit 6
constexpr quint16 SwitchDfet = 20578;        // bit 5
constexpr quint16 SwitchHeating = 20579;     // bit 0
constexpr quint16 SwitchCooling = 20580;     // bit 1
constexpr quint16 SwitchLed = 20581;         // bit 4
constexpr quint16 SwitchBuzzer = 20582;      // bit 3
constexpr quint16 SwitchSleep = 20583;       // bit 2
constexpr quint16 SwitchChargeLimit = 20584; // bit 7

// Password bar of the main window and the password dialog.
constexpr quint16 LabelEnterPassword = 20592;
constexpr quint16 ButtonChange = 20593;
constexpr quint16 PasswordDialogCaption = 20595;
constexpr quint16 LabelOldPassword = 20596;
constexpr quint16 LabelNewPassword = 20597;
constexpr quint16 LabelRepeatPassword = 20598;
constexpr quint16 WrongPassword = 20599;
constexpr quint16 EnterNewPassword = 20600;
constexpr quint16 NewPasswordTooShort = 20601;
constexpr quint16 PasswordsDiffer = 20602;

// Window hints and states: why writing is locked, paused polling, values
// older than the last failed poll, download progress ("%1" is the count).
constexpr quint16 UnlockHint = 20620;
constexpr quint16 PollingPaused = 20621;
constexpr quint16 StaleValues = 20622;
constexpr quint16 RecordsProgress = 20623;
// Progress lines of the on-demand commands while they run.
constexpr quint16 ReadingParameters = 20630;
constexpr quint16 WritingParameters = 20631;
constexpr quint16 CommandReading = 20632;
constexpr quint16 CommandWriting = 20633;
constexpr quint16 CommandDeleting = 20634;

// Column titles of the record pages, the parallel monitor and the log;
// the pages add units such as "(V)".
constexpr quint16 ColumnNumber = 24577;
constexpr quint16 ColumnTime = 24578;
constexpr quint16 ColumnMode = 24579;
constexpr quint16 ColumnVoltage = 24580;
constexpr quint16 ColumnCurrent = 24581;
constexpr quint16 ColumnAlarmNumber = 24582;
constexpr quint16 ColumnAlarmText = 24583;
constexpr quint16 LowestVoltage = 24584;
constexpr quint16 HighestVoltage = 24585;
constexpr quint16 ColumnAmbient = 24586;
// Record pages: questions.
constexpr quint16 AskReadRecords = 24590;
constexpr quint16 AskStopReading = 24591;
// Live panels and parallel monitor rows and headers.
constexpr quint16 Balance = 24592;
constexpr quint16 PackVoltage = 24593;
constexpr quint16 PackCurrent = 24594;
constexpr quint16 RemainCapacity = 24595;
constexpr quint16 FullCapacity = 24596;
constexpr quint16 ChargeCycles = 24597;
constexpr quint16 MonitorItem = 24598; // parallel monitor: quantity column
constexpr quint16 MonitorUnit = 24599; // parallel monitor: unit column
constexpr quint16 MonitorValue = 24600;
constexpr quint16 OutsideVoltage = 24601;
constexpr quint16 PositiveInsulation = 24602;
constexpr quint16 NegativeInsulation = 24603;
// Published quantities of the command-line tool's MQTT mode.
constexpr quint16 CellSpread = 24604;
constexpr quint16 HottestSensor = 24605;
constexpr quint16 PackPower = 24606;
constexpr quint16 AnyAlarm = 24607;
constexpr quint16 AnyProtection = 24608;
constexpr quint16 BalancingCellCount = 24609;
constexpr quint16 CellsBalancing = 24610;
constexpr quint16 CellNumber = 24611; // %1: the cell number

// System configuration page.
constexpr quint16 GroupDateTime = 28673;
constexpr quint16 LabelDeviceTime = 28674;
constexpr quint16 GroupStorage = 28675;
constexpr quint16 LabelStartTime = 28676;
constexpr quint16 LabelEndTime = 28677;
constexpr quint16 LabelInterval = 28678;
constexpr quint16 GroupCapacity = 28679;
constexpr quint16 DesignCapacity = 28680;
constexpr quint16 CycleCount = 28681;
constexpr quint16 GroupPackQuantity = 28682;
constexpr quint16 GroupManufacturer = 28683;
constexpr quint16 LabelDeviceName = 28684;
constexpr quint16 LabelManufacturerName = 28685;
constexpr quint16 GroupCode = 28686;
constexpr quint16 DeviceCode = 28687;
constexpr quint16 SoftwareVersion = 28688;
constexpr quint16 AskWriteTime = 28689;
constexpr quint16 AskWriteRecordTime = 28690;
constexpr quint16 AskDeleteData = 28691;
constexpr quint16 AskDeleteAlarms = 28692;
constexpr quint16 AskWriteCapacity = 28693;
constexpr quint16 AskWriteCycleCount = 28694;
constexpr quint16 AskWritePackQuantity = 28695;
constexpr quint16 EnterDeviceCode = 28696;
constexpr quint16 AskWriteDeviceCode = 28697;
constexpr quint16 GroupDischarge = 28698;
constexpr quint16 LabelAccumulatedCapacity = 28699;
constexpr quint16 LabelAccumulatedDischarge = 28700;
constexpr quint16 AskWriteAccumulated = 28701;
constexpr quint16 UseSystemDate = 28702;
// A number box whose value does not fit the controller's field; the page
// appends the allowed range.
constexpr quint16 ValueOutOfRange = 28703;

// Parameter grid and parameter file columns (they head a comma-separated file).
constexpr quint16 ParamColumnNumber = 28929;
constexpr quint16 ParamColumnValue = 28930;
constexpr quint16 ParamColumnUnit = 28931;
constexpr quint16 ParamColumnMinimum = 28932;
constexpr quint16 ParamColumnMaximum = 28933;
constexpr quint16 ParamColumnName = 28934;
// Export and parameter page messages.
constexpr quint16 AskExport = 28935;
constexpr quint16 NoDataToExport = 28936;
constexpr quint16 AskWriteParameters = 28937;
constexpr quint16 OutOfRange = 28938; // followed by "--" and the parameter name
constexpr quint16 InvalidNumber = 28939;
// Parameter page buttons and groups.
constexpr quint16 ButtonReadParameters = 28940;
constexpr quint16 ButtonWriteParameters = 28941;
constexpr quint16 ButtonImportParameters = 28942;
constexpr quint16 ButtonExportParameters = 28943;
constexpr quint16 RestoreDefaults = 28944;
constexpr quint16 GroupFunctionControl = 28945;
constexpr quint16 GroupAlarmControl = 28946;
constexpr quint16 GroupProtectControl = 28947;
constexpr quint16 GroupOtherControl = 28948;
constexpr quint16 LabelBalanceMode = 28949;
constexpr quint16 LabelShortCircuit = 28950;
// Record pages: a fetch that ended on failures, followed by the number of records read.
constexpr quint16 RecordsRead = 28990;
// Why a serial port could not be opened.
constexpr quint16 PortNoDevice = 28991;
constexpr quint16 PortNotSerial = 28992;
constexpr quint16 PortNoPermission = 28993;
constexpr quint16 PortInUse = 28994;
// Why a serial device server (tcp://HOST:PORT) could not be reached.
constexpr quint16 PortRefused = 28995;
constexpr quint16 PortUnreachable = 28996;
constexpr quint16 PortHostNotFound = 28997;
constexpr quint16 PortBadAddress = 28998;

// Racks: the rack summary above the parallel monitor and the column of a
// pack that did not answer.
constexpr quint16 RackSummary = 29441;
constexpr quint16 ActiveAlarms = 29443;
constexpr quint16 ActiveProtections = 29444;
constexpr quint16 LastAnswer = 29445;
constexpr quint16 LinkOk = 29446;
constexpr quint16 NotPolled = 29447;
constexpr quint16 RackCurrent = 29448;
constexpr quint16 VoltageSpread = 29449;
constexpr quint16 PacksAnswering = 29450;
constexpr quint16 NoAnswer = 29451;
// Write and file checks.
constexpr quint16 PasswordTooLong = 20610;        // a new password over the store's 20 bytes
constexpr quint16 PasswordStoreDamaged = 20611;   // followed by the store's path
constexpr quint16 SettingsFolderUnusable = 13620; // %1 folder, %2 reason, %3 folder used instead
constexpr quint16 DeviceCodeCharacters = 28720;   // followed by the characters refused
constexpr quint16 DeviceCodeNotRead = 28721;      // %1: the error text; the download goes on
constexpr quint16 AskRestoreDefaults = 28960;     // the write question with restore ticked

// Charts: cell overview, trends tab, alarm events, logs opened for analysis.
constexpr quint16 TabTrends = 33025;
constexpr quint16 EventOn = 33026;
constexpr quint16 EventOff = 33027;
constexpr quint16 EventNormal = 33028;
constexpr quint16 EventItemColumn = 33029;
constexpr quint16 EventOldColumn = 33030;
constexpr quint16 EventNewColumn = 33031;
constexpr quint16 TrendWindow5Min = 33034;
constexpr quint16 TrendWindowHour = 33035;
constexpr quint16 TrendWindowSession = 33036;
constexpr quint16 ButtonPause = 33037;
constexpr quint16 ButtonResume = 33038;
constexpr quint16 ButtonOpenLog = 33039;
constexpr quint16 ButtonLive = 33040;
constexpr quint16 NotARealTimeLog = 33041;
constexpr quint16 LogUnreadable = 33042;
constexpr quint16 LogFileFilter = 33043;
constexpr quint16 LogPosition = 33044;
constexpr quint16 ColdestSensor = 33046;
constexpr quint16 CellAverage = 33048;
constexpr quint16 BalancingCells = 33049;
constexpr quint16 TemperatureSpread = 33050;
constexpr quint16 SpreadLimit = 33051;
constexpr quint16 SpreadWarning = 33052;
constexpr quint16 CellHighAlarmLevel = 33053;
constexpr quint16 CellLowAlarmLevel = 33054;
constexpr quint16 CellOverProtectLevel = 33055;
constexpr quint16 CellUnderProtectLevel = 33056;
constexpr quint16 EventsTitle = 33057;
constexpr quint16 LogFileNotWritten = 33070; // followed by the file and the system's reason
constexpr quint16 LogRowsLost = 33071;       // %1 rows

// Frame trace window and link statistics.
constexpr quint16 ButtonTrace = 33300;
constexpr quint16 TraceTitle = 33301;
constexpr quint16 TraceColumnTime = 33302;
constexpr quint16 TraceColumnSource = 33303;
constexpr quint16 TraceColumnCommand = 33304;
constexpr quint16 TraceColumnAddress = 33305;
constexpr quint16 TraceColumnRequest = 33306;
constexpr quint16 TraceColumnReceived = 33307;
constexpr quint16 TraceColumnHeader = 33308;
constexpr quint16 TraceColumnResult = 33309;
constexpr quint16 TraceColumnRoundTrip = 33310;
constexpr quint16 TraceSourcePolling = 33311;
constexpr quint16 TraceSourcePage = 33312;
constexpr quint16 TraceSourceTool = 33313;
constexpr quint16 TraceAllCommands = 33314;
constexpr quint16 TraceAllPacks = 33315;
constexpr quint16 TraceFailuresOnly = 33316;
constexpr quint16 TraceCopy = 33317;
constexpr quint16 TraceSave = 33318;
constexpr quint16 TraceFollow = 33319;
constexpr quint16 TraceResetStats = 33320;
constexpr quint16 TraceStatsTitle = 33321;
constexpr quint16 StatsRequests = 33322;
constexpr quint16 StatsSuccesses = 33323;
constexpr quint16 StatsFailures = 33324;
constexpr quint16 StatsMean = 33325;
constexpr quint16 StatsWorst = 33326;
constexpr quint16 StatsLastFailure = 33327;
constexpr quint16 StatsItem = 33328;
constexpr quint16 StatsTotal = 33329;
constexpr quint16 TraceFileFilter = 33330;
constexpr quint16 TraceSaveFailed = 33331;
constexpr quint16 TraceDiscarded = 33332;
constexpr quint16 TraceShown = 33333;
constexpr quint16 TracePackN = 33334;
constexpr quint16 TracePortLost = 33335;

// Service report (button, PDF sections, progress).
constexpr quint16 ButtonReport = 33600;
constexpr quint16 ReportTitle = 33601;
constexpr quint16 ReportCreated = 33602;
constexpr quint16 ReportPageOf = 33603;
constexpr quint16 ReportIdentity = 33604;
constexpr quint16 ReportPcTime = 33605;
constexpr quint16 ReportPackClock = 33606;
constexpr quint16 ReportReadAt = 33607;
constexpr quint16 ReportNotRead = 33608;
constexpr quint16 ReportLiveValues = 33609;
constexpr quint16 ReportCellOverview = 33610;
constexpr quint16 ReportCellVoltages = 33611;
constexpr quint16 ReportTemperatures = 33612;
constexpr quint16 ReportFlags = 33613;
constexpr quint16 ReportNoFlags = 33614;
constexpr quint16 ReportParameters = 33615;
constexpr quint16 ReportDefault = 33616;
constexpr quint16 ReportDiffers = 33617;
constexpr quint16 ReportConfiguration = 33618;
constexpr quint16 ReportRecordInterval = 33619;
constexpr quint16 ReportIntervalWriteOnly = 33620;
constexpr quint16 ReportEvents = 33621;
constexpr quint16 ReportNoEvents = 33622;
constexpr quint16 ReportNoSession = 33623;
constexpr quint16 ReportAlarmRecords = 33624;
constexpr quint16 ReportRecordsNotDownloaded = 33625;
constexpr quint16 ReportRecordCount = 33626;
constexpr quint16 ReportCount = 33627;
constexpr quint16 ReportFirst = 33628;
constexpr quint16 ReportLast = 33629;
constexpr quint16 ReportWithRecords = 33630;
constexpr quint16 ReportReading = 33631;
constexpr quint16 ReportFileFilter = 33632;
constexpr quint16 ReportKindAlarm = 33633;
constexpr quint16 ReportKindProtection = 33634;
constexpr quint16 ReportKindState = 33635;
constexpr quint16 ReportBalancingMark = 33636;
constexpr quint16 ReportRecordsEnded = 33637;
constexpr quint16 ReportPackAddress = 33638;
constexpr quint16 ReportNoSensors = 33639;
constexpr quint16 ReportNoCells = 33640;
constexpr quint16 ReportWriteFailed = 33641;
constexpr quint16 ReportKind = 33642;
constexpr quint16 ReportState = 33643;
constexpr quint16 ReportNoRecords = 33644;

// Window finish: the English text of a count of one (RecordsProgress), the
// seconds unit of the record interval, file dialog filters, a page command
// while the polling thread reopens a lost port ("%1" the port), and the
// progress and end of opening a log.
constexpr quint16 RecordsProgressOne = 33700;
constexpr quint16 SecondsUnit = 33701;
constexpr quint16 ParameterFileFilter = 33702;
constexpr quint16 GridFileFilter = 33703;
constexpr quint16 PortLostReopening = 33704;
constexpr quint16 LogOpening = 33705;
constexpr quint16 LogOpenStopped = 33706;

// Every language text number the program asks for. Built by std::to_array:
// the deduction guide of a std::array list folds over every element, which
// clang stops at 256.
// clang-format off
inline constexpr auto AllLanguageTextIds = std::to_array<quint16>({
    LanguageChinese, LanguageEnglish,
    BalanceMode0, BalanceMode1, BalanceMode2, BalanceMode3,
    SoftInfoText515, SoftInfoText516, SoftInfoText517,
    MessageCaption, ButtonOk, ButtonCancel, PortNotOpen, OperationSucceeded,
    ButtonReadRecords, ButtonStop, ButtonExport, ReadingFinished, ButtonRead, ButtonWrite,
    ButtonDeleteData, ButtonDeleteAlarms, AskCloseProgram, NoSerialDevice,
    ButtonOpenPort, ButtonClosePort, ButtonLock, ButtonUnlock, PasswordChanged,
    GroupCommunication, GroupSerialPort, GroupBatteryInfo, GroupTemperature, GroupCellVoltage,
    TabLiveMonitor, TabParallelMonitor, TabRealTimeData, TabParameters, TabSystemConfig,
    TabDataRecords, TabAlarmRecords,
    LabelPackQuantity, LabelPackAddress, LabelPortNumber, LabelPackNumber, ButtonDelete,
    GroupSystemState, GroupAlarmState, GroupProtectState, GroupControlState, GroupControlTest,
    CfetOn, DfetOn, FullyCharged, Charging, Discharging, Precharge, Heating, Cooling, Buzzer, AcInput,
    PackUnderVoltageAlarm, PackOverVoltageAlarm, CellLowTempAlarm, CellHighTempAlarm, SocLowAlarm,
    CellUnderVoltageAlarm, CellOverVoltageAlarm, AmbientLowTempAlarm, AmbientHighTempAlarm,
    ChargeOverCurrentAlarm, ChargeLowTempAlarm, ChargeHighTempAlarm, MosLowTempAlarm,
    MosHighTempAlarm, DischargeOverCurrentAlarm1, DischargeLowTempAlarm, DischargeHighTempAlarm,
    CfetFaultAlarm, DfetFaultAlarm,
    PackUnderVoltageProtect, PackOverVoltageProtect, ChargeOverCurrentProtect, ShortCircuitProtect,
    ReverseChargeProtect, CellUnderVoltageProtect, CellOverVoltageProtect, AmbientLowTempProtect,
    AmbientHighTempProtect, ChargeLowTempProtect, ChargeHighTempProtect, MosLowTempProtect,
    MosHighTempProtect, DischargeLowTempProtect, DischargeHighTempProtect,
    DischargeOverCurrentProtect1, DischargeOverCurrentProtect2,
    ChargeLimitEnabled, LedEnabled, HeatingEnabled, CoolingEnabled, BuzzerEnabled, GprsEnabled,
    SwitchCfet, SwitchDfet, SwitchHeating, SwitchCooling, SwitchLed, SwitchBuzzer, SwitchSleep,
    SwitchChargeLimit,
    LabelEnterPassword, ButtonChange, PasswordDialogCaption, LabelOldPassword, LabelNewPassword,
    LabelRepeatPassword, WrongPassword, EnterNewPassword, NewPasswordTooShort, PasswordsDiffer,
    ColumnNumber, ColumnTime, ColumnMode, ColumnVoltage, ColumnCurrent, ColumnAlarmNumber,
    ColumnAlarmText, LowestVoltage, HighestVoltage, ColumnAmbient,
    AskReadRecords, AskStopReading,
    Balance, PackVoltage, PackCurrent, RemainCapacity, FullCapacity, ChargeCycles,
    MonitorItem, MonitorUnit, MonitorValue, OutsideVoltage, PositiveInsulation, NegativeInsulation,
    CellSpread, HottestSensor, PackPower, AnyAlarm, AnyProtection, BalancingCellCount, CellsBalancing,
    CellNumber,
    GroupDateTime, LabelDeviceTime, GroupStorage, LabelStartTime, LabelEndTime, LabelInterval,
    GroupCapacity, DesignCapacity, CycleCount, GroupPackQuantity, GroupManufacturer,
    LabelDeviceName, LabelManufacturerName, GroupCode, DeviceCode, SoftwareVersion,
    AskWriteTime, AskWriteRecordTime, AskDeleteData, AskDeleteAlarms, AskWriteCapacity,
    AskWriteCycleCount, AskWritePackQuantity, EnterDeviceCode, AskWriteDeviceCode,
    GroupDischarge, LabelAccumulatedCapacity, LabelAccumulatedDischarge, AskWriteAccumulated,
    UseSystemDate, ValueOutOfRange,
    ParamColumnNumber, ParamColumnValue, ParamColumnUnit, ParamColumnMinimum,
    ParamColumnMaximum, ParamColumnName,
    AskExport, NoDataToExport, AskWriteParameters, OutOfRange, InvalidNumber,
    ButtonReadParameters, ButtonWriteParameters, ButtonImportParameters, ButtonExportParameters,
    RestoreDefaults, GroupFunctionControl, GroupAlarmControl, GroupProtectControl,
    GroupOtherControl, LabelBalanceMode, LabelShortCircuit,
    RecordsRead, PortNoDevice, PortNotSerial, PortNoPermission, PortInUse,
    PortRefused, PortUnreachable, PortHostNotFound, PortBadAddress,
    UnlockHint, PollingPaused, StaleValues, RecordsProgress,
    ReadingParameters, WritingParameters, CommandReading, CommandWriting, CommandDeleting,
    RackSummary, ActiveAlarms, ActiveProtections, LastAnswer, LinkOk, NotPolled,
    RackCurrent, VoltageSpread, PacksAnswering, NoAnswer,
    PasswordTooLong, PasswordStoreDamaged, SettingsFolderUnusable, DeviceCodeCharacters, DeviceCodeNotRead,
    AskRestoreDefaults,
    TabTrends, EventOn, EventOff, EventNormal, EventItemColumn, EventOldColumn, EventNewColumn,
    TrendWindow5Min, TrendWindowHour, TrendWindowSession,
    ButtonPause, ButtonResume, ButtonOpenLog, ButtonLive, NotARealTimeLog, LogUnreadable,
    LogFileFilter, LogPosition, ColdestSensor, CellAverage,
    BalancingCells, TemperatureSpread, SpreadLimit, SpreadWarning, CellHighAlarmLevel,
    CellLowAlarmLevel, CellOverProtectLevel, CellUnderProtectLevel, EventsTitle,
    LogFileNotWritten, LogRowsLost,
    ButtonTrace, TraceTitle, TraceColumnTime, TraceColumnSource, TraceColumnCommand,
    TraceColumnAddress, TraceColumnRequest, TraceColumnReceived, TraceColumnHeader,
    TraceColumnResult, TraceColumnRoundTrip, TraceSourcePolling, TraceSourcePage,
    TraceSourceTool, TraceAllCommands, TraceAllPacks, TraceFailuresOnly, TraceCopy, TraceSave,
    TraceFollow, TraceResetStats, TraceStatsTitle, StatsRequests, StatsSuccesses, StatsFailures,
    StatsMean, StatsWorst, StatsLastFailure, StatsItem, StatsTotal, TraceFileFilter,
    TraceSaveFailed, TraceDiscarded, TraceShown, TracePackN, TracePortLost,
    ButtonReport, ReportTitle, ReportCreated, ReportPageOf, ReportIdentity, ReportPcTime,
    ReportPackClock, ReportReadAt, ReportNotRead, ReportLiveValues, ReportCellOverview,
    ReportCellVoltages, ReportTemperatures, ReportFlags, ReportNoFlags, ReportParameters,
    ReportDefault, ReportDiffers, ReportConfiguration, ReportRecordInterval,
    ReportIntervalWriteOnly, ReportEvents, ReportNoEvents, ReportNoSession, ReportAlarmRecords,
    ReportRecordsNotDownloaded, ReportRecordCount, ReportCount, ReportFirst, ReportLast,
    ReportWithRecords, ReportReading, ReportFileFilter, ReportKindAlarm, ReportKindProtection,
    ReportKindState, ReportBalancingMark, ReportRecordsEnded, ReportPackAddress, ReportNoSensors,
    ReportNoCells, ReportWriteFailed, ReportKind, ReportState, ReportNoRecords,
    RecordsProgressOne, SecondsUnit, ParameterFileFilter, GridFileFilter, PortLostReopening,
    LogOpening, LogOpenStopped,
});
// clang-format on

} // namespace TextId

// Alarm numbers of stored alarm records (RHistoryRecord::AlarmCode), looked up
// with TTextOper::GetAlarmText. 0 is "no alarm"; 1 to 36 are the alarm and
// protection flags of the alarm state answer in bit order:
//   Status[0] bits 0-5  ->  1- 6  cell over/under voltage, pack over/under voltage,
//                                 charge over-current, discharge over-current 1 (alarms)
//   Status[1] bits 0-7  ->  7-14  the same as protections, discharge over-current 2,
//                                 short circuit
//   Status[2] bits 0-7  -> 15-22  charge, discharge, ambient, MOSFET high/low temperature alarms
//   Status[3] bits 0-7  -> 23-30  the same as protections
//   Status[4] bits 0-5  -> 31-36  reverse charge protection, low SOC, CFET fault, DFET fault,
//                                 cell high and low temperature alarms
// Any other number shows the "unknown alarm" text.
namespace AlarmNo {
constexpr quint8 None = 0;
constexpr quint8 CellOverVoltageAlarm = 1;
constexpr quint8 CellUnderVoltageAlarm = 2;
constexpr quint8 PackOverVoltageAlarm = 3;
constexpr quint8 PackUnderVoltageAlarm = 4;
constexpr quint8 ChargeOverCurrentAlarm = 5;
constexpr quint8 DischargeOverCurrentAlarm1 = 6;
constexpr quint8 CellOverVoltageProtect = 7;
constexpr quint8 CellUnderVoltageProtect = 8;
constexpr quint8 PackOverVoltageProtect = 9;
constexpr quint8 PackUnderVoltageProtect = 10;
constexpr quint8 ChargeOverCurrentProtect = 11;
constexpr quint8 DischargeOverCurrentProtect1 = 12;
constexpr quint8 DischargeOverCurrentProtect2 = 13;
constexpr quint8 ShortCircuitProtect = 14;
constexpr quint8 ChargeHighTempAlarm = 15;
constexpr quint8 ChargeLowTempAlarm = 16;
constexpr quint8 DischargeHighTempAlarm = 17;
constexpr quint8 DischargeLowTempAlarm = 18;
constexpr quint8 AmbientHighTempAlarm = 19;
constexpr quint8 AmbientLowTempAlarm = 20;
constexpr quint8 MosHighTempAlarm = 21;
constexpr quint8 MosLowTempAlarm = 22;
constexpr quint8 ChargeHighTempProtect = 23;
constexpr quint8 ChargeLowTempProtect = 24;
constexpr quint8 DischargeHighTempProtect = 25;
constexpr quint8 DischargeLowTempProtect = 26;
constexpr quint8 AmbientHighTempProtect = 27;
constexpr quint8 AmbientLowTempProtect = 28;
constexpr quint8 MosHighTempProtect = 29;
constexpr quint8 MosLowTempProtect = 30;
constexpr quint8 ReverseChargeProtect = 31;
constexpr quint8 SocLowAlarm = 32;
constexpr quint8 CfetFaultAlarm = 33;
constexpr quint8 DfetFaultAlarm = 34;
constexpr quint8 CellHighTempAlarm = 35;
constexpr quint8 CellLowTempAlarm = 36;
constexpr quint8 Last = CellLowTempAlarm;
} // namespace AlarmNo

// Result codes that have an error text of their own (others show "unknown error"):
// success, the controller's return codes and the codes of the frame check.
inline constexpr std::array<quint8, 13> ErrorCodesWithText{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x90, 0x91, 0xAC, 0xAD, 0xAE, 0xAF,
};

// Unit codes the parameter catalogue uses: 2 mV, 4 mA, 6 mAh, 7 ℃, 8 %,
// 10 mΩ, 13 min, 15 ms. Code 0 means no unit and has no text.
inline constexpr std::array<quint8, 8> UnitCodesWithText{2, 4, 6, 7, 8, 10, 13, 15};
