// The main window's tab pages: every page is hosted the same way (HostPage),
// and each tab's frame is prepared when the tab is shown.

#include "app/Main.h"

#include "pages/PackDataMonitor.h"
#include "pages/RealTimeData.h"
#include "model/DevInfo.h"
#include "model/Session.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include "pages/PackWorkDataInfo.h"
#include "pages/TrendsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

void TMainForm::PageControl1Change(int index)
{
    if (index < 0 || ShutDown)
        return;
    Session.ActivePage = EMainTab(index);
    ShowState();
    switch (EMainTab(index)) {
    case EMainTab::ParallelMonitor:
        ResetMonitorGrid();
        ShowMonitor();
        break;
    case EMainTab::RealTimeData:
        ApplyLogTexts();
        if (Logs.size() != Session.PackCount && Session.SelectedPack >= 1)
            PageControl2->setCurrentIndex(Session.SelectedPack - 1);
        break;
    case TFrameTrends::Tab: FrameTrends1->PreparePage(); break;
    case TFramePackParameter::Tab: ShowParameterPage(); break;
    case TFramePackConfig::Tab:
        ResetConfigPage();
        PrepareConfigPage();
        break;
    case TFramePackWorkDataInfo::Tab: PrepareWorkDataPage(); break;
    case TFramePackAlarmDataInfo::Tab: PrepareAlarmDataPage(); break;
    default: break;
    }
}

void TMainForm::HostPage(int index, QWidget *content)
{
    auto *layout = new QVBoxLayout(Pages[index]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// ---- hosted frames ----------------------------------------------------------------
// The parallel monitor, the real-time log pages, the trends, the parameter
// and configuration pages and the history pages (EMainTab) are frames of their own; each plugs into the window at the
// functions below.

void TMainForm::RebuildLogPages()
{
    ApplyLogTexts();
    if (Logs.size() == Session.PackCount)
        return;
    SaveLogs();
    while (PageControl2->count() > 0) {
        QWidget *page = PageControl2->widget(PageControl2->count() - 1);
        PageControl2->removeTab(PageControl2->count() - 1);
        delete page;
    }
    Logs.clear();
    for (int pack = 1; pack <= Session.PackCount; ++pack) {
        TFrameRealTimeData *view = CreateLogView(pack);
        PageControl2->addTab(view, QStringLiteral("PackNo.%1").arg(pack, 2, 10, QLatin1Char('0')));
        Logs.append(view);
    }
}

TFrameRealTimeData *TMainForm::CreateLogView(int pack)
{
    auto *view = new TFrameRealTimeData(Session, quint8(pack));
    view->ResetGrid();
    connect(view, &TFrameRealTimeData::FileProblem, this, &TMainForm::ShowLogFileProblem);
    return view;
}

// The first log page whose file is not being written, or nothing.
void TMainForm::ShowLogFileProblem()
{
    QString text;
    for (const TFrameRealTimeData *view : std::as_const(Logs)) {
        if (text.isEmpty())
            text = view->FileProblemText();
    }
    if (auto *view = qobject_cast<TFrameRealTimeData *>(sender()); text.isEmpty() && view)
        text = view->FileProblemText(); // a page not yet in the list
    LogFilePanel->setText(text);
    LogFilePanel->setToolTip(text);
    LogFilePanel->setVisible(!text.isEmpty());
}

void TMainForm::ApplyLogTexts()
{
    for (TFrameRealTimeData *view : Logs)
        view->ApplyTexts();
}

void TMainForm::AppendToLog(const RPackAnalog &record)
{
    // The record goes to the log page whose number is the record's pack number.
    if (record.PackNo >= 1 && record.PackNo <= Logs.size())
        Logs[record.PackNo - 1]->AppendRecord(record);
}

void TMainForm::SaveLogs()
{
    for (TFrameRealTimeData *view : Logs)
        view->SaveLog();
}

void TMainForm::ResetMonitorGrid() { FramePackDataMonitor1->ResetGrid(Session.PackCount); }

void TMainForm::ShowMonitor()
{
    for (int pack = 1; pack <= Session.PackCount; ++pack)
        ShowMonitorPack(quint8(pack));
}

void TMainForm::ShowMonitorPack(quint8 pack)
{
    FramePackDataMonitor1->ShowPack(Session.DevInfo->GetAnalog(pack), Session.DevInfo->GetAlarm(pack),
                                    Session.DevInfo->GetLink(pack));
}

void TMainForm::ShowPackOnLiveTab(quint8 pack)
{
    // A locked pack list keeps its choice.
    if (!ComboBoxExt2->isEnabled())
        return;
    const int item = int(PackList.Values->indexOf(QString::number(Session.DevInfo->AddressOfPack(pack))));
    if (item < 0)
        return;
    // The live tab first, so the pack selection shows the pack's last values there at once.
    PageControl1->setCurrentIndex(0);
    ComboBoxExt2->setCurrentIndex(item);
    ComboBoxExt2Change();
}

void TMainForm::ShowParameterPage()
{
    FramePackParameter1->ResetPage();
    FramePackParameter1->ShowParameters(Session.DevInfo->GetParameters(Session.SelectedPack));
    FramePackParameter1->ApplyTexts();
}

void TMainForm::ResetParameterPage() { FramePackParameter1->ResetPage(); }

void TMainForm::ResetConfigPage() { FramePackConfig1->ResetPage(); }

void TMainForm::PrepareConfigPage() { FramePackConfig1->ApplyTexts(); }

void TMainForm::PrepareHistoryPages()
{
    FramePackWorkDataInfo1->ResetPage();
    FramePackAlarmDataInfo1->ResetPage();
}

void TMainForm::PrepareWorkDataPage() { FramePackWorkDataInfo1->PreparePage(); }

void TMainForm::PrepareAlarmDataPage() { FramePackAlarmDataInfo1->PreparePage(); }
