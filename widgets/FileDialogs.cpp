/*
 * Wraps the parameter-file and grid-file routines in Qt's own file dialog and message boxes. Each
 * public function picks a file through chooseFile, or a dialog of its own for reports, and returns
 * quietly when the user cancels. It then calls the model-level reader or writer and reports the
 * result; saves name the file on success. Filters are read in the current language on each call.
 */
#include "widgets/FileDialogs.h"

#include "widgets/MessageBox.h"
#include "model/CsvFile.h"
#include "model/ParameterFile.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QDir>
#include <QFileDialog>

namespace {

// The filters name the files in the current language.
QString parameterFilter() { return TTextOper().GetText(TextId::ParameterFileFilter); }
QString gridFilter() { return TTextOper().GetText(TextId::GridFileFilter); }
// The default suffix is added when the user types a name without one.
const QString ParameterSuffix = QStringLiteral("prt");
const QString GridSuffix = QStringLiteral("csv");
// Separates the success text from the file name in the message.
const QString ResultSeparator = QStringLiteral("*****");

// The chosen file, or empty text when the user cancels. A start folder that
// does not exist leaves the dialog in its default folder.
QString chooseFile(QWidget *parent, QFileDialog::AcceptMode mode, const QString &folder, const QString &filter,
                   const QString &suffix)
{
    // A folder that does not exist is replaced by empty text, which leaves Qt to pick the folder.
    QFileDialog dialog(parent, QString(), QDir(folder).exists() ? folder : QString(), filter);
    dialog.setAcceptMode(mode);
    // Qt's own dialog speaks the program's language; a desktop's dialog would
    // follow the system's instead.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Saving accepts a new name; opening requires an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString succeededWithFile(const QString &fileName)
{
    // The path is shown with the platform's separators, for example backslashes on Windows.
    return OnDemand::Succeeded() + ResultSeparator + QDir::toNativeSeparators(fileName);
}

} // namespace

void ExportParameters(QWidget *parent, const RParameter &set, const QString &folder, int language)
{
    const QString fileName = chooseFile(parent, QFileDialog::AcceptSave, folder, parameterFilter(), ParameterSuffix);
    if (fileName.isEmpty())
        return;
    // Empty error text means the file was written.
    const QString error = WriteParameterFile(set, fileName, language);
    if (error.isEmpty())
        ShowInfo(parent, succeededWithFile(fileName));
    else
        ShowError(parent, error);
}

bool ImportParameters(QWidget *parent, RParameter &set, const QString &folder)
{
    const QString fileName = chooseFile(parent, QFileDialog::AcceptOpen, folder, parameterFilter(), ParameterSuffix);
    if (fileName.isEmpty())
        return false;
    const QString error = ReadParameterFile(set, fileName);
    // The import message carries no file name.
    if (error.isEmpty())
        ShowInfo(parent, OnDemand::Succeeded());
    else
        ShowError(parent, error);
    return error.isEmpty();
}

void ExportGrid(QWidget *parent, const QAbstractItemModel &grid, const QString &folder)
{
    const TTextOper texts;
    if (!OnDemand::Confirm(parent, TextId::AskExport, QStringLiteral("你确定要导出数据吗?")))
        return;
    const QString noData = texts.GetTextOr(TextId::NoDataToExport, QStringLiteral("没有数据可以导出！"));
    // Checked before the file dialog, so an empty table never asks for a file; WriteGridFile can
    // still report NoData, which shows the same text.
    if (!GridHasData(grid)) {
        ShowWarning(parent, noData);
        return;
    }
    // If the "Excel" folder does not exist, chooseFile leaves the dialog in its default folder.
    const QString fileName = chooseFile(parent, QFileDialog::AcceptSave, QDir(folder).filePath(QStringLiteral("Excel")),
                                        gridFilter(), GridSuffix);
    if (fileName.isEmpty())
        return;
    const RGridWrite written = WriteGridFile(grid, fileName);
    switch (written.Result) {
    case RGridWrite::Written: ShowInfo(parent, succeededWithFile(fileName)); break;
    case RGridWrite::NoData: ShowWarning(parent, noData); break;
    case RGridWrite::Failed: ShowError(parent, written.Error); break;
    }
}

QString ChooseReportFile(QWidget *parent, const QString &folder, const QString &suggested)
{
    // Set up like chooseFile, but the filter is built here with "(*.pdf)" and the suggested name
    // is preselected.
    QFileDialog dialog(parent, QString(), QDir(folder).exists() ? folder : QString(),
                       TTextOper().GetText(TextId::ReportFileFilter) + QStringLiteral(" (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
