#include "widgets/OnDemand.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"
#include "widgets/MessageBox.h"

namespace OnDemand {

bool PortReady(QWidget *parent)
{
    if (DevInfo && DevInfo->IsSerialOpen(Port))
        return true;
    ShowInfo(parent, TTextOper().GetTextOr(TextId::PortNotOpen, QStringLiteral("串口没有打开！")));
    return false;
}

bool Confirm(QWidget *parent, quint16 textId, const QString &design)
{
    return AskOkCancel(parent, TTextOper().GetTextOr(textId, design));
}

void ShowResult(QWidget *parent, quint8 code)
{
    ShowInfo(parent, code == ResultCode::Success ? Succeeded() : TTextOper().GetErrorText(code));
}

QString Succeeded()
{
    return TTextOper().GetTextOr(TextId::OperationSucceeded, QStringLiteral("操作成功！"));
}

} // namespace OnDemand
