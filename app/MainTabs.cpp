// The main window's tab pages: every page is hosted the same way (HostPage),
// and each tab's frame is prepared when the tab is shown.

#include "app/Main.h"

#include "app/PackDataMonitor.h"
#include "app/RealTimeData.h"
#include "model/DevInfo.h"
#include "model/UPSPublic.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include "pages/PackWorkDataInfo.h"

#include <QTabWidget>

void TMainForm::PageControl1Change(int index)
{
    if (index < 0 || ShutDown)
        return;
    ActivePage = quint8(index);
    switch (index) {
    case 1:
        ResetMonitorGrid();
        ShowMonitor();
        break;
    case 2:
        ApplyLogTexts();
        if (Logs.size() != PackCount && SelectedPack >= 1)
            PageControl2->setCurrentIndex(SelectedPack - 1);
        break;
    case 3:
        ShowParameterPage();
        break;
    case 4:
        ResetConfigPage();
        PrepareConfigPage();
        break;
    case 5:
        PrepareWorkDataPage();
        break;
    case 6:
        PrepareAlarmDataPage();
        break;
    default:
        break;
    }
}

void TMainForm::HostPage(int index, QWidget *content)
{
    auto *layout = new QVBoxLayout(Pages[index]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// ---- hosted frames ----------------------------------------------------------------
// The parallel monitor (tab 1), the real-time log pages (tab 2), the parameter
// and configuration pages (tabs 3, 4) and the history pages (tabs 5, 6) are
// frames of their own; each plugs into the window at the functions below.

void TMainForm::RebuildLogPages()
{
    ApplyLogTexts();
    if (Logs.size() == PackCount)
        return;
    SaveLogs();
    while (PageControl2->count() > 0) {
        QWidget *page = PageControl2->widget(PageControl2->count() - 1);
        PageControl2->removeTab(PageControl2->count() - 1);
        delete page;
    }
    Logs.clear();
    for (int pack = 1; pack <= PackCount; ++pack) {
        TFrameRealTimeData *view = CreateLogView(pack);
        PageControl2->addTab(view, QStringLiteral("PackNo.%1").arg(pack, 2, 10, QLatin1Char('0')));
        Logs.append(view);
    }
}

TFrameRealTimeData *TMainForm::CreateLogView(int pack)
{
    auto *view = new TFrameRealTimeData(quint8(pack));
    view->ResetGrid();
    return view;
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

void TMainForm::ResetMonitorGrid()
{
    FramePackDataMonitor1->ResetGrid();
}

void TMainForm::ShowMonitor()
{
    for (int pack = 1; pack <= PackCount; ++pack)
        FramePackDataMonitor1->ShowPack(DevInfo->GetAnalog(quint8(pack)));
}

void TMainForm::ShowParameterPage()
{
    FramePackParameter1->ResetPage();
    FramePackParameter1->ShowParameters(DevInfo->GetParameters(SelectedPack));
    FramePackParameter1->ApplyTexts();
}

void TMainForm::ResetParameterPage()
{
    FramePackParameter1->ResetPage();
}

void TMainForm::ResetConfigPage()
{
    FramePackConfig1->ResetPage();
}

void TMainForm::PrepareConfigPage()
{
    FramePackConfig1->ApplyTexts();
}

void TMainForm::PrepareHistoryPages()
{
    FramePackWorkDataInfo1->ResetPage();
    FramePackAlarmDataInfo1->ResetPage();
}

void TMainForm::PrepareWorkDataPage()
{
    FramePackWorkDataInfo1->PreparePage();
}

void TMainForm::PrepareAlarmDataPage()
{
    FramePackAlarmDataInfo1->PreparePage();
}

